#include "services/moderation_tools.h"

#include "services/irc/irc_service.h"

bool SilentModerationTools::sendIgnore(const QString& nick)
{
    record(QStringLiteral("sendIgnore"), nick);
    return _engine && _engine->sendIgnore(nick);
}

bool SilentModerationTools::sendUnignore(const QString& nick)
{
    record(QStringLiteral("sendUnignore"), nick);
    return _engine && _engine->sendUnignore(nick);
}
