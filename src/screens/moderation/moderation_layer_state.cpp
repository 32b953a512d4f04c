#include "moderation_layer_state.h"

#include "providers/chat_tools_providers.h"
#include "providers/provider_scope.h"
#include "screens/moderation/whois/whois_window.h"

ModerationLayerState::ModerationLayerState(QObject* parent)
    : ModerationLayerState(ProviderScope::rootOrStart(), parent)
{
}

ModerationLayerState::ModerationLayerState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _tools(scope.read(moderationToolsProvider))
    , _whois(new WhoisWindow(scope, this))
    , _results(new ResultWindows(scope, this))
{
    _tools.setViews(this);
}

ModerationLayerState::~ModerationLayerState() { _tools.clearViews(this); }

bool ModerationLayerState::showUserContextMenu(const QString& nick)
{
    if (nick.trimmed().isEmpty())
        return false;
    emit userMenuRequested(nick);
    return true;
}

bool ModerationLayerState::showWhoisResults(const QString& nick)
{
    if (nick.trimmed().isEmpty())
        return false;
    emit whoisRequested(nick);
    _whois->start(nick);
    return true;
}

bool ModerationLayerState::openBanList(const QString& channel)
{
    if (channel.trimmed().isEmpty())
        return false;
    emit banListRequested(channel);
    return true;
}

bool ModerationLayerState::openClearPrivateHistory(const QString& nick)
{
    if (nick.trimmed().isEmpty())
        return false;
    emit clearPrivateHistoryRequested(nick);
    return true;
}

bool ModerationLayerState::showNamesResults(const QString& channel) { return _results->showNames(channel); }

bool ModerationLayerState::showListResults(const std::optional<QString>& pattern) { return _results->showList(pattern); }

bool ModerationLayerState::showWhoResults(const QString& target) { return _results->showWho(target); }

bool ModerationLayerState::openChannelList()
{
    emit channelListRequested();
    return true;
}

bool ModerationLayerState::openChannelModes(const QString& channel)
{
    if (channel.trimmed().isEmpty())
        return false;
    emit channelModesRequested(channel);
    return true;
}

bool ModerationLayerState::showChannelSettingsMenu(const QString& channel)
{
    if (channel.trimmed().isEmpty())
        return false;
    emit channelSettingsMenuRequested(channel);
    return true;
}
