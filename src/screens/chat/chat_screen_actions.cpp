// The chat screen's actions behind the desktop shortcuts, the header's
// buttons and the main menu.

#include "models/irc_message.h"
#include "providers/avatar_providers.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_providers.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "screens/chat/chat_screen_state.h"
#include "screens/chat/timeline/message_area_state.h"
#include "screens/chat/timeline/message_display.h"
#include "services/irc/irc_service.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "utils/time_source.h"

// The prefix is added only when the typed name lacks a valid one: where the default is '#', " sala
// " becomes "#sala" and "#sala" stays as it is. Blank input gives an empty string, which
// joinFromDialog treats as a refusal.
QString ChatScreenState::channelToJoinFrom(const QString& typed, QStringView chanTypes)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return {};
    return irc::isChannelName(name, chanTypes) ? name : irc::defaultChannelPrefix(chanTypes) + name;
}

// Takes the first channel in the order of `keys`, skipping private conversations and the closed
// one in any letter case. With "ana", "#uno", "#dos" and "#uno" closed, the answer is "#dos"; with
// no other channel left it is nullopt.
std::optional<QString> ChatScreenState::conversationAfterClosing(const QStringList& keys, const QString& closed,
                                                                 QStringView chanTypes)
{
    for (const QString& key : keys) {
        if (irc::isChannelName(key, chanTypes) && key.compare(closed, Qt::CaseInsensitive) != 0)
            return key;
    }
    return std::nullopt;
}

void ChatScreenState::handleFind()
{
    if (_searchDialogOpen)
        return;
    // Set before the signals go out, so a repeated shortcut requests no second dialog until
    // searchDialogClosed clears the flag.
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
    const QString channel = channelToJoinFrom(name, _irc.chanTypes());
    // False tells the caller that no join was attempted.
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
    // The recent and unread entries are addressed by the lower-case name, while the service gets
    // the name as it was spelled.
    const QString closed = name.toLower();
    if (_irc.isChannelName(name))
        _irc.partChannel(name);
    else
        _irc.removePrivateConversation(name);
    auto& channels = _scope.read(channelsProvider);
    channels.updateChannels();
    _scope.read(recentChannelsProvider).removeRecent(closed);
    _scope.read(unreadMessagesProvider).markAsRead(closed);

    // The current conversation is read again because the steps above may have changed it already;
    // a replacement is chosen only while the closed one is still current.
    if (current.state().value_or(QString()).toLower() != closed)
        return;
    // When no other channel is open this sets nullopt, which leaves no current conversation.
    current.set(conversationAfterClosing(_irc.conversations().keysInOpenOrder(), closed, _irc.chanTypes()));
}

void ChatScreenState::handlePreferences() { emit settingsRequested(); }

void ChatScreenState::settingsClosed()
{
    const QString nick = _scope.read(currentNicknameProvider).state().value_or(QString()).trimmed();
    if (nick.isEmpty())
        return;
    _scope.read(avatarRefreshProvider).refreshAvatar(nick);
    // The second refresh uses the nick captured now, even if the user changes it during the wait.
    _scope.time().singleShot(kSecondAvatarRefreshMs, this,
                             [this, nick] { _scope.read(avatarRefreshProvider).refreshAvatar(nick); });
}

void ChatScreenState::handleChannelList()
{
    // The browser is the moderation layer's, up while this screen is.
    _scope.read(shellRouterProvider).request(shell::OpenChannelList {});
}

void ChatScreenState::handleExportLogs() { emit exportRequested(); }

// --- the jump to a message ------------------------------------------------------------------

void ChatScreenState::jumpToMessage(const IRCMessage& message)
{
    const QString conversation = message.channel().trimmed();
    if (conversation.isEmpty())
        return;
    const QString key = conversation.toLower();
    _scope.read(currentChannelProvider).set(conversation);
    _scope.read(lastChannelProvider).set(conversation);
    _scope.read(recentChannelsProvider).addRecent(conversation);
    // Two checks are needed because a private conversation is never a joined channel: it counts as
    // open when the conversation store holds its lower-case key.
    if (!_irc.isChannelJoined(conversation) && !_irc.conversations().contains(key)) {
        if (_irc.isChannelName(conversation)) {
            _joinChannel(conversation);
        } else {
            // A private conversation closed earlier (found in the stored
            // history) is opened again as it was; its nick is no channel
            // to join.
            _irc.openPrivateConversation(conversation);
            _scope.read(channelsProvider).updateChannels();
        }
    }
    // The target is set before any row is looked up, since the conversation's messages may not be
    // there yet; the attempts below then search for it.
    _setDeepLink(FavoriteMessagesNotifier::keyFor(message), true);
    // Raising the generation retires the timers of an earlier jump: both the attempts and the end
    // of the highlight compare their captured number with it.
    _deepLinkAttempt(++_deepLinkGeneration, kDeepLinkAttempts);
}

// Every attempt waits first, the first one included, so three attempts run after one, two and
// three intervals. A scroll that succeeds does not end the chain: the target stays until its
// highlight runs out, and attempts made before then scroll again. The missing-message notice is
// left to the last attempt, when the row still cannot be found.
void ChatScreenState::_deepLinkAttempt(int generation, int attemptsLeft)
{
    if (attemptsLeft <= 0)
        return;
    _scope.time().singleShot(kDeepLinkAttemptMs, this, [this, generation, attemptsLeft] {
        if (generation != _deepLinkGeneration)
            return;
        _tryScrollToDeepLinkMessage();
        if (!_deepLinkTarget)
            return;
        if (attemptsLeft > 1)
            _deepLinkAttempt(generation, attemptsLeft - 1);
        else if (_deepLinkRow() < 0)
            // The message is no longer among those kept: the person is told
            // rather than left waiting for a scroll.
            emit snackBarRequested(kMessageNotFoundText, kMessageNotFoundSnackMs);
    });
}

void ChatScreenState::_tryScrollToDeepLinkMessage()
{
    if (!_deepLinkTarget)
        return;
    const int row = _deepLinkRow();
    if (row < 0)
        return;
    _setDeepLink(_deepLinkTarget, true);
    emit _timeline->scrollToMessageRequested(row, kDeepLinkScrollMs);
    // Captured so that this timer cannot clear the highlight of a newer jump.
    const int generation = _deepLinkGeneration;
    _scope.time().singleShot(kDeepLinkHighlightMs, this, [this, generation] {
        if (generation == _deepLinkGeneration)
            _setDeepLink(std::nullopt, false);
    });
}

// Returns the first matching row from the top, or -1 when there is no target, no message area or
// no match. Rows can stand for something other than a message, which is why the pointer is
// checked.
int ChatScreenState::_deepLinkRow() const
{
    if (!_deepLinkTarget || !_messageArea)
        return -1;
    const MessageListRows& rows = *_messageArea->rows();
    for (int row = 0; row < rows.rowCount(); ++row) {
        const IRCMessage* message = rows.messageAtRow(row);
        if (message && message_display::matchesDeepLinkTarget(*message, _deepLinkTarget))
            return row;
    }
    return -1;
}

bool ChatScreenState::isDeepLinkRow(int row) const
{
    if (!_deepLinkHighlight || !_deepLinkTarget || !_messageArea)
        return false;
    const IRCMessage* message = _messageArea->rows()->messageAtRow(row);
    return message && message_display::matchesDeepLinkTarget(*message, _deepLinkTarget);
}

// The target is taken by value because it is moved into the member, and
// _tryScrollToDeepLinkMessage passes that very member. An unchanged pair returns early, so
// repeated attempts do not redraw the rows. The signal is sent even while there is no message area
// to update.
void ChatScreenState::_setDeepLink(std::optional<QString> target, bool highlight)
{
    if (_deepLinkTarget == target && _deepLinkHighlight == highlight)
        return;
    _deepLinkTarget = std::move(target);
    _deepLinkHighlight = highlight;
    if (_messageArea)
        _messageArea->rows()->setDeepLink(_deepLinkTarget, _deepLinkHighlight);
    emit _timeline->deepLinkChanged();
}
