/*
 * Turns the app's shared provider state into the few values the message area draws. The
 * constructor wires provider change signals to the _sync methods; each one works out its value
 * again from live state, and those with a stored value to compare stop when nothing moved, so the
 * view is told only of real changes. Shared row settings take another path: they are gathered into
 * one snapshot and pushed into the row list, which calls back for details of a message's sender.
 * User input runs the other way, through small checks, to the IRC service, the message store, the
 * shell router or a snack bar signal.
 */
#include "screens/chat/timeline/message_area_state.h"

#include "models/app_theme.h"
#include "providers/composer_preference_providers.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_providers.h"
#include "providers/custom_robots_provider.h"
#include "providers/irc_provider.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/messages_provider.h"
#include "providers/nick_display.h"
#include "providers/notification_settings_provider.h"
#include "providers/remote_nick_styles.h"
#include "providers/runtime_providers.h"
#include "providers/theme_provider.h"
#include "screens/chat/content/nick_presentation.h"
#include "screens/chat/topic/topic_bar_state.h"
#include "services/irc/irc_service.h"
#include "shell/requests/shell_requests.h"
#include "shell/requests/shell_router.h"
#include "views/theme.h"
#include "views/timeline_cards.h"

#include <cmath>

// Keeps references into the scope for its whole life, so the scope has to outlive this object.
// Every later read goes through `_scope` rather than a copied value, which is why the _sync
// methods need no arguments.
MessageAreaState::MessageAreaState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _irc(scope.read(ircServiceProvider))
    , _pinned(scope.read(pinnedMessagesProvider), &scope.read(ircServiceProvider))
    , _rows(scope.time())
{
    MessageSendDelayNotifier& delay = scope.read(messageSendDelayProvider);
    // The delay is read at each call, so a changed preference counts without a new push. The
    // capture refers to the scope's notifier itself, not to the constructor's local name, and so
    // stays valid after the constructor returns.
    _rows.setDefaultDelay([&delay] { return delay.state(); });

    // Only a conversation coming or going changes the view; members,
    // topics and modes are a lookup away from no change.
    connect(&scope.read(channelsProvider), &NotifierBase::changed, this, &MessageAreaState::_syncView);
    // The background depends on the chosen image, the theme, the platform's dark mode and the
    // conversation. The first three are watched here; setConversation covers the fourth.
    connect(&scope.read(channelBackgroundProvider), &NotifierBase::changed, this, &MessageAreaState::_syncBackground);
    connect(&scope.read(themeProvider), &NotifierBase::changed, this, &MessageAreaState::_syncBackground);
    connect(&scope.read(platformDarkModeProvider), &NotifierBase::changed, this, &MessageAreaState::_syncBackground);
    connect(&scope.read(historyLoadingProvider), &NotifierBase::changed, this, &MessageAreaState::_syncHistoryLoading);
    connect(&scope.read(typingIndicatorProvider), &TypingIndicatorNotifier::conversationChanged, this,
            [this](const QString& conversation) {
                // The conversation is lower-cased before the comparison, matching the key
                // _syncTyping looks up. Typing in other conversations is dropped here without a
                // lookup.
                if (conversation == _conversation.toLower())
                    _syncTyping();
            });
    // First computation, still without a conversation. It gives the base colour and themed layer
    // real values before any provider changes.
    _syncBackground();

    // What every row of the list shares, pushed to the rows when it changes.
    for (NotifierBase* input : std::initializer_list<NotifierBase*> {
             &scope.read(notificationSettingsProvider), &scope.read(currentNicknameProvider),
             &scope.read(themeProvider), &scope.read(platformDarkModeProvider),
             &scope.read(messageFormatPreferencesProvider), &scope.read(emojiConfigProvider),
             &scope.read(customRobotsProvider), &scope.read(favoriteMessagesProvider),
             &scope.read(pinnedMessagesProvider) })
        connect(input, &NotifierBase::changed, this, &MessageAreaState::_syncRowInputs);
    // Published colours and auras show in the rows' nicks and avatars.
    connect(&scope.read(remoteNickStylesProvider), &NotifierBase::changed, this, [this] { _rows.membersChanged(); });
    connect(&scope.read(channelsProvider), &NotifierBase::changed, this, &MessageAreaState::_syncMembers);
    // The server names its channel prefixes before its first channel shows:
    // the rows are classed again when they differ from those last used.
    connect(&scope.read(channelsProvider), &NotifierBase::changed, this, [this] {
        // The channel list changes far more often than the prefixes do. Comparing with the set
        // last pushed avoids rebuilding the whole snapshot on each of those changes.
        if (_rows.inputs().tile.chanTypes != _irc.chanTypes())
            _syncRowInputs();
    });
    // Answers from live state whenever the rows ask. Nothing is cached here, so a change in modes,
    // colours or auras has to be followed by membersChanged() for the rows to ask again. The
    // channel comes from the message itself, not from the conversation on screen.
    _rows.setMemberLookup([this](const IRCMessage& message) {
        message_rows::Member member;
        const QList<CustomRobot>& robots = _scope.read(customRobotsProvider).state();
        if (const IRCChannel* channel = TopicBarState::findRecord(_scope.read(channelsProvider).state(), message.channel())) {
            member.mode = channel->getUserMode(message.nick());
            member.robot = channel->isRobot(message.nick(), robots);
        } else {
            // Without a channel record, as in a private conversation, there are no modes to read,
            // so `mode` keeps its default and only the user's custom robots can mark the nick as a
            // robot.
            member.robot = nick_presentation::customRobotFor(message.nick(), robots).has_value();
        }
        member.color = displayColorForNick(message.nick(), _scope).rgba();
        const QString current = _scope.read(currentNicknameProvider).state().value_or(QString());
        // The emptiness test matters while no nickname is set: without it, a message with an empty
        // nick would compare equal and count as the user's own.
        const bool self = !current.isEmpty() && message.nick().compare(current, Qt::CaseInsensitive) == 0;
        if (const std::optional<NickAura> aura = displayAuraForNick(message.nick(), _scope, self))
            member.aura = aura->emoji();
        return member;
    });
    // The features' cards (a registration notice of the nick service, a
    // radio announcement) are drawn in place of their messages' rows; a
    // card may look at the lines held before its own.
    MessagesNotifier& store = scope.read(messagesProvider);
    message_tile::Detectors detectors;
    detectors.cards = timeline_cards::registeredCards();
    // The written return type hands out the store's own list by reference; a deduced one would
    // make the lambda return a copy.
    detectors.store = [&store]() -> const QList<IRCMessage>& { return store.state(); };
    _rows.setDetectors(std::move(detectors));
    // The first push comes last, once the delay, the member lookup and the detectors are in place.
    // Later pushes come from the connections above.
    _syncRowInputs();
}

MessageAreaState::~MessageAreaState() = default;

// Builds the complete snapshot afresh each time, so a new shared setting needs both a line here
// and its provider in the constructor's list. Nothing in it depends on the conversation on screen,
// which is why setConversation does not call this.
void MessageAreaState::_syncRowInputs()
{
    message_rows::RowInputs inputs;
    const AppTheme theme = Theme::drawnTheme(_scope.read(themeProvider).state(), _scope.read(platformDarkModeProvider).state());
    const MessageFormatPreferences& format = _scope.read(messageFormatPreferencesProvider).state();
    inputs.content.nickLetterColors = _scope.read(notificationSettingsProvider).state().nickLetterColors;
    inputs.content.currentNick = _scope.read(currentNicknameProvider).state().value_or(QString());
    inputs.content.textPrimary = theme.textPrimary();
    inputs.content.darkTheme = theme.isDark();
    inputs.content.preferredEmojiSize = format.emojiSize;
    inputs.theme = theme;
    inputs.emoji = _scope.read(emojiConfigProvider).state();
    inputs.robots = _scope.read(customRobotsProvider).state();
    inputs.collapseJoinPart = format.collapseJoinPart;
    inputs.groupMessages = format.groupMessages;
    const NotificationSettings& settings = _scope.read(notificationSettingsProvider).state();
    inputs.tile.currentNick = inputs.content.currentNick;
    inputs.tile.format = format;
    inputs.tile.timestampPosition = settings.timestampPosition;
    inputs.tile.avatarPosition = settings.channelAvatarPosition;
    inputs.tile.ownNickColor = settings.nickColor;
    inputs.tile.nickLetterColors = settings.nickLetterColors;
    inputs.tile.theme = theme;
    inputs.tile.emoji = inputs.emoji;
    inputs.tile.robots = inputs.robots;
    inputs.tile.chanTypes = _irc.chanTypes();
    const QStringList& favourites = _scope.read(favoriteMessagesProvider).state();
    // Pins of all conversations go into one set, each under the key made from its message, so
    // switching conversation needs no new set.
    inputs.favourites = QSet<QString>(favourites.begin(), favourites.end());
    for (const QList<IRCMessage>& pins : _scope.read(pinnedMessagesProvider).state())
        for (const IRCMessage& pin : pins)
            inputs.localPins.insert(message_tile::localPinKey(pin));
    _rows.setInputs(inputs);
}

void MessageAreaState::_syncMembers()
{
    // Only the modes of the conversation on screen show in its rows.
    const IRCChannel* channel = _conversation.isEmpty()
        ? nullptr
        : TopicBarState::findRecord(_scope.read(channelsProvider).state(), _conversation);
    // No conversation or no record gives an empty map. Moving between two such conversations
    // therefore compares equal and leaves the rows alone.
    QHash<QString, QString> modes = channel ? channel->userModes() : QHash<QString, QString> {};
    if (modes == _memberModes)
        return;
    _memberModes = std::move(modes);
    _rows.membersChanged();
}

void MessageAreaState::setConversation(const QString& conversation)
{
    if (conversation == _conversation)
        return;
    // The new name must be stored first, since the _sync methods below read `_conversation` rather
    // than take it as an argument.
    _conversation = conversation;
    _pinned.setConversation(conversation);
    _syncMembers();
    _syncView();
    // Emitted whatever _syncView did: going from one joined channel to another leaves the view at
    // "conversation", yet the conversation name, the title and the idle clock notify through this
    // same signal.
    emit viewChanged();
    _syncBackground();
    _syncHistoryLoading();
    _syncTyping();
}

// --- decisions ------------------------------------------------------------------

MessageAreaState::ScrollStep MessageAreaState::scrollStep(double offset, double maxExtent, bool away, int unseen,
                                                          const QString& conversation, QStringView chanTypes)
{
    ScrollStep step;
    // An offset that is not a number counts as away. With the 24 px threshold, offset 30 marks
    // away only if not already away, while offset 10 clears if away or if something is unseen. A
    // step never asks for both.
    if (std::isnan(offset) || offset > kAwayThresholdPx)
        step.markAway = !away;
    else
        step.clear = away || unseen > 0;
    // Near the oldest end of a list that scrolls at all, older history of
    // a channel; the store itself ignores calls while one is on its way.
    step.loadOlder = maxExtent > 0 && offset >= maxExtent - kOlderHistoryBandPx && irc::isChannelName(conversation, chanTypes);
    // With an extent of 1000, older history is wanted from offset 800 on. With an extent of 150
    // the limit is -50, so even offset 0 asks for it. An extent of 0 never does.
    return step;
}

QString MessageAreaState::badgeText(int count)
{
    return count > kBadgeCap ? QStringLiteral("99+") : QString::number(count);
}

QColor MessageAreaState::chatBackgroundColor(const QColor& background, bool hasImage, bool lightBackground)
{
    // The fixed light base applies only under an image on a light background; the other three
    // combinations keep the theme's own colour.
    return hasImage && lightBackground ? kLightImageBase : background;
}

QString MessageAreaState::themedBackgroundFor(const QString& themeName)
{
    if (themeName == u"Lumenfall")
        return QStringLiteral("lumenfall");
    if (themeName == u"Corvane")
        return QStringLiteral("corvane");
    return QStringLiteral("ascii");
}

QVariantMap MessageAreaState::insertAtCaret(const QString& text, int caret, const QString& code)
{
    // For "hola", caret 2 and code ":)", the result is "ho:)la" with the caret at 4. Caret -1 or 9
    // appends instead, giving "hola:)" and caret 6.
    const int at = caret < 0 || caret > text.size() ? int(text.size()) : caret;
    return { { QStringLiteral("text"), text.left(at) + code + text.mid(at) },
             { QStringLiteral("caret"), at + int(code.size()) } };
}

// --- what it shows ---------------------------------------------------------------------

void MessageAreaState::_syncView()
{
    QString next;
    if (_conversation.isEmpty())
        next = QStringLiteral("empty");
    else if (!TopicBarState::findRecord(_scope.read(channelsProvider).state(), _conversation))
        next = QStringLiteral("left");
    else
        next = QStringLiteral("conversation");
    // The channel list changes often while the view stays the same; this return keeps those
    // changes from redrawing the area.
    if (next == _view)
        return;
    _view = next;
    emit viewChanged();
}

void MessageAreaState::_syncBackground()
{
    const AppTheme theme = Theme::drawnTheme(_scope.read(themeProvider).state(), _scope.read(platformDarkModeProvider).state());
    const QColor background = QColor::fromRgba(theme.background());
    // Lightness is judged from the background's luminance, not from the theme's dark flag. The
    // result picks both the image variant and the base colour.
    const bool light = AppTheme::relativeLuminance(theme.background()) > 0.5;
    const std::optional<QString> image = _conversation.isEmpty()
        ? std::nullopt
        : _scope.read(channelBackgroundProvider).getBackgroundForChannel(_conversation, light);
    const QString nextImage = image.value_or(QString());
    const QColor nextBase = chatBackgroundColor(background, image.has_value(), light);
    // An image and a themed layer exclude each other, so the name is empty whenever an image is
    // set.
    const QString nextThemed = image ? QString() : themedBackgroundFor(theme.name());
    if (nextImage == _backgroundImage && nextBase == _baseColor && nextThemed == _themedBackground)
        return;
    _backgroundImage = nextImage;
    _baseColor = nextBase;
    _themedBackground = nextThemed;
    emit backgroundChanged();
}

void MessageAreaState::_syncHistoryLoading()
{
    const bool next = !_conversation.isEmpty() && _scope.read(historyLoadingProvider).state().contains(_conversation.toLower());
    if (next == _historyLoading)
        return;
    _historyLoading = next;
    emit historyLoadingChanged();
}

void MessageAreaState::_syncTyping()
{
    // A conversation with no entry yields an empty optional, which becomes "" just as an entry
    // with nobody typing does.
    const QString next = _conversation.isEmpty()
        ? QString()
        : _scope.read(typingIndicatorProvider).state().value(_conversation.toLower()).value_or(QString());
    if (next == _typingNick)
        return;
    _typingNick = next;
    emit typingChanged();
}

// --- input -----------------------------------------------------------------------------

void MessageAreaState::onChatScroll(double offset, double maxExtent)
{
    // The counter's callbacks may not be set yet, and calling an empty std::function throws. An
    // unset one reads as not away, with nothing unseen.
    const bool away = _counter.scrolledAway && _counter.scrolledAway();
    const int unseen = _counter.unseen ? _counter.unseen() : 0;
    const ScrollStep step = scrollStep(offset, maxExtent, away, unseen, _conversation, _irc.chanTypes());
    if (step.markAway && _counter.markAway)
        _counter.markAway();
    if (step.clear && _counter.clear)
        _counter.clear();
    if (step.loadOlder)
        _scope.read(messagesProvider).loadOlderHistory(_conversation);
}

void MessageAreaState::jumpToBottom()
{
    emit scrollToNewestRequested();
    const bool away = _counter.scrolledAway && _counter.scrolledAway();
    const int unseen = _counter.unseen ? _counter.unseen() : 0;
    // The counter is cleared at once rather than when the list's scroll events report the bottom.
    if ((away || unseen > 0) && _counter.clear)
        _counter.clear();
}

void MessageAreaState::sendPendingNow(const QString& channel, const QString& pendingId)
{
    // The row may belong to another channel than the one on screen, so its own channel wins and
    // the conversation is only the fallback. The snack bar appears only if the service accepted
    // the request.
    if (_conversation.isEmpty() || pendingId.isEmpty())
        return;
    // The message whose button was pressed, not the conversation's oldest.
    if (_irc.forceSendPendingMessageById(channel.isEmpty() ? _conversation : channel, pendingId))
        emit snackBarRequested(QStringLiteral("Mensaje enviado inmediatamente"), kSnackMs, QStringLiteral("bolt"), QString());
}

void MessageAreaState::removePending(const QString& channel, const QString& pendingId)
{
    if (pendingId.isEmpty())
        return;
    // The message store drops that one message when the engine announces
    // the removal; the rest of the conversation stays where it is.
    if (_irc.removePendingMessage(channel.isEmpty() ? _conversation : channel, pendingId))
        emit snackBarRequested(QStringLiteral("Mensaje eliminado antes de enviar"), kSnackMs, QString(), QString());
}

bool MessageAreaState::sendGif(const QString& address)
{
    if (_conversation.isEmpty() || address.trimmed().isEmpty())
        return false;
    // A private conversation's peer gets it as a private message; sending
    // it as a channel line would join a channel named after the peer.
    return _irc.isChannelName(_conversation) ? _irc.sendMessage(_conversation, address)
                                             : _irc.sendPrivateMessage(_conversation, address);
}

bool MessageAreaState::giftChosen(int giftId, const QString& giftName, const QString& recipient)
{
    // Checked before the recipient, so the picker can be closed with the nick field still empty.
    if (giftId == -1)
        return true;
    if (recipient.trimmed().isEmpty()) {
        emit snackBarRequested(QStringLiteral("Escribe el nick del destinatario"), kSnackMs, QString(), QString());
        return false;
    }
    // The gift is not sent here; the shell is asked to confirm it, with the conversation as it is
    // now. Returning false leaves the picker open.
    _scope.read(shellRouterProvider).request(shell::ConfirmGift { giftId, giftName, _conversation, recipient });
    return false;
}

FrameBudget* MessageAreaState::frameBudget() const { return &_scope.read(frameBudgetProvider); }
