#pragma once

#include "app_export.h"
#include "models/irc_channel.h"
#include "models/irc_message.h"
#include "models/whois_info.h"
#include "services/irc/answer_cache.h"
#include "services/irc/conversation_store.h"
#include "services/irc/irc_connection_factory.h"
#include "services/irc/paced_sender.h"
#include "services/irc/query_answers.h"
#include "services/irc/received_line_sink.h"
#include "utils/async.h"
#include "utils/channel_names.h"
#include "utils/listener_list.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>

class ChatHistoryService;
class QNetworkAccessManager;
class TimeSource;
class Timer;
struct IrcLine;

// The one IRC engine of the process: connection, registration and
// capabilities, channel and user bookkeeping, the outgoing commands and the
// event lists every screen listens to. QtCore/QtNetwork only; everything runs
// on the event loop. Implemented in several files by concern:
//   irc_service.cpp               state, listener lists, send primitive
//   irc_service_connection.cpp    connect, failover, capabilities, registration wait
//   irc_service_intake.cpp        line intake, parsing, dispatch, PING/PONG
//   irc_service_registration.cpp  001, 433/432, 305/306
//   irc_service_membership.cpp    joining channels, session channels
//   irc_service_outgoing.cpp      chat lines and their byte budgets
class APP_EXPORT IRCService : public QObject {
    Q_OBJECT
public:
    // Delays and limits of the engine's rules.
    static constexpr qint64 kCapLsWaitMs = 500;
    static constexpr qint64 kBouncerPassPauseMs = 100;
    static constexpr qint64 kReconnectAttemptPauseMs = 400;
    static constexpr qint64 kDefaultRegistrationTimeoutMs = 30'000;
    static constexpr qint64 kJoinBeforeRegistrationDelayMs = 100;
    static constexpr qint64 kJoinConfirmFallbackMs = 4000;
    static constexpr qint64 kNamesTopicFirstMs = 500;
    static constexpr qint64 kNamesTopicSecondMs = 1500;
    static constexpr qint64 kMainChannelJoinDelayMs = 300;
    static constexpr int kMaxNumberedNickAttempts = 10;
    // Refusals of the nick during registration before the connection ends.
    static constexpr int kMaxNickRefusals = 30;
    // The longest nick a server takes until its ISUPPORT names its NICKLEN.
    static constexpr int kDefaultNickLength = 30;
    static constexpr quint16 kTlsPort = 6697;
    static constexpr quint16 kPlainPort = 6667;
    static constexpr quint16 kBouncerPort = 2002;
    static constexpr int kMaxIdentBytes = 10;
    static constexpr int kMaxHostBytes = 63;

    // The 23 capabilities asked for, in this order.
    static const QStringList& capabilityWishList();
    static inline const QString kMainChannel = QStringLiteral("#orbelnet");

    // `history` keeps the conversations on disk; none keeps nothing (tests).
    explicit IRCService(TimeSource& time, QObject* parent = nullptr, ChatHistoryService* history = nullptr);
    // The process's engine: system clock, the process's history files.
    IRCService();
    ~IRCService() override;

    // --- connect and registration ------------------------------------
    // Opens a connection (two socket attempts, then failover to the
    // network's servers; with a bouncer credential the given server only),
    // sends CAP LS 302, the optional bouncer PASS, NICK and USER. `done` gets
    // the error of the last server tried, or nothing.
    void connect(const QString& host, const QString& nick, quint16 port, bool useTls,
                 std::optional<QString> zncPassword, Done done);
    // Completes when 001 has arrived on the current connection.
    void waitForRegistration(Done done, qint64 timeoutMs = kDefaultRegistrationTimeoutMs);
    bool identifyNick(const QString& password);
    // Identifies again with the password this session identified with (on
    // another server of the same network); false when there is none.
    bool identifyWithSessionPassword();

    // --- joining -----------------------------------------------------
    // False when refused (CR, LF or NUL in the name or key); the JOIN may
    // still wait for registration or fail to be written when true.
    bool joinChannel(const QString& name, std::optional<QString> key = std::nullopt);
    void configureSessionRecovery(const QStringList& names, std::optional<QString> password);
    // The conversation key of a channel name on a server with these channel
    // prefixes; a name that is no channel gets the default prefix.
    static QString normalizeChannelName(const QString& name, QStringView chanTypes = irc::kDefaultChanTypes);
    static QStringList normalizeRestorableChannels(const QStringList& names,
                                                   QStringView chanTypes = irc::kDefaultChanTypes);
    QString channelConversationKey(const QString& name) const { return normalizeChannelName(name, _chanTypes); }
    bool isChannelJoinConfirmed(const QString& normalizedName) const;
    bool isListedInChannelUsers(const QString& normalizedName) const;

    // --- outgoing ----------------------------------------------------
    static constexpr qint64 kSendWaitMs = 10'000;
    static constexpr qint64 kSendPollMs = 150;
    bool sendMessage(const QString& channel, const QString& text, std::optional<QString> replyToMessageId = std::nullopt);
    bool sendPrivateMessage(const QString& nick, const QString& text, std::optional<QString> replyToMessageId = std::nullopt);
    // False, with no echo, when nothing could be written.
    bool sendPrivateNotice(const QString& nick, const QString& text);
    // The senders below return false, with no echo, when the line was
    // refused (CR, LF or NUL in a piece) or could not be written.
    bool sendMe(const QString& target, const QString& text);
    bool sendPrivateAction(const QString& nick, const QString& text);
    // The private kiss: its marker line goes to `nick`, and the
    // conversation shows it as the kiss action ("💋"), as the peer's does.
    static inline const QString kPrivateKissMarker = QStringLiteral("\u200B"
                                                                    "ACCION kiss"
                                                                    "\u200B");
    static inline const QString kKissActionText = QStringLiteral("💋");
    bool sendPrivateKiss(const QString& nick);
    bool sendActionToUser(const QString& target, const QString& action, const QString& nick);
    bool sendAme(const QString& text);
    bool sendNotice(const QString& target, const QString& text);
    bool sendRaw(const QString& line);
    void waitForSendReady(std::function<void(bool)> result);
    void ensureJoinedChannel(const QString& channel, std::function<void(bool)> result);
    void sendMessageAwaitingEcho(const QString& channel, const QString& text, std::function<void(bool)> result);
    void sendPrivateMessageAwaitingEcho(const QString& nick, const QString& text, std::function<void(bool)> result);

    // --- queries ------------------------------------------------------
    bool hasCap(const QString& name) const { return _enabledCaps.contains(name); }
    bool hasActiveConnection() const;
    // Socket open, 001 received, no reconnect running.
    bool isReadyToSend() const;
    bool isRegistered() const { return _isRegistered; }
    // The bouncer credential went to the server of the current connection.
    bool sentBouncerCredential() const { return _zncUsername.has_value(); }
    bool isOwnNick(const QString& nick) const;
    // A channel on this server: the name begins with one of its CHANTYPES
    // ("#&" until its ISUPPORT names them).
    bool isChannelName(QStringView name) const { return irc::isChannelName(name, _chanTypes); }
    const QString& chanTypes() const { return _chanTypes; }
    // Robots by nick alone, and by nick then the sender's host.
    static bool isBotNick(const QString& nick);
    static bool isBotByHostOrNick(const QString& nick, const std::optional<QString>& host);
    // Bytes our ":nick!user@host " prefix takes when the server relays a
    // line of ours; chat lines are cut so the relayed line stays whole.
    int relayPrefixReserve() const;
    // The refusal the user is told for a command to a service that does
    // not fit one line.
    static inline const QString kServiceCommandTooLongText
        = QStringLiteral("El comando no se envió: es demasiado largo para enviarlo al servicio en una sola línea.");

    // --- send primitive -------------------------------------------------
    // Every outgoing line passes here. A line still holding CR, LF or NUL
    // after one trailing CRLF is removed is refused (nothing written, no
    // reconnect).
    void sendCommand(const QString& line);
    bool trySendCommand(const QString& line);
    static bool isSafeCommandLine(QStringView line);
    // The pieces a sender puts into a line (target, key, text) may hold no
    // CR, LF or NUL at all: senders check them before any local effect, so
    // a refused line leaves no echo, history entry or conversation behind.
    static bool isSafeCommandText(QStringView text);
    static bool isSafeCommandText(std::initializer_list<QStringView> texts)
    {
        return std::all_of(texts.begin(), texts.end(), [](QStringView t) { return isSafeCommandText(t); });
    }
    // A chat text's line breaks travel encoded (U+E000), so only NUL
    // refuses it.
    static bool isSafeChatText(QStringView text) { return !text.contains(QChar(u'\0')); }

    // --- intake -------------------------------------------------------
    void handleIncomingData(const QString& text);
    void handleIncomingLine(const QString& line);
    void addSystemMessage(const QString& target, const QString& text);

    // --- fan-outs -------------------------------------------------------
    void notifyLagListeners(qint64 ms) { lagListeners.fire(ms); }

    // --- listener lists -------------------------------------------------

    // --- the engine's state, read-only ---------------------------------------
    bool isConnected() const { return _isConnected; }
    bool isReconnecting() const { return _isReconnecting; }
    int reconnectAttempts() const { return _reconnectAttempts; }
    const std::optional<QString>& currentNick() const { return _currentNick; }
    const std::optional<QString>& currentServer() const { return _currentServer; }
    const std::optional<QString>& currentChannel() const { return _currentChannel; }
    const QSet<QString>& enabledCaps() const { return _enabledCaps; }
    const QSet<QString>& userPartedChannels() const { return _userPartedChannels; }
    bool ignoresAllPrivates() const { return _ignoreAllPrivates; }
    const std::optional<QString>& defaultAwayMessage() const { return _defaultAwayMessage; }
    // The away text used when none is given (the user's stored choice).
    void setDefaultAwayMessage(const std::optional<QString>& text) { _defaultAwayMessage = text; }
    // Asked before each typing notice; none lets them all go.
    void setTypingNoticesAllowed(std::function<bool()> allowed) { _typingNoticesAllowed = std::move(allowed); }

    // --- listeners: added and removed here, fired only by the engine -----------
    void removeActionListener(ListenerHandle h) { actionListeners.remove(h); }
    void removeAwayStatusListener(ListenerHandle h) { awayStatusListeners.remove(h); }
    void removeHelpChannelJoinListener(ListenerHandle h) { helpChannelJoinListeners.remove(h); }
    void removeIRCOpListener(ListenerHandle h) { ircOpIdentifiedListeners.remove(h); }
    void removeKickListener(ListenerHandle h) { kickListeners.remove(h); }
    void removeKissListener(ListenerHandle h) { kissListeners.remove(h); }
    void removeLagListener(ListenerHandle h) { lagListeners.remove(h); }
    void removeOfflineNickListener(ListenerHandle h) { offlineNickListeners.remove(h); }
    void removePokeListener(ListenerHandle h) { pokeListeners.remove(h); }
    void removeUnresolvedReactionListener(ListenerHandle h) { unresolvedReactionListeners.remove(h); }
    void removeWerewolfChannelJoinListener(ListenerHandle h) { werewolfChannelJoinListeners.remove(h); }
    ListenerHandle addUnresolvedReactionListener(
        std::function<void(const QString&, const QString&, const QString&, const QString&, bool)> cb, QObject* ctx = nullptr)
    {
        return unresolvedReactionListeners.add(std::move(cb), ctx);
    }
    ListenerHandle addPendingRemovalListener(std::function<void(const QString&, const QString&)> cb, QObject* ctx = nullptr)
    {
        return pendingRemovalListeners.add(std::move(cb), ctx);
    }
    void removePendingRemovalListener(ListenerHandle h) { pendingRemovalListeners.remove(h); }
    void removeDisconnectionListener(ListenerHandle h) { disconnectListeners.remove(h); }
    void removeTypingListener(ListenerHandle h) { typingListeners.remove(h); }
    ListenerHandle addHelpChannelJoinListener(std::function<void(const QString&)> cb, QObject* ctx = nullptr)
    {
        return helpChannelJoinListeners.add(std::move(cb), ctx);
    }
    ListenerHandle addWerewolfChannelJoinListener(std::function<void(const QString&)> cb, QObject* ctx = nullptr)
    {
        return werewolfChannelJoinListeners.add(std::move(cb), ctx);
    }
    ListenerHandle addPokeListener(std::function<void(const QString&)> cb, QObject* ctx = nullptr)
    {
        return pokeListeners.add(std::move(cb), ctx);
    }
    ListenerHandle addKissListener(std::function<void(const QString&)> cb, QObject* ctx = nullptr)
    {
        return kissListeners.add(std::move(cb), ctx);
    }
    ListenerHandle addActionListener(std::function<void(const QString&, const QString&)> cb, QObject* ctx = nullptr)
    {
        return actionListeners.add(std::move(cb), ctx);
    }
    ListenerHandle addMessageListener(std::function<void(const IRCMessage&)> cb, QObject* ctx = nullptr) { return messageListeners.add(std::move(cb), ctx); }
    void removeMessageListener(ListenerHandle h) { messageListeners.remove(h); }
    ListenerHandle addUserListListener(std::function<void(const QString&)> cb, QObject* ctx = nullptr) { return userListListeners.add(std::move(cb), ctx); }
    void removeUserListListener(ListenerHandle h) { userListListeners.remove(h); }
    ListenerHandle addTopicListener(std::function<void(const QString&)> cb, QObject* ctx = nullptr) { return topicListeners.add(std::move(cb), ctx); }
    void removeTopicListener(ListenerHandle h) { topicListeners.remove(h); }
    ListenerHandle addConnectionListener(std::function<void()> cb, QObject* ctx = nullptr) { return connectionListeners.add(std::move(cb), ctx); }
    void removeConnectionListener(ListenerHandle h) { connectionListeners.remove(h); }
    ListenerHandle addDisconnectionListener(std::function<void()> cb, QObject* ctx = nullptr) { return disconnectListeners.add(std::move(cb), ctx); }
    ListenerHandle addWhoisListener(std::function<void(const WhoisInfo&)> cb, QObject* ctx = nullptr) { return whoisListeners.add(std::move(cb), ctx); }
    void removeWhoisListener(ListenerHandle h) { whoisListeners.remove(h); }
    ListenerHandle addOfflineNickListener(std::function<void(const QString&)> cb, QObject* ctx = nullptr) { return offlineNickListeners.add(std::move(cb), ctx); }
    ListenerHandle addNickChangeListener(std::function<void(const QString&)> cb, QObject* ctx = nullptr) { return nickChangeListeners.add(std::move(cb), ctx); }
    void removeNickChangeListener(ListenerHandle h) { nickChangeListeners.remove(h); }
    ListenerHandle addKickListener(std::function<void(const QString&, const QString&)> cb, QObject* ctx = nullptr) { return kickListeners.add(std::move(cb), ctx); }
    ListenerHandle addJoinFailListener(std::function<void(const QString&, const QString&, const QString&)> cb, QObject* ctx = nullptr) { return joinFailListeners.add(std::move(cb), ctx); }
    void removeJoinFailListener(ListenerHandle h) { joinFailListeners.remove(h); }
    ListenerHandle addInviteListener(std::function<void(const QString&, const QString&)> cb, QObject* ctx = nullptr) { return inviteListeners.add(std::move(cb), ctx); }
    void removeInviteListener(ListenerHandle h) { inviteListeners.remove(h); }
    ListenerHandle addIRCOpListener(std::function<void()> cb, QObject* ctx = nullptr) { return ircOpIdentifiedListeners.add(std::move(cb), ctx); }
    ListenerHandle addLagListener(std::function<void(qint64)> cb, QObject* ctx = nullptr) { return lagListeners.add(std::move(cb), ctx); }
    ListenerHandle addDebugLogListener(std::function<void(const QString&)> cb, QObject* ctx = nullptr) { return debugLogListeners.add(std::move(cb), ctx); }
    void removeDebugLogListener(ListenerHandle h) { debugLogListeners.remove(h); }
    // The one taker of every received line as it came, before the debug
    // listeners (see ReceivedLineSink); nullptr for none. The taker clears
    // it before it goes.
    void setReceivedLineSink(ReceivedLineSink* sink) { _receivedLineSink = sink; }
    ReceivedLineSink* receivedLineSink() const { return _receivedLineSink; }
    ListenerHandle addAwayStatusListener(std::function<void(bool, const std::optional<QString>&)> cb, QObject* ctx = nullptr) { return awayStatusListeners.add(std::move(cb), ctx); }
    ListenerHandle addTypingListener(std::function<void(const QString&, const QString&, bool)> cb, QObject* ctx = nullptr) { return typingListeners.add(std::move(cb), ctx); }
    // Name of each listener list -> its number of callbacks (tests see that a
    // screen leaves every list as it found it).
    QHash<QString, int> listenerCounts() const;

    // === concern sections: each file of the engine declares its own public
    // operations and state in its section below. ===========================
    // [public: messages]  PRIVMSG/NOTICE intake, history batches, echo
    static constexpr int kHistoryPageSize = 50;
    // A history batch holds at most this many messages (a page is far
    // fewer); what a server sends beyond them is dropped.
    static constexpr qsizetype kMaxHistoryBatchMessages = IRCChannel::kMaxMessages;
    static constexpr qint64 kPlusPNoticeIntervalMs = 60'000;
    static constexpr qint64 kOwnEchoMatchWindowMs = 30'000;
    // Asks the server for a page of history: the newest page, or the page
    // before `beforeMsgId`.
    bool requestHistory(const QString& target, std::optional<QString> beforeMsgId = std::nullopt);
    ListenerHandle addChathistoryListener(std::function<void(const QString&, const QList<IRCMessage>&)> cb, QObject* ctx = nullptr) { return chathistoryListeners.add(std::move(cb), ctx); }
    void removeChathistoryListener(ListenerHandle h) { chathistoryListeners.remove(h); }
    // [/public: messages]
    // [public: tags]  IRCv3 client tags, reactions, edits, pins, typing, pending, expiry
    // Where pins outlive the process. The base keeps nothing; a real store
    // is set with setPinStore. Either call may throw: the engine reports the
    // error as a diagnostic and keeps its in-memory state.
    class PinStore {
    public:
        virtual ~PinStore() = default;
        // Writes the message with its current pin state under `server`.
        virtual void savePin(const IRCMessage& message, const QString& server)
        {
            Q_UNUSED(message);
            Q_UNUSED(server);
        }
        // Up to `limit` stored messages of `conversation` under `server`.
        virtual QList<IRCMessage> storedMessages(const QString& server, const QString& conversation, int limit)
        {
            Q_UNUSED(server);
            Q_UNUSED(conversation);
            Q_UNUSED(limit);
            return {};
        }
    };
    void setPinStore(std::shared_ptr<PinStore> store);

    static constexpr qint64 kReactionMatchWindowMs = 5000;
    static constexpr int kPinHistoryLimit = 500;
    static constexpr qint64 kPendingConfirmDelayMs = 500;

    // Reactions, edits, pins, replies, read marks, typing, pokes. A
    // conversation name is a conversation key, else a channel name.
    bool reactToMessage(const IRCMessage& message, const QString& emoji);
    bool toggleReaction(const QString& conversation, const QString& messageId, const QString& emoji);
    // The id of the stored message that `message` is a copy of, found as
    // reactToMessage finds it (same id; else, for a non-system line, same
    // sender and text less than kReactionMatchWindowMs apart). A stored
    // message without an id gets a fresh local id first, so that a reaction
    // or pin made with it lands on this message and no other. None when
    // the conversation or the message is not held (nothing changes).
    std::optional<QString> ensureMessageId(const IRCMessage& message);
    bool sendReaction(const QString& target, const QString& messageId, const QString& emoji);
    bool unsendReaction(const QString& target, const QString& messageId, const QString& emoji);
    bool editMessage(const QString& conversation, const QString& messageId, const QString& newText);
    bool pinMessage(const QString& conversation, const QString& messageId, bool broadcast = true);
    bool unpinMessage(const QString& conversation, const QString& messageId, bool broadcast = true);
    // Whether the reply went out (and its echo was stored): false while the
    // connection is not ready, for a channel not joined, or a refused text.
    bool replyToMessage(const QString& conversation, const QString& messageId, const QString& text);
    int getReplyCount(const QString& conversation, const QString& messageId) const;
    QList<IRCMessage> getReplies(const QString& conversation, const QString& messageId) const;
    std::optional<IRCMessage> getMessageById(const QString& conversation, const QString& messageId) const;
    bool markAsRead(const QString& conversation, const QString& messageId, const QString& nick);
    // False when the notice was refused, not allowed or not written.
    bool sendTyping(const QString& target);
    bool sendTypingStop(const QString& target);
    bool sendPoke(const QString& nick, const std::optional<QString>& channel = std::nullopt);

    // Pending (not yet echoed) own messages and temporary messages.
    bool confirmPendingMessage(const QString& target, const QString& text,
                               const std::optional<QString>& serverMsgId = std::nullopt);
    bool removePendingMessage(const QString& conversation, const QString& pendingId);
    bool forceSendPendingMessage(const QString& channel);
    bool forceSendPendingPrivateMessage(const QString& nick);
    // Writes now the pending message `pendingId` of a conversation (a
    // channel, or the nick of a private conversation) and ends its delayed
    // send. A private line is confirmed at once (not every server echoes
    // it); a channel line stays pending until its echo. False when there is
    // no such pending message or nothing could be written.
    bool forceSendPendingMessageById(const QString& conversation, const QString& pendingId);
    bool setMessageExpiration(const QString& conversation, const QString& messageId, qint64 durationMs);

    // For the PRIVMSG handler. `text` is the PRIVMSG text as received (CTCP
    // delimiters included), `conversation` its conversation key. True when
    // the line was an in-band reaction / typing notice and must not be shown.
    bool tryHandleReactionFallback(const QString& conversation, const QString& nick, const QString& text);
    bool tryHandleTypingFallback(const QString& conversation, const QString& nick, const QString& text);

    // [/public: tags]
    // [public: membership]  JOIN/PART/KICK/QUIT/NICK/NAMES/MODE/TOPIC/INVITE, modes and bans
    static constexpr qint64 kNamesTopicThirdMs = 3000;
    static constexpr qint64 kChannelJoinEventDelayMs = 500;
    static constexpr qint64 kNewUserWhoisDelayMs = 2000;
    static constexpr qint64 kWhoisFreshMs = 300'000;
    static constexpr qint64 kWhoAfterNamesMs = 500;
    static inline const QStringList kHelpChannels { QStringLiteral("#ayuda"), QStringLiteral("#cau") };
    static inline const QString kWerewolfChannel = QStringLiteral("#werewolf");

    // Channel modes and bans as the moderation dialogs change them. The
    // channel is normalised; what is sent is that name.
    bool requestChannelModes(const QString& channel);
    bool toggleChannelMode(const QString& channel, const QString& mode, bool on);
    // An absent limit or one below 1 removes it.
    bool setChannelLimit(const QString& channel, std::optional<int> limit);
    // An absent or empty key removes it.
    bool setChannelKey(const QString& channel, const std::optional<QString>& key);
    bool requestBanList(const QString& channel);
    // Channel moderation and the ignore list. Each returns whether its
    // line(s) went out; a refused argument or a closed connection sends
    // nothing and changes nothing locally. A nick, mask, mode word or
    // channel must be one word: not blank, no blank inside, no leading ":"
    // (a nick or channel holds no "," either). A topic's line breaks are
    // sent as spaces. Without a target, `modes` may be several words
    // ("+n +t", "+l 25"), sent as given.
    bool setChannelTopic(const QString& channel, const QString& topic);
    bool setChannelMode(const QString& channel, const QString& modes, const std::optional<QString>& target = std::nullopt);
    bool banUser(const QString& channel, const QString& mask);
    bool unbanUser(const QString& channel, const QString& mask);
    // Also drops the nick from the local list of the channel at once.
    bool kickUser(const QString& channel, const QString& nick, const std::optional<QString>& reason = std::nullopt);
    // The server is told too ("MODE <nick> +b", then "IGNORE <nick>").
    bool sendIgnore(const QString& nick);
    bool sendUnignore(const QString& nick);
    // One word of a command line, as described above; `listWord` refuses
    // "," as well (nicks and channels, where it would name several).
    static bool isCommandWord(QStringView text, bool listWord);
    // Dialog title for a refused JOIN ("471", "473", ...).
    static QString joinRejectTitle(const QString& numeric);
    // Forgets a channel locally (joined, pending, session, conversation,
    // current); nothing is sent.
    void abandonLocalChannel(const QString& channel);
    // Applies a MODE change ("+o-v", arguments) to a channel record, using
    // the channel's membership prefix model. True when something changed.
    // `changedMembers` gets the (lower-cased) nicks whose prefixes changed;
    // `modesChanged` whether anything but membership prefixes changed.
    static bool applyChannelModeString(IRCChannel& channel, const QString& modes, const QStringList& arguments,
                                       QStringList* changedMembers = nullptr, bool* modesChanged = nullptr);
    // [/public: membership]
    // [public: queries]  WHOIS/LIST/WHO/operator output, error numerics, simple commands
    static constexpr qint64 kWhoRefreshDelayMs = 2000;
    static constexpr qint64 kNickStatusTimeoutMs = 10'000;
    static constexpr qint64 kIRCOpCommandTimeoutMs = 3000;
    static constexpr qint64 kIRCOpConnectTimeoutMs = 5000;
    // A capture without a timer of its own ends after this long whatever
    // came, so that a lost end line cannot keep swallowing server notices.
    // A typed operator secret is masked in what arrives for as long.
    static constexpr qint64 kIRCOpBackstopMs = 15'000;
    // A 401 for a private partner written to less than this long ago tells
    // the conversation that the partner has gone.
    static constexpr qint64 kOfflineNoticeWindowMs = 30'000;

    // The answer of one nick-service STATUS query: completed once, with the
    // service's status code or with nothing. Copies share the completion.
    class NickStatusCompleter {
    public:
        using Callback = std::function<void(std::optional<int>)>;
        bool isCompleted() const { return _s->completed; }
        std::optional<int> value() const { return _s->value; }
        // Only the first completion counts.
        void complete(std::optional<int> value)
        {
            if (_s->completed)
                return;
            _s->completed = true;
            _s->value = value;
            auto waiters = std::move(_s->waiters);
            _s->waiters.clear();
            const auto keep = _s;
            for (auto& [cb, hasCtx, ctx] : waiters)
                if (!hasCtx || ctx)
                    cb(keep->value);
        }
        // Called at once when already completed.
        void wait(Callback cb, QObject* ctx = nullptr)
        {
            if (_s->completed) {
                cb(_s->value);
                return;
            }
            _s->waiters.push_back({ std::move(cb), ctx != nullptr, ctx });
        }
        bool operator==(const NickStatusCompleter& o) const { return _s == o._s; }

    private:
        struct Waiter {
            Callback cb;
            bool hasCtx;
            QPointer<QObject> ctx;
        };
        struct State {
            bool completed = false;
            std::optional<int> value;
            std::vector<Waiter> waiters;
        };
        std::shared_ptr<State> _s = std::make_shared<State>();
    };

    // WHOIS answers: only those of a nick the engine asked about (any WHOIS
    // it wrote, however written) are assembled and told; an answer nobody
    // asked for is dropped. What is told is kept, up to kMaxWhoisAnswers
    // answers for up to kWhoisAnswerMaxAgeMs; an ask unanswered after
    // kWhoisAnswerWaitMs is forgotten (and so is the part of its answer
    // that came).
    static constexpr qsizetype kMaxWhoisAnswers = 2000;
    static constexpr qint64 kWhoisAnswerMaxAgeMs = 15 * 60'000;
    static constexpr qsizetype kMaxWhoisAsks = 1000;
    static constexpr qint64 kWhoisAnswerWaitMs = 120'000;

    // Awaits the answers about the nicks a WHOIS line asks about; every
    // line written passes here.
    void noteWhoisAsked(const QString& line);

    // Simple commands and questions answered from the engine's state.
    bool sendWhois(const QString& nick);
    // A WHOIS the engine asks by itself, in its paced queue of follow-up
    // queries, so that a background walk over many users never floods the
    // server; dropped from the queue when the connection ends first. False
    // for a nick that is not one word, or without a connection.
    bool queueWhois(const QString& nick);
    std::optional<WhoisInfo> getWhoisInfo(const QString& nick) const;
    // Asks the server for another nick; the own nick changes only when the
    // server confirms it. A refusal is told as a system line in
    // `askedIn` (the conversation the user asked from) and changes nothing.
    bool changeNick(const QString& newNick, const std::optional<QString>& askedIn = std::nullopt);
    // PRIVMSG <service> :<text>; false when the service is not one word,
    // the text does not fit one line (`refusal`, when given, is then set to
    // kServiceCommandTooLongText) or nothing was written.
    bool sendServiceMessage(const QString& service, const QString& text, QString* refusal = nullptr);
    void markSessionIdentifyPassword(const QString& password);
    // Whether an identify password is remembered for this session (the
    // password itself never leaves the engine but as the identify line).
    bool hasSessionIdentifyPassword() const { return _sessionIdentifyPassword.has_value(); }
    // False when refused, or when the PART could not be written (the
    // channel is forgotten locally all the same).
    bool partChannel(const QString& channel);
    bool isChannelJoined(const QString& channel) const;
    // Opens the private conversation with `nick` by the user's hand, under
    // the lower-cased nick; nothing is sent. Creates an empty conversation
    // when there is none; false for a blank nick, a channel name or a nick
    // that could never be a message target.
    bool openPrivateConversation(const QString& nick);
    // Forgets the private conversation with `nick` (any letter case);
    // nothing is sent. False when there is none (a channel name is none).
    bool removePrivateConversation(const QString& nick);
    // The server accepted our OPER.
    bool isIRCOp() const { return _isIRCOp; }
    bool sendAway(const std::optional<QString>& text = std::nullopt);
    bool sendBack();
    bool sendNames(const QString& channel);
    bool sendList(const QString& filter = QString());
    bool sendWho(const QString& channel);
    bool isUserIgnored(const QString& nick) const;
    void setIgnoreAllPrivates(bool value) { _ignoreAllPrivates = value; }
    // Asks the nick service for the nick's status; completes with its code,
    // or with nothing when no usable answer came within kNickStatusTimeoutMs.
    NickStatusCompleter checkNickStatus(const QString& nick);
    // "<command> <channel>[ <parameters>]" to ChanServ, in one line: false
    // when a piece is unusable, the command does not fit one line (`refusal`,
    // when given, is then set to kServiceCommandTooLongText) or nothing was
    // written.
    bool sendChanServCommand(const QString& channel, const QString& command, const QString& parameters = QString(),
                             QString* refusal = nullptr);

    // IRC-operator commands whose output is collected.
    bool timeCommand();
    bool motdCommand();

    // IRC-operator commands. Each returns whether it wrote its line (or its
    // relayed message); when it did not, no capture starts. Direct ones go
    // to the server; relayed ones go as a private message to the network's
    // operator service; captured ones also collect the server's answer for
    // the operator-result listeners. Nothing is written for an argument that
    // could change what the line does: a one-word argument (nick, mask,
    // server, channel, type, value, login) that is empty, holds a blank or
    // starts with ":" (nicks and channels: or holds ","), a reason with a
    // line break, a CONNECT port outside 1-65535, or a relayed command too
    // long for one message. Channels are normalised ("#", lower case).
    bool mkpasswd(const QString& password);
    bool tsctlCommand(const QString& argument);
    bool dccdenyUser(const QString& nick);
    bool undccdenyUser(const QString& nick);
    bool locops(const QString& message);
    bool admind(const QString& message);
    bool globops(const QString& message);
    bool wallops(const QString& message);
    bool traceTarget(const QString& target);
    bool statsCommand(const QString& type);
    bool connectServer(const QString& server, int port, const std::optional<QString>& password = std::nullopt);
    bool dieServer(const std::optional<QString>& reason = std::nullopt);
    bool restartServer(const std::optional<QString>& reason = std::nullopt);
    bool rehashServer();
    bool squitServer(const QString& server, const std::optional<QString>& reason = std::nullopt);
    bool saprivmsgUser(const QString& nick, const QString& message);
    bool svsnickUser(const QString& currentNick, const QString& newNick);
    bool samodeChannel(const QString& channel, const QString& modes, const std::optional<QString>& target = std::nullopt);
    bool sapartUser(const QString& nick, const QString& channel);
    bool sajoinUser(const QString& nick, const QString& channel);
    bool shunUser(const QString& mask, const std::optional<QString>& duration = std::nullopt,
                  const std::optional<QString>& reason = std::nullopt);
    bool zlineIP(const QString& address, const std::optional<QString>& duration = std::nullopt,
                 const std::optional<QString>& reason = std::nullopt);
    bool klineUser(const QString& mask, const std::optional<QString>& duration = std::nullopt,
                   const std::optional<QString>& reason = std::nullopt);
    bool glineUser(const QString& mask, const std::optional<QString>& duration = std::nullopt,
                   const std::optional<QString>& reason = std::nullopt);
    bool killUser(const QString& nick, const std::optional<QString>& reason = std::nullopt);
    bool oper(const QString& name, const QString& password);
    // Information commands, captured like TIME and MOTD.
    bool lusersCommand();
    bool adminCommand();
    bool versionCommand();
    bool mapCommand();
    bool linksCommand();

    // The membership prefixes a WHO status ("H@+", "G*~") holds, highest
    // first, as the server's PREFIX model knows them; none without any.
    std::optional<QString> parseWhoChannelStatus(const QString& status) const;

    // A LIST or WHO answer holds at most this many entries until its end
    // line: a server that never ends one cannot make it grow without end.
    static constexpr qsizetype kMaxListEntries = 100'000;
    static constexpr qsizetype kMaxWhoEntries = 100'000;

    // A LIST answer once its end line (323) has come, whoever asked for it.
    ListenerHandle addListListener(std::function<void(const QList<ChannelListEntry>&)> cb, QObject* ctx = nullptr) { return listListeners.add(std::move(cb), ctx); }
    void removeListListener(ListenerHandle h) { listListeners.remove(h); }
    // A WHO answer once its end line (315) has come, the engine's own
    // refreshes included: a listener checks WhoAnswer::answers.
    ListenerHandle addWhoListener(std::function<void(const WhoAnswer&)> cb, QObject* ctx = nullptr) { return whoListeners.add(std::move(cb), ctx); }
    void removeWhoListener(ListenerHandle h) { whoListeners.remove(h); }
    ListenerHandle addIRCOpCommandListener(std::function<void(const QStringList&)> cb, QObject* ctx = nullptr) { return ircOpCommandListeners.add(std::move(cb), ctx); }
    void removeIRCOpCommandListener(ListenerHandle h) { ircOpCommandListeners.remove(h); }
    // What the server says of a channel's bans: it changed them (a MODE
    // line with b, whoever set it), or it ended its answer to a ban-list
    // request (368). The ban list itself is only what the answers listed.
    enum class BanListEvent {
        Changed,
        Ended
    };
    ListenerHandle addBanListListener(std::function<void(const QString&, BanListEvent)> cb, QObject* ctx = nullptr) { return banListListeners.add(std::move(cb), ctx); }
    void removeBanListListener(ListenerHandle h) { banListListeners.remove(h); }
    void notifyIRCOpCommandListeners(const QStringList& lines) { ircOpCommandListeners.fire(lines); }
    // [/public: queries]
    // [public: lifetime]  engine timers, reconnect, resume, disconnect
    static constexpr qint64 kLagPingIntervalMs = 20'000;
    static constexpr qint64 kLagPingFreshMs = 5000; // a tick skips a PING this recent
    static constexpr qint64 kHeartbeatIntervalMs = 15'000;
    static constexpr qint64 kHeartbeatTimeoutMs = 75'000;    // silence that counts as a dead server
    static constexpr qint64 kHeartbeatDeadSocketMs = 40'000; // unanswered PING with no line ever
    static constexpr qint64 kExpiryCheckIntervalMs = 10'000;
    static constexpr qint64 kAwayRefreshIntervalMs = 120'000;
    static constexpr qint64 kWhoisRefreshAgeMs = 120'000;
    static constexpr qint64 kWhoisSignonStaleMs = 300'000;
    static constexpr qint64 kWhoisRefreshSpacingMs = 500;
    static constexpr qint64 kAvatarFirstPollMs = 10'000;
    static constexpr qint64 kAvatarPollIntervalMs = 300'000;
    static constexpr qint64 kAvatarRequestTimeoutMs = 10'000;
    static constexpr qint64 kAvatarMaxAnswerBytes = 1024 * 1024; // a longer answer is dropped unread
    static constexpr int kMaxReconnectAttempts = 15;
    static constexpr qint64 kReconnectFirstDelayMs = 2000;
    static constexpr qint64 kReconnectMinDelayMs = 2000;
    static constexpr qint64 kReconnectMaxDelayMs = 30'000;
    static constexpr qint64 kRestoreIdentifyDelayMs = 2500;
    static constexpr qint64 kRestoreJoinFirstMs = 3200;
    static constexpr qint64 kRestoreJoinSpacingMs = 450;
    static constexpr qint64 kResumeCheckDelayMs = 2000;
    static constexpr qint64 kResumeIdleMs = 30'000;
    static constexpr qint64 kResumeProbeWaitMs = 5000;
    static constexpr qint64 kQuitFlushMs = 500; // time the QUIT gets to leave
    static inline const QString kAvatarCheckPath = QStringLiteral("/api/avatar-check.php");

    // Wait before the next reconnect attempt after `attempts` failed ones.
    static qint64 reconnectDelayMs(int attempts);
    // The application's state changes; only coming back to the foreground
    // (active after inactive, hidden or suspended) matters.
    void handleAppLifecycleState(Qt::ApplicationState state);
    // The user's disconnect: QUIT, no automatic reconnect until the next
    // connect. `done` runs once the socket is released.
    void disconnect(const QString& reason, Done done = nullptr);

    ListenerHandle addAvatarChangedListener(std::function<void(const QString&)> cb, QObject* ctx = nullptr) { return avatarChangedListeners.add(std::move(cb), ctx); }
    void removeAvatarChangedListener(ListenerHandle h) { avatarChangedListeners.remove(h); }

    // [/public: lifetime]

    // --- state (see the field notes in irc_service.cpp) -----------------

    TimeSource& time() const { return _time; }
    // The conversations and what is joined: read here, changes announced by
    // the store; only the engine writes them.
    const ConversationStore& conversations() const { return _store; }
    const IRCChannel* channel(const QString& key) const { return _store.find(key); }

private:
    // Engine internals the files of the engine share, by concern.
    // membership
    void _trackSessionChannel(const QString& name);
    void _untrackSessionChannel(const QString& name);
    // Without a key, the channel's known key is used (an automatic rejoin).
    void _doJoinChannel(const QString& normalizedName, std::optional<QString> key = std::nullopt);
    // Keeps _knownChannelKeys in step with what the server said of a
    // channel's key (a mode change naming k, or the whole mode set).
    void _learnChannelKey(const QString& normalizedName, const IRCChannel& channel);
    // A server refused our JOIN: forget the channel, tell the join-fail
    // listeners (channel key, text, numeric). Called by the refusal numerics.
    void _handleJoinRejected(const QString& channel, const QString& text, const QString& numeric);
    // A MODE change applied as applyChannelModeString does, to a
    // conversation of the store, announcing what changed.
    bool _applyModeStringToConversation(const QString& key, const QString& modes, const QStringList& arguments);
    // None for an absent or empty name, else the normalised channel name.
    std::optional<QString> _getChannelKey(const std::optional<QString>& name) const;
    // queries
    bool _supportsClientTags() const { return hasCap(QStringLiteral("message-tags")); }
    // A server name rather than a nick: three or more dot-separated parts,
    // or two ending in a well-known top-level domain.
    static bool _isHostLikeName(const QString& name);
    // Completes and forgets the running STATUS query of `nick` (any case).
    void _completeNickStatus(const QString& nick, std::optional<int> status);
    // outgoing
    // A network service (the nick, channel and host services, the vhost
    // robot, the operator relay) runs each private message as one command:
    // a text cut over two lines would run its head alone and its tail as a
    // second command. Whether `text` to `service` needs more than one line,
    // by the budget chat lines are cut to; such a command is refused whole.
    bool _serviceCommandTooLong(const QString& service, const QString& text) const;
    // intake
    // The lines the connection hands over in one turn of the event loop are
    // one batch: the store holds back what it gathers (bans) and each
    // conversation's user-list listeners are called once, when it ends, so
    // a long list costs its readers once per turn, not once per entry.
    // Lines handed to handleIncomingData outside a batch are announced at once.
    void _beginIntakeBatch();
    void _endIntakeBatch();
    // fan-outs
    void _notifyMessageListeners(const IRCMessage& message) { messageListeners.fire(message); }
    // Within an intake batch, once per conversation when the batch ends.
    void _notifyUserListListeners(const QString& conversation);
    void _notifyDebugLog(const QString& text) { debugLogListeners.fire(text); }
    void _notifyListListeners(const QList<ChannelListEntry>& entries) { listListeners.fire(entries); }
    void _notifyWhoListeners(const WhoAnswer& answer) { whoListeners.fire(answer); }
    void _notifyAvatarChangedListeners(const QString& nick) { avatarChangedListeners.fire(nick); }
    // tags
    // Changes received from `nick`; unknown conversations or ids change
    // nothing (an unknown reaction target goes to the unresolved-reaction
    // listeners).
    void _applyReactionFromServer(const QString& conversation, const QString& messageId, const QString& emoji, const QString& nick);
    void _removeReactionFromServer(const QString& conversation, const QString& messageId, const QString& emoji, const QString& nick);
    void _applyEditFromServer(const QString& key, const QString& sender, const QString& messageId, const QString& newText);
    void _applyPinFromServer(const QString& key, const QString& sender, const QString& messageId, bool pinned);
    // A received TAGMSG: sender, parameter words, client tags (values unescaped).
    void _handleTagMsg(const QString& sender, const QStringList& params, const QHash<QString, QString>& tags);
    // Stored pins of a conversation: read once per run (deferred), and
    // applied to the messages held; call the latter after storing a message.
    void _ensurePinnedFromHistory(const QString& key);
    int _applyPinnedFromHistory(const QString& key);
    static bool _multilineMessagesMatch(const QString& a, const QString& b);
    static QString _normalizeMultilineForCompare(const QString& text);
    void _failLatestPendingInChannel(const QString& key);
    // operator commands
    // Hands the collected output to the operator command listeners and ends
    // the running command; its timer is cancelled unless told otherwise.
    void _finishIRCOpCommand(bool cancelTimer = true);

    static TimeSource& defaultTimeSource();

    // connection
    void _openConnection(const QString& host, quint16 port, bool useTls, Done done);
    void _openAttempt(const QString& host, quint16 port, bool useTls, int attempt, Done done);
    void _connectStart(const QString& host, const QString& nick, quint16 port, bool useTls,
                       std::optional<QString> zncPassword);
    void _connectAfterOpen(std::optional<QString> zncPassword);
    void _connectRegister();
    void _connectFinish(std::optional<AsyncError> error);
    void _failover(const QString& host);
    void _subscribeLines();
    void _clearCapState();
    void _retireConnection();
    void _handleCapMessage(const QStringList& words, const QString& line);
    static QStringList _extractCapListFromLine(const QString& line);
    void _registrationFailed(const QString& reason);
    // `registrationFailure` is what a registration waiter is told (a
    // generic text naming `reason` when empty).
    void _onDisconnect(const QString& reason, const QString& registrationFailure = QString());

    // intake
    void _dispatch(const IrcLine& parsed);
    void _handlePong(const QString& lineWithoutTags);

    // registration numerics
    void _handleWelcome(const IrcLine& p);
    void _handleNickInUse(const IrcLine& p, bool erroneous);
    // The nick to register with after `refusals` refusals: the bouncer user,
    // else the asked nick numbered 1 to 10, then "10" and one more "_" per
    // refusal, cut to fit the server's NICKLEN.
    QString _registrationNickCandidate(int refusals) const;
    void _handleAway(const IrcLine& p, bool away);

    // outgoing
    IRCMessage _makeEcho(const QString& key, const QString& text, bool isAction, const std::optional<QString>& replyTo);
    void _appendEcho(const QString& key, IRCMessage echo);
    void _ensureConversation(const QString& key);
    bool _sendWirePrivmsg(const QString& target, const QString& text, const std::optional<QString>& replyTo);
    void _sendWireNotice(const QString& target, const QString& text);
    void _poll(qint64 deadline, std::function<bool()> done, std::function<void(bool)> result);
    bool _isOwnCopy(const IRCMessage& m, const QString& text, bool pending) const;
    void _awaitMessageEcho(const QString& key, const QString& text, std::function<void(bool)> result);
    void _removePendingMatchingMessage(const QString& key, const QString& text);

    // membership
    void _storeChannel(IRCChannel channel);
    void _handleISupport(const IrcLine& p);
    void _abortRegistration(const QString& message);

    // connection lifetime (reconnect rules come with the timers)
    bool _connectionIsTls() const;
    void _startConnectionTimers();
    void _cancelReconnectTimer();
    void _forceReconnect(const QString& reason);

    // [private: messages]
    void _handleBatchCommand(const IrcLine& p);
    void _flushChathistoryBatch();
    void _discardOpenBatch();
    // Stored pins shown on a fetched page.
    void _afterHistoryPage(const QString& key);
    void _handlePrivmsg(const IrcLine& p);
    void _handleNotice(const IrcLine& p);
    void _handleOwnEcho(const IrcLine& p, const QString& key, const QString& text, bool isAction);
    bool _senderIsRobot(const IrcLine& p) const;
    // Whether `nick` is on the ignore list; with an empty list (the usual
    // case) no lower-case copy of the nick is made for every message.
    bool _isIgnored(const QString& nick) const { return !_ignoredNicks.isEmpty() && _ignoredNicks.contains(nick.toLower()); }
    void _answerPlusP(const QString& sender);
    bool _belongsToOpenBatch(const IrcLine& p) const;
    static QString normalizeForEcho(const QString& text);
    // Where the message intake meets operator output and the history files.
    // A server notice (no nick!user@host, or the network's own account on
    // the robot host) while a capture runs is its output; a user's notice
    // never is.
    bool _collectOperatorNotice(const IrcLine& p, const QString& text, bool toChannel);
    void _saveToHistory(const IRCMessage& message);
    void _replaceInHistory(const QString& oldId, const IRCMessage& message);
    QHash<QString, qint64> _lastPlusPNoticeAt; // monotonic ms
    QHash<QString, qint64> _echoSentAt;        // local id of our own line -> monotonic ms it was sent
    ChatHistoryService* _history = nullptr;
    // [/private: messages]
    // [private: tags]
    friend class TstIrcServiceTags;
    bool _sendTagmsg(const QString& target, const QList<std::pair<QString, QString>>& tags);
    void _handleTagMsgLine(const IrcLine& line);
    // Applies the own toggle here and sends it; false when the link was up
    // and nothing could be written.
    bool _applyLocalToggle(const QString& key, qsizetype index, const QString& emoji);
    static bool _isWritableReaction(const QString& emoji);
    bool _pinMessage(const QString& key, const QString& messageId, bool broadcast, const QString& pinnedBy);
    bool _hasMessage(const QString& key, const QString& messageId) const;
    void _persistPinState(const IRCMessage& message);
    QString _wireTarget(const QString& target) const;
    // The conversation key a name stands for (it may not exist).
    QString _resolveReactionTarget(const QString& name) const;
    // A message held in memory, found by its server id: its conversation's
    // key, the conversation and its row there.
    struct HeldMessage {
        QString key;
        const IRCChannel* channel;
        qsizetype index;
        const IRCMessage& message() const { return channel->messages().at(index); }
    };
    // The message `messageId` of `conversation` (resolved as reactions are);
    // none for an empty id, a conversation not held or a message not in it.
    std::optional<HeldMessage> _findHeldMessage(const QString& conversation, const QString& messageId) const;
    // Index in `ch` of the stored message `message` is a copy of; -1 when none.
    static qsizetype _indexOfStoredCopy(const IRCChannel& ch, const IRCMessage& message);
    bool _editPendingMessage(const QString& key, qsizetype index, const QString& newText);
    void _confirmPendingLater(const QString& key, const QString& pendingId, const QString& text, bool onlyAutoConfirmable);
    bool _forceSendNewestPending(const QString& key);
    void _cancelDelayedSend(const QString& pendingId);
    static bool _shouldAutoConfirmPending(const QString& text);
    void _checkExpiredMessages();
    // `timerFor`: the expiry time the calling timer was armed for; when it is
    // still the message's, the time is up whatever the wall clock says.
    void _expireMessage(const QString& key, const QString& messageId, std::optional<qint64> timerFor = std::nullopt);
    std::shared_ptr<PinStore> _pinStore = std::make_shared<PinStore>();
    // [/private: tags]
    // [private: membership]
    void _handleJoin(const IrcLine& p);
    void _handlePart(const IrcLine& p);
    void _handleKick(const IrcLine& p);
    void _handleQuit(const IrcLine& p);
    void _handleNick(const IrcLine& p);
    void _handleNamesReply(const IrcLine& p);
    void _handleEndOfNames(const IrcLine& p);
    void _handleMode(const IrcLine& p);
    void _handleTopic(const IrcLine& p);
    void _handleTopicReply(const IrcLine& p);
    void _handleInvite(const IrcLine& p);
    // After kNewUserWhoisDelayMs, a WHOIS for each of `nicks` without a
    // fresh answer.
    void _whoisIfUnknownLater(const QStringList& nicks);
    void _addMembershipLine(const QString& key, const QString& nick, const QString& text, bool withId = true);
    // Appends to a conversation of the store; a message that pushes out the
    // oldest one also drops that one's pin. Returns whether it was appended.
    bool _appendToConversation(const QString& key, IRCMessage& message);
    std::optional<QString> _channelKeyIgnoringCase(const QString& normalized) const;
    // [/private: membership]
    // [private: queries]
    // WHOIS lines written about one nick and not yet answered.
    struct WhoisAsk {
        // Lines not yet ended (318).
        int outstanding = 0;
        // The answer as far as it came: from 311 on.
        std::optional<WhoisInfo> pending;
    };
    // The running ask about `nick` (any case); nullptr when none.
    WhoisAsk* _whoisAskFor(const QString& nick);
    void _mergePendingWhois(const QString& nick, const WhoisInfo::Changes& changes);
    void _announceWhois(const QString& nick, const WhoisInfo& info);
    void _handleWhoisUser(const IrcLine& p);
    void _handleWhoisField(const IrcLine& p);
    void _handleWhoisAway(const IrcLine& p);
    void _handleWhoisEnd(const IrcLine& p);
    void _handleListEntry(const IrcLine& p);
    void _handleWhoReply(const IrcLine& p);
    void _handleWhoEnd(const IrcLine& p);
    void _handleChannelModeIs(const IrcLine& p);
    void _handleBanListEntry(const IrcLine& p);
    void _handleIRCOpOutput(const IrcLine& p);
    void _handleNoSuchNick(const IrcLine& p);
    void _handleCannotSendToChannel(const IrcLine& p);
    void _handleJoinRefusal(const IrcLine& p);
    bool _startIRCOpCommand(const QString& word, const QString& line, std::optional<qint64> timeoutMs);
    // Sends an operator command as one private message to the operator
    // service; false when it was not written or would not fit one message.
    bool _relayIRCOpCommand(const QString& text);
    // Watches every received line for the running capture's own replies and
    // refusals, and for changes of our operator status.
    void _observeIRCOpLine(const IrcLine& p);
    // A typed secret (OPER, MKPASSWD, CONNECT) that whatever arrives in the
    // next kIRCOpBackstopMs shows masked.
    void _rememberIRCOpSecret(const QString& secret);
    QString _maskIRCOpSecret(const QString& text) const;
    void _scheduleWhoRefresh(const QString& channel);
    // A timer may not be destroyed inside its own callback: this keeps it
    // until the event loop comes back.
    void _releaseTimerLater(std::unique_ptr<Timer> timer);
    // [/private: queries]
    // [private: lifetime]
    bool _isLinkUp() const;
    void _stopConnectionTimers();
    void _startLagPingTimer();
    void _stopLagPingTimer();
    void _lagPingTick();
    void _sendProbePing();
    void _startHeartbeatWatchdog();
    void _stopHeartbeatWatchdog();
    void _heartbeatTick();
    void _startExpiredMessagesTimer();
    void _stopExpiredMessagesTimer();
    void _startAwayStatusUpdateTimer();
    void _stopAwayStatusUpdateTimer();
    void _updateAwayStatusForActiveUsers();
    void _startAvatarPollTimer();
    void _stopAvatarPollTimer();
    void _pollAvatars();
    void _notifyAvatarChangedForHash(const QString& hash);
    void _scheduleReconnect(const QString& reason);
    void _performReconnect(const QString& reason);
    void _restoreSessionAfterReconnect();
    void _revalidateConnectionAfterResume(const QString& cause);
    void _doRevalidateConnection(const QString& cause);
    void _probeConnectionThenReconnect(const QString& cause);
    std::optional<Qt::ApplicationState> _lastAppState;
    QString _pendingReconnectReason;            // reason handed to the armed reconnect attempt
    QString _pendingResumeCause;                // cause handed to the armed resume check
    std::optional<qint64> _probeActivityBefore; // last activity when the resume probe left
    QString _probeCause;
    // [/private: lifetime]
    // [private: pacing]
    friend class TstIrcServicePacing;
    friend class TstIrcServicePacingInspircd;
    // Follow-up queries the engine sends by itself (NAMES, TOPIC, WHO and
    // WHOIS after joins and for refreshes) share one paced queue; the
    // user's own commands never wait in it.
    PacedSender& _followUps();
    // Queues `line`; `stillNeeded` is asked again right before it leaves.
    void _sendFollowUp(const QString& line, PacedSender::StillNeeded stillNeeded = {});
    // NAMES and TOPIC for a joined channel, each left out once its answer
    // (366, or 332/331) arrived since our JOIN.
    void _sendNamesTopicFollowUps(const QString& channel);
    void _resetFollowUpAnswers(const QString& channel);
    void _noteFollowUpAnswer(const IrcLine& line);
    std::unique_ptr<PacedSender> _pacedSender;
    QSet<QString> _namesAnsweredSinceJoin;
    QSet<QString> _topicAnsweredSinceJoin;
    // [/private: pacing]

    // The dispatch table: each concern adds the commands it handles.
    using LineHandler = void (*)(IRCService&, const IrcLine&);
    // Command words are a few ASCII letters or digits: a plain FNV-1a hash
    // of them is much cheaper than the general seeded string hash, and the
    // table is built by us, not from what a server sends.
    struct CommandKey {
        QStringView word;
        template <typename S>
        CommandKey(const S& s)
            : word(s)
        {
        }
        friend bool operator==(CommandKey a, CommandKey b) { return a.word == b.word; }
        friend size_t qHash(CommandKey k, size_t = 0) noexcept
        {
            size_t h = 14695981039346656037ull;
            for (const QChar c : k.word)
                h = (h ^ c.unicode()) * 1099511628211ull;
            return h;
        }
    };
    using DispatchTable = QHash<CommandKey, LineHandler>;
    static void _addRegistrationHandlers(DispatchTable& table);
    static void _addMessageHandlers(DispatchTable& table);
    static void _addTagHandlers(DispatchTable& table);
    static void _addMembershipHandlers(DispatchTable& table);
    static void _addQueryHandlers(DispatchTable& table);

    TimeSource& _time;
    ConversationStore _store;
    std::vector<Done> _connectWaiters;
    int _erroneousNickCount = 0;
    QString _requestedHost; // host given to connect()
    QString _connectedHost; // host of the connection being opened or open
    std::vector<std::pair<QString, std::optional<QString>>> _joinsAwaitingRegistration;
    // The key of each channel we are in as the user set it or joined with
    // it, or as the server last showed it in the clear, by normalised name.
    // It outlives the connection (a rejoin after a reconnect or a KILL uses
    // it) and a server that shows keys hidden ("********") never replaces
    // it; it goes when the channel stops being a session channel.
    QHash<QString, QString> _knownChannelKeys;
    PrefixModel _prefixModel;
    std::optional<QString> _ownHost; // our host as peers see it, once the server told us
    // Host and credential of the bouncer session, for its reconnects. The
    // secret lives in memory only.
    std::optional<std::pair<QString, QString>> _bouncerCredential;

    // --- the engine's own state: read through the accessors above, written
    // only by the engine -----------------------------------------------------
    ListenerList<const IRCMessage&> messageListeners { ListenerFailure::Stops };
    ListenerList<const QString&, const QString&, const QString&, const QString&, bool> unresolvedReactionListeners { ListenerFailure::Stops };
    ListenerList<const QString&, const QString&> pendingRemovalListeners { ListenerFailure::Stops };
    ListenerList<const QString&> userListListeners { ListenerFailure::Stops };
    ListenerList<const QString&> topicListeners { ListenerFailure::Stops };
    ListenerList<> connectionListeners { ListenerFailure::Stops };
    ListenerList<> disconnectListeners { ListenerFailure::Stops };
    ListenerList<const WhoisInfo&> whoisListeners { ListenerFailure::Stops };
    ListenerList<const QString&> offlineNickListeners { ListenerFailure::Ignored };
    ListenerList<const QString&> nickChangeListeners { ListenerFailure::Ignored };
    ListenerList<const QString&, const QString&> kickListeners { ListenerFailure::Ignored };
    ListenerList<const QString&, const QString&, const QString&> joinFailListeners { ListenerFailure::Ignored };
    ListenerList<const QString&, const QString&> inviteListeners { ListenerFailure::Ignored };
    ListenerList<> ircOpIdentifiedListeners { ListenerFailure::Stops };
    ListenerList<qint64> lagListeners { ListenerFailure::Ignored };
    ListenerList<const QString&> debugLogListeners { ListenerFailure::Ignored };
    ReceivedLineSink* _receivedLineSink = nullptr;
    bool _intakeBatchOpen = false;
    // The clocks read once as the open batch began: its lines were all
    // received in the one turn that reads them, so they share a time.
    qint64 _intakeBatchNowMs = 0;
    qint64 _intakeBatchMonotonicMs = 0;
    // Conversations whose user-list listeners the open batch owes a call,
    // in the order they changed.
    QStringList _userListsOwed;
    QSet<QString> _userListsOwedSet;
    ListenerList<const QString&> helpChannelJoinListeners { ListenerFailure::Ignored };
    ListenerList<const QString&> werewolfChannelJoinListeners { ListenerFailure::Ignored };
    ListenerList<bool, const std::optional<QString>&> awayStatusListeners { ListenerFailure::Stops };
    ListenerList<const QString&, const QString&, bool> typingListeners { ListenerFailure::Stops };
    ListenerList<const QString&> avatarChangedListeners { ListenerFailure::Stops };
    ListenerList<const QString&> pokeListeners { ListenerFailure::Stops };
    ListenerList<const QString&> kissListeners { ListenerFailure::Stops };
    ListenerList<const QString&, const QString&> actionListeners { ListenerFailure::Stops };
    ListenerList<const QString&, const QList<IRCMessage>&> chathistoryListeners { ListenerFailure::Ignored };
    std::optional<QString> _chathistoryBatchRef;
    std::optional<QString> _chathistoryBatchTarget;
    QList<IRCMessage> _chathistoryBatchMessages;
    QSet<QString> _pinsLoadedConversations;
    // pendingId -> the timer that will write the held-back message.
    std::map<QString, std::unique_ptr<Timer>> _delayedSendTimers;
    // Lower-cased nick -> last WHOIS request or answer (its time is the
    // entry's write time, monotonic ms).
    AnswerCache<bool> _whoisFetchedAt { kMaxWhoisAnswers, kWhoisAnswerMaxAgeMs };
    // LIST entries since the last 321.
    QList<ChannelListEntry> _listBuffer;
    // WHO entries since the last 315.
    QList<WhoEntry> _whoBuffer;
    QStringList _ircOpOutputBuffer;
    std::unique_ptr<Timer> _ircopCommandTimer;
    std::unique_ptr<Timer> _ircopBackstopTimer;
    quint64 _ircopCaptureSerial = 0;
    QString _ircopSecret;
    qint64 _ircopSecretUntilMs = 0;
    QHash<QString, NickStatusCompleter> _nickStatusCompleters;   // lower-cased nick
    std::map<QString, std::unique_ptr<Timer>> _whoRefreshTimers; // channel -> pending WHO refresh
    ListenerList<const QList<ChannelListEntry>&> listListeners { ListenerFailure::Stops };
    ListenerList<const WhoAnswer&> whoListeners { ListenerFailure::Stops };
    ListenerList<const QStringList&> ircOpCommandListeners { ListenerFailure::Stops };
    ListenerList<const QString&, BanListEvent> banListListeners { ListenerFailure::Ignored };
    // Connection timers; created on first use, stopped (not destroyed) when
    // the connection ends so that a callback never outlives its timer.
    std::unique_ptr<Timer> _lagPingTimer;
    std::unique_ptr<Timer> _heartbeatTimer;
    std::unique_ptr<Timer> _expiryTimer;
    std::unique_ptr<Timer> _awayRefreshTimer;
    std::unique_ptr<Timer> _avatarPollTimer;
    std::unique_ptr<Timer> _reconnectTimer;
    std::unique_ptr<Timer> _resumeProbeTimer;
    std::unique_ptr<Timer> _resumeCheckTimer;
    QHash<QString, int> _avatarVersions;          // avatar hash -> last seen version
    QNetworkAccessManager* _avatarHttp = nullptr; // made at the first poll, a child of the engine
    IRCConnectionPtr _connection;
    bool _connectInFlight = false;
    std::optional<QString> _currentServer;
    std::optional<QString> _currentNick;
    std::optional<QString> _requestedNick;
    // Refusals of the nick during this registration (433/432).
    int _nickAttempts = 0;
    // The server's NICKLEN; no retry nick is longer.
    int _nickLength = kDefaultNickLength;
    // The server's channel prefixes (ISUPPORT CHANTYPES).
    QString _chanTypes = irc::kDefaultChanTypes.toString();
    // The nick change the user asked for and where, until the server
    // answers it.
    std::optional<QString> _nickChangeWanted;
    std::optional<QString> _nickChangeAskedIn;
    std::optional<QString> _zncUsername;
    std::optional<QString> _currentChannel;
    // Lower-cased nick -> the answer last told.
    AnswerCache<WhoisInfo> _whoisCache { kMaxWhoisAnswers, kWhoisAnswerMaxAgeMs };
    // Lower-cased nick -> the WHOIS asked about it, not yet answered.
    AnswerCache<WhoisAsk> _whoisAsks { kMaxWhoisAsks, kWhoisAnswerWaitMs };
    QHash<QString, qint64> _lastPrivateSendAt; // lower-cased nick -> monotonic ms of our last line to it
    QSet<QString> _ignoredNicks;
    std::optional<QString> _currentIRCOpCommand;
    bool _isIRCOp = false;
    std::optional<Completer> _registrationCompleter;
    bool _isConnected = false;
    bool _isRegistered = false;
    std::optional<qint64> _lastPingSent; // monotonic ms
    std::optional<QString> _lastPingToken;
    bool _hasAutoJoinedOrbelnet = false;
    QSet<QString> _userPartedChannels;
    std::optional<qint64> _lastServerActivityAt; // monotonic ms
    bool _capNegotiating = false;
    std::map<QString, std::optional<QString>> _offeredCaps;
    QSet<QString> _enabledCaps;
    std::unique_ptr<Timer> _capLsTimer;
    bool _capLsReceived = false;
    bool _chathistoryBatchOpen = false;
    std::optional<QString> _storedHost;
    std::optional<quint16> _storedPort;
    bool _storedUseTls = true;
    std::optional<QString> _sessionNickname;
    std::optional<QString> _sessionIdentifyPassword;
    bool _isReconnecting = false;
    bool _userDisconnected = false;
    int _reconnectAttempts = 0;
    std::optional<QString> _defaultAwayMessage;
    bool _ignoreAllPrivates = false;
    // Whether typing notices may go out now (the user's privacy choice);
    // none lets them.
    std::function<bool()> _typingNoticesAllowed;
    // Lower-cased targets that were last told "typing": their stop notice
    // still goes out after the user hides typing, so no peer is left
    // showing it.
    QSet<QString> _typingShownTo;
};
