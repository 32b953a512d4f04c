#include "services/nick_service_lines.h"

#include "config/deployment_settings.h"
#include "models/irc_message.h"

#include <QString>

#include <array>

bool isNickServiceSender(const QString& nick)
{
    return nick.compare(QLatin1String("NickServ"), Qt::CaseInsensitive) == 0
        || nick.compare(DeploymentSettings::instance().nickServiceNick(), Qt::CaseInsensitive) == 0;
}

bool isNickRegistrationMessage(const IRCMessage& message)
{
    if (!isNickServiceSender(message.nick()))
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
