// What the chat screen does about the engine's events: the bodies of the
// callbacks ChatScreenState registers on the engine, and the answers of the
// dialogs they open. The decisions are chat_events' (chat_event_decisions.h);
// here they are carried out on the state entries and services.

#include "screens/chat/chat_screen_reactions.h"

#include "config/deployment_settings.h"
#include "providers/assistant_actions.h"
#include "providers/avatar_providers.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_providers.h"
#include "providers/notification_service_provider.h"
#include "providers/notification_settings_provider.h"
#include "providers/runtime_providers.h"
#include "providers/service_providers.h"
#include "providers/sound_service_provider.h"
#include "providers/stand_in_providers.h"
#include "screens/chat/chat_screen_state.h"
#include "services/avatar_service.h"
#include "services/global_points_service.h"
#include "services/irc/irc_service.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "utils/time_source.h"

#include <QMetaObject>

using namespace chat_events;

namespace {

// A sound or a notification that fails never stops the handling of a line.
template <typename F>
void ignoringFailure(F&& f)
{
    try {
        f();
    } catch (...) {
    }
}

std::function<bool(const QString&)> blockTest(PrivacyService& privacy)
{
    return [&privacy](const QString& nick) { return privacy.isUserBlocked(nick); };
}

} // namespace

ChatScreenReactions::ChatScreenReactions(ChatReactionsHost& host)
    : host(host)
{
    QObject::connect(&calls, &CallsStandIn::unavailable, &host.reactionContext(),
                     [&host](const QString& text) { host.showReactionSnackBar(text, kVideoCallsUnavailableSnackMs); });
}

void ChatScreenReactions::afterFrame(std::function<void()> step)
{
    QMetaObject::invokeMethod(&host.reactionContext(), std::move(step), Qt::QueuedConnection);
}

// --- what the reactions need of the screen -------------------------------------------------

QObject& ChatScreenState::reactionContext()
{
    return *this;
}

void ChatScreenState::showReactionSnackBar(const QString& text, int durationMs)
{
    emit snackBarRequested(text, durationMs);
}

SoundService& ChatScreenState::sounds()
{
    return _scope.read(soundServiceProvider);
}

DesktopNotificationService& ChatScreenState::notifications()
{
    return _scope.read(notificationServiceProvider);
}

void ChatScreenState::askCallQuestion(int questionId, const QString& title, const QString& text)
{
    emit _eventDialogs->callQuestionRequested(questionId, title, text);
}

void ChatScreenState::refreshConversations()
{
    _scope.read(channelsProvider).updateChannels();
}

CallsStandIn& ChatScreenState::callsStandIn() const
{
    return _reactions->calls;
}

// --- incoming lines ---------------------------------------------------------------------

void ChatScreenState::_onMessageReceived(const IRCMessage& message)
{
    if (!_reactions->lines.isNew(message))
        return;
    const NotificationSettings& settings = _scope.read(notificationSettingsProvider).state();
    IncomingLineContext context;
    context.currentConversation = _scope.read(currentChannelProvider).state();
    context.windowActive = _windowActive;
    context.ownNick = _scope.read(currentNicknameProvider).state();
    context.settings = &settings;
    context.isBlocked = blockTest(_scope.read(privacyServiceProvider));
    context.conferenceHost = deployment().conferenceHost();
    context.webHost = deployment().webHost();
    context.chanTypes = _irc.chanTypes();
    const IncomingLineReaction r = reactToIncomingLine(message, context);
    if (r.stop == IncomingLineReaction::Stop::Blocked)
        return;
    shell::Router& router = _scope.read(shellRouterProvider);
    router.offer(shell::NoticeIncomingLine { &message });
    if (r.addRecent)
        _scope.read(recentChannelsProvider).addRecent(r.conversation);
    if (router.offer(shell::TakeIncomingLine { &message }))
        return;
    if (r.stop != IncomingLineReaction::Stop::None)
        return;

    _reactions->playSound(r.sound);
    if (r.notification)
        _reactions->showNotification(*r.notification);
    UnreadMessagesNotifier& unread = _scope.read(unreadMessagesProvider);
    if (r.unread == UnreadChange::MarkAsRead)
        unread.markAsRead(r.conversation);
    else if (r.unread == UnreadChange::Increment)
        unread.incrementUnread(r.conversation);

    for (const CallInvitation& call : r.calls) {
        const QString sender = message.nick();
        _scope.time().singleShot(kCallQuestionDelayMs, this, [this, sender, call] { _reactions->askAboutCall(sender, call); });
    }
}

void ChatScreenReactions::playSound(ChatSound sound)
{
    if (sound == ChatSound::None)
        return;
    ignoringFailure([&] {
        SoundService& sounds = host.sounds();
        switch (sound) {
        case ChatSound::None: break;
        case ChatSound::MentionCuack: sounds.playMentionCuack(); break;
        case ChatSound::SystemAlert: sounds.playSystemAlert(); break;
        case ChatSound::SystemClick: sounds.playSystemClick(); break;
        }
    });
}

void ChatScreenReactions::showNotification(const DesktopNotification& notification)
{
    ignoringFailure([&] {
        DesktopNotificationService& notifications = host.notifications();
        notifications.incrementUnread();
        notifications.showNotification(notification.title, notification.body, notification.subtitle);
    });
}

void ChatScreenState::_onGiftLine(const IRCMessage& message)
{
    GiftContext context;
    context.ownNick = _scope.read(currentNicknameProvider).state();
    context.doNotDisturb = _scope.read(notificationSettingsProvider).state().doNotDisturb;
    context.isBlocked = blockTest(_scope.read(privacyServiceProvider));
    const auto gift = receivedGift(message, context);
    // The same gift line passed again (a reaction to it) gives nothing more.
    if (!gift || !_reactions->giftLines.isNew(message))
        return;
    if (gift->points)
        _pointsService->add(*gift->points);
    _scope.read(shellRouterProvider).offer(shell::ShowGiftCard { gift->emoji, gift->name, gift->sender });
}

// --- call invitations ------------------------------------------------------------------

void ChatScreenReactions::askAboutCall(const QString& sender, const CallInvitation& call)
{
    callQuestions.append({ ++lastCallQuestionId, sender, call });
    if (callQuestions.size() == 1)
        askNextCallQuestion();
}

void ChatScreenReactions::askNextCallQuestion()
{
    if (callQuestions.isEmpty())
        return;
    const CallQuestion& next = callQuestions.first();
    host.askCallQuestion(next.id, callQuestionTitle(next.call.audioOnly),
                         callQuestionText(next.sender, next.call.audioOnly, deployment().conferenceHost()));
}

void ChatScreenState::answerCallQuestion(int questionId, bool accepted)
{
    auto& questions = _reactions->callQuestions;
    if (questions.isEmpty() || questions.first().id != questionId)
        return;
    const CallInvitation call = questions.takeFirst().call;
    // Declined, or a link that names no room: nothing opens.
    const auto room = accepted ? roomFromVideoUrl(call.link, deployment().conferenceHost()) : std::nullopt;
    if (room) {
        const bool opened = _userProfile
            && _scope.read(shellRouterProvider).offer(shell::StartCall { *room, _userProfile->nick(), call.audioOnly });
        if (!opened)
            emit snackBarRequested(kVideoCallsUnavailable, kVideoCallsUnavailableSnackMs);
    }
    _reactions->askNextCallQuestion();
}

// --- leaving a channel: kicks and refused joins --------------------------------------------

void ChatScreenState::_switchAwayFromChannel(const QString& channel)
{
    const QStringList keys = _irc.conversations().keysInOpenOrder();
    OptionalTextNotifier& current = _scope.read(currentChannelProvider);
    const auto next = channelAfterLeaving(
        current.state(), channel, keys, [this](const QString& key) {
            return _irc.isChannelJoinConfirmed(_irc.channelConversationKey(key));
        },
        _irc.chanTypes());
    if (!next)
        return;
    current.set(*next);
    _scope.read(lastChannelProvider).set(*next);
}

void ChatScreenState::_onKicked(const QString& channel, const QString& reason)
{
    _switchAwayFromChannel(channel);
    _scope.read(channelsProvider).updateChannels();
    _reactions->afterFrame(
        [this, channel, reason] { _scope.read(shellRouterProvider).offer(shell::ShowKickOverlay { channel, reason }); });
}

void ChatScreenState::_onJoinFailed(const QString& channel, const QString& text, const QString& numeric)
{
    _switchAwayFromChannel(channel);
    _scope.read(channelsProvider).updateChannels();
    _reactions->afterFrame([this, channel, text, numeric] {
        const JoinFailureDialog dialog = joinFailureDialog(channel, text, numeric);
        emit _eventDialogs->joinFailureDialogRequested(channel, dialog.title, dialog.text, dialog.asksForKey);
    });
}

bool ChatScreenState::retryJoinWithKey(const QString& channel, const QString& typedKey)
{
    const auto key = keyToRetry(typedKey);
    if (!key)
        return false;
    _joinChannel(channel, key);
    return true;
}

void ChatScreenState::_onInviteReceived(const QString& from, const QString& channel)
{
    _reactions->afterFrame([this, from, channel] { emit _eventDialogs->invitationDialogRequested(from, channel); });
}

void ChatScreenState::acceptInvitation(const QString& channel, const QString& typedKey)
{
    _joinChannel(channel, keyToRetry(typedKey));
}

// --- own nick, conversations, lag, typing, away, avatars -----------------------------------

void ChatScreenState::_onNickChanged(const QString& nick)
{
    _reactions->afterFrame([this, nick] {
        _scope.read(currentNicknameProvider).set(nick);
        emit coloredSnackBarRequested(kNickChangedPrefix + nick, kNickChangedSnackMs, QColor::fromRgba(kNickChangedColor));
    });
}

void ChatScreenReactions::refreshConversationsAfterFrame()
{
    if (refreshQueued)
        return;
    refreshQueued = true;
    afterFrame([this] {
        refreshQueued = false;
        host.refreshConversations();
    });
}

void ChatScreenState::_onTopicChanged(const QString&)
{
    _reactions->refreshConversationsAfterFrame();
}

void ChatScreenState::_onUserListChanged(const QString&)
{
    _reactions->refreshConversationsAfterFrame();
}

void ChatScreenState::_onLagUpdated(qint64 ms)
{
    _scope.read(lagProvider).updateLag(ms);
}

void ChatScreenState::_onUserTypingEvent(const QString& conversation, const QString& nick, bool typing)
{
    _scope.read(typingIndicatorProvider).setTyping(conversation, typing ? std::optional<QString>(nick) : std::nullopt);
}

void ChatScreenState::_onAwayStatusChanged(bool away, const std::optional<QString>& message)
{
    UserAwayStatusNotifier& status = _scope.read(userAwayStatusProvider);
    if (away)
        status.setAway(message);
    else
        status.setBack();
}

void ChatScreenState::_onRemoteAvatarChanged(const QString& nick)
{
    AvatarService::invalidateCache(nick);
    _scope.read(avatarRefreshProvider).refreshAvatar(nick);
}

// --- joins of special channels, received actions -------------------------------------------

void ChatScreenState::_onHelpChannelJoined(const QString& channel)
{
    _scope.time().singleShot(kHelpAssistantDelayMs, this,
                             [this, channel] { _showHelpChannelAssistantDialog(channel); });
}

void ChatScreenState::_showHelpChannelAssistantDialog(const QString& channel)
{
    _scope.read(assistantActionsProvider).showVoiceAssistantDialog(channel);
}

void ChatScreenState::_onWerewolfChannelJoined(const QString&)
{
    _scope.time().singleShot(kWerewolfIntroDelayMs, this, [this] { _scope.read(shellRouterProvider).offer(shell::OpenWerewolfIntro {}); });
}

void ChatScreenState::_onActionReceived(const QString& kind, const QString& nick)
{
    if (const auto look = actionLookFor(kind))
        _scope.read(shellRouterProvider).offer(shell::ShowActionOverlay { nick, *look });
}

void ChatScreenState::_onKissReceived(const QString& nick)
{
    _scope.read(shellRouterProvider).offer(shell::ShowRemoteScare { nick });
}

void ChatScreenState::_onPokeReceived(const QString& nick)
{
    _scope.read(shellRouterProvider).offer(shell::ShowPoke { nick });
}
