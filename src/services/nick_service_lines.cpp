#include "screens/chat/nick_service_lines.h"

#include "models/irc_message.h"

#include <QString>

#include <array>

bool isNickRegistrationMessage(const IRCMessage& message)
{
    if (!message.nick().contains(QLatin1String("nick"), Qt::CaseInsensitive))
        return false;
    static const std::array<QString, 13> phrases {
        QStringLiteral("no está registrado"),
        QStringLiteral("no esta registrado"),
        QStringLiteral("registrar"),
        QStringLiteral("register"),
        QStringLiteral("está registrado"),
        QStringLiteral("esta registrado"),
        QStringLiteral("protegido"),
        QStringLiteral("identify"),
        QStringLiteral("registrado"),
        QStringLiteral("confirmada"),
        QStringLiteral("expirará"),
        QStringLiteral("dirección de email"),
        QStringLiteral("instrucciones"),
    };
    const QString text = message.message().toLower();
    for (const QString& phrase : phrases)
        if (text.contains(phrase))
            return true;
    return false;
}
