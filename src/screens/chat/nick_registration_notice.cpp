/*
 * Recognises a registration notice from the sender's nick and the wording alone, testing the short
 * nick before searching the text.
 */
#include "screens/chat/nick_registration_notice.h"

#include "models/irc_message.h"

#include <QString>

#include <array>

bool isNickRegistrationMessage(const IRCMessage& message)
{
    if (!message.nick().contains(QLatin1String("nick"), Qt::CaseInsensitive))
        return false;
    // "registrado" also covers "está registrado" and "no está registrado".
    static const std::array<QString, 9> kPhrases {
        QStringLiteral("registrar"),
        QStringLiteral("register"),
        QStringLiteral("registrado"),
        QStringLiteral("protegido"),
        QStringLiteral("identify"),
        QStringLiteral("confirmada"),
        QStringLiteral("expirará"),
        QStringLiteral("dirección de email"),
        QStringLiteral("instrucciones"),
    };
    // The phrases are all lower case, so lowering the text once makes the search ignore case.
    // Matches are substrings: "Registered" is found through "register".
    const QString text = message.message().toLower();
    for (const QString& phrase : kPhrases)
        if (text.contains(phrase))
            return true;
    return false;
}
