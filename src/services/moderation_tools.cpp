#include "services/moderation_tools.h"

#include "services/irc/irc_service.h"

bool ScreenModerationTools::sendIgnore(const QString& nick)
{
    record(QStringLiteral("sendIgnore"), nick);
    return _engine && _engine->sendIgnore(nick);
}

bool ScreenModerationTools::sendUnignore(const QString& nick)
{
    record(QStringLiteral("sendUnignore"), nick);
    return _engine && _engine->sendUnignore(nick);
}

bool ScreenModerationTools::showWhoisResults(const QString& nick)
{
    record(QStringLiteral("showWhoisResults"), nick);
    return views() && views()->showWhoisResults(nick);
}

bool ScreenModerationTools::openBanList(const QString& channel)
{
    record(QStringLiteral("openBanList"), channel);
    return views() && views()->openBanList(channel);
}

bool ScreenModerationTools::openClearPrivateHistory(const QString& nick)
{
    record(QStringLiteral("openClearPrivateHistory"), nick);
    return views() && views()->openClearPrivateHistory(nick);
}

bool ScreenModerationTools::showUserContextMenu(const QString& nick)
{
    record(QStringLiteral("showUserContextMenu"), nick);
    return views() && views()->showUserContextMenu(nick);
}
