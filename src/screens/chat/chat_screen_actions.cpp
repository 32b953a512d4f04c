// The chat screen's actions behind the desktop shortcuts, the header's
// buttons and the main menu.

#include "providers/avatar_providers.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_providers.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "screens/chat/chat_screen_controller.h"
#include "services/irc/irc_service.h"
#include "utils/time_source.h"

QString ChatScreenState::channelToJoinFrom(const QString& typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return {};
    return name.startsWith(u'#') ? name : u'#' + name;
}

std::optional<QString> ChatScreenState::conversationAfterClosing(const QStringList& keys, const QString& closed)
{
    for (const QString& key : keys) {
        if (key.startsWith(u'#') && key.compare(closed, Qt::CaseInsensitive) != 0)
            return key;
    }
    return std::nullopt;
}

void ChatScreenState::handleFind()
{
    if (_searchDialogOpen)
        return;
    _searchDialogOpen = true;
    emit searchDialogOpenChanged();
    emit searchDialogRequested();
}

void ChatScreenState::handleFindNext()
{
    // While the search is shown its own keys move the selection.
    handleFind();
}

void ChatScreenState::searchDialogClosed()
{
    if (!_searchDialogOpen)
        return;
    _searchDialogOpen = false;
    emit searchDialogOpenChanged();
}

void ChatScreenState::handleNewChannel() { emit joinChannelDialogRequested(); }

bool ChatScreenState::joinFromDialog(const QString& name, const QString& password)
{
    const QString channel = channelToJoinFrom(name);
    if (channel.isEmpty())
        return false;
    _joinChannel(channel, password.trimmed());
    return true;
}

void ChatScreenState::handleCloseTab()
{
    auto& current = _scope.read(currentChannelProvider);
    const QString name = current.state().value_or(QString());
    if (name.isEmpty())
        return;
    const QString closed = name.toLower();
    if (name.startsWith(u'#'))
        _irc.partChannel(name);
    else
        _irc.removePrivateConversation(name);
    auto& channels = _scope.read(channelsProvider);
    channels.updateChannels();
    _scope.read(recentChannelsProvider).removeRecent(closed);
    _scope.read(unreadMessagesProvider).markAsRead(closed);

    if (current.state().value_or(QString()).toLower() != closed)
        return;
    QStringList keys;
    for (const auto& entry : channels.state())
        keys << entry.first;
    current.set(conversationAfterClosing(keys, closed));
}

void ChatScreenState::handlePreferences()
{
    // The settings screen is not built yet: its stand-in tells so and is
    // closed at once.
    _showNotAvailableYet();
    const QString nick = _scope.read(currentNicknameProvider).state().value_or(QString()).trimmed();
    if (nick.isEmpty())
        return;
    _scope.read(avatarRefreshProvider).refreshAvatar(nick);
    _scope.time().singleShot(kSecondAvatarRefreshMs, this,
                             [this, nick] { _scope.read(avatarRefreshProvider).refreshAvatar(nick); });
}

void ChatScreenState::handleChannelList() { _showNotAvailableYet(); }

void ChatScreenState::handleExportLogs() { emit exportRequested(); }
