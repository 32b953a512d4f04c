/*
 * Routes each request of the chat screen to the part that can carry it out: the IRC engine, the
 * screen's moderation views or the network-service tools. Each method first logs the request
 * through record and then forwards it, answering false when its target is null and otherwise what
 * the target answers. The log in calls() therefore also holds requests that nobody acted on.
 */
#include "services/moderation_tools.h"

#include "services/irc/irc_service.h"
#include "services/network_services_tools.h"

// The record call comes first and its own result is dropped; && keeps a null engine from being
// called.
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

// views() is read at the time of the call, so the answer changes as a screen sets or clears its
// views.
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

bool ScreenModerationTools::showNamesResults(const QString& channel)
{
    record(QStringLiteral("showNamesResults"), channel);
    return views() && views()->showNamesResults(channel);
}

bool ScreenModerationTools::showListResults(const std::optional<QString>& pattern)
{
    // The log does not tell a missing pattern from an empty one, as both leave the bare operation
    // name; the views still receive the optional unchanged.
    record(QStringLiteral("showListResults"), pattern.value_or(QString()));
    return views() && views()->showListResults(pattern);
}

bool ScreenModerationTools::showWhoResults(const QString& target)
{
    record(QStringLiteral("showWhoResults"), target);
    return views() && views()->showWhoResults(target);
}

bool ScreenModerationTools::openChannelList()
{
    record(QStringLiteral("openChannelList"), QString());
    return views() && views()->openChannelList();
}

bool ScreenModerationTools::openChannelModes(const QString& channel)
{
    record(QStringLiteral("openChannelModes"), channel);
    return views() && views()->openChannelModes(channel);
}

bool ScreenModerationTools::showChannelSettingsMenu(const QString& channel)
{
    record(QStringLiteral("showChannelSettingsMenu"), channel);
    return views() && views()->showChannelSettingsMenu(channel);
}

// From here on the target is _services, fixed at construction, so these four do not need a
// screen's views. An empty channel is forwarded as it is and logged as the operation name alone.
bool ScreenModerationTools::showMultisalaDialog(const QString& channel)
{
    record(QStringLiteral("showMultisalaDialog"), channel);
    return _services && _services->showMultisalaDialog(channel);
}

bool ScreenModerationTools::showChannelInsightsDialog(const QString& channel)
{
    record(QStringLiteral("showChannelInsightsDialog"), channel);
    return _services && _services->showChannelInsightsDialog(channel);
}

bool ScreenModerationTools::showModerationTemplatesDialog(const QString& channel)
{
    record(QStringLiteral("showModerationTemplatesDialog"), channel);
    return _services && _services->showModerationTemplatesDialog(channel);
}

bool ScreenModerationTools::showRecoverNickDialog()
{
    record(QStringLiteral("showRecoverNickDialog"), QString());
    return _services && _services->showRecoverNickDialog();
}
