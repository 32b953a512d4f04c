#pragma once

#include "app_export.h"
#include "models/irc_channel.h"
#include "models/irc_message.h"
#include "models/whois_info.h"
#include "services/irc/irc_connection_factory.h"
#include "utils/async.h"
#include "utils/listener_list.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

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
    static constexpr quint16 kTlsPort = 6697;
    static constexpr quint16 kPlainPort = 6667;
    static constexpr quint16 kBouncerPort = 2002;
    static constexpr int kMaxIdentBytes = 10;
    static constexpr int kMaxHostBytes = 63;

    // The 23 capabilities asked for, in this order.
    static const QStringList& capabilityWishList();
    static inline const QString kMainChannel = QStringLiteral("#orbelnet");

    explicit IRCService(TimeSource& time, QObject* parent = nullptr);
    IRCService() : IRCService(defaultTimeSource()) { }
    ~IRCService() override;

    // --- connect and registration ------------------------------------
    // Opens a connection (two socket attempts, then failover), sends CAP LS
    // 302, the optional bouncer PASS, NICK and USER. `done` gets the error of
    // the last server tried, or nothing.
    void connect(const QString& host, const QString& nick, quint16 port, bool useTls,
                 std::optional<QString> zncPassword, Done done);
    // Completes when 001 has arrived on the current connection.
    void waitForRegistration(Done done, qint64 timeoutMs = kDefaultRegistrationTimeoutMs);
    void identifyNick(const QString& password);

    // --- joining -----------------------------------------------------
    void joinChannel(const QString& name, std::optional<QString> key = std::nullopt);
    void configureSessionRecovery(const QStringList& names, std::optional<QString> password);
    static QString _normalizeChannelName(const QString& name);
    static QStringList _normalizeRestorableChannels(const QStringList& names);
    bool _channelJoinConfirmed(const QString& normalizedName) const;
    bool _isListedInChannelUsers(const QString& normalizedName) const;
    void _trackSessionChannel(const QString& name);
    void _untrackSessionChannel(const QString& name);
    void _doJoinChannel(const QString& normalizedName, std::optional<QString> key = std::nullopt);

    // --- outgoing ----------------------------------------------------
    static constexpr qint64 kSendWaitMs = 10'000;
    static constexpr qint64 kSendPollMs = 150;
    bool sendMessage(const QString& channel, const QString& text, std::optional<QString> replyToMessageId = std::nullopt);
    bool sendPrivateMessage(const QString& nick, const QString& text, std::optional<QString> replyToMessageId = std::nullopt);
    // False, with no echo, when nothing could be written.
    bool sendPrivateNotice(const QString& nick, const QString& text);
    void sendMe(const QString& target, const QString& text);
    void sendPrivateAction(const QString& nick, const QString& text);
    void sendActionToUser(const QString& target, const QString& action, const QString& nick);
    void sendAme(const QString& text);
    void sendNotice(const QString& target, const QString& text);
    void sendRaw(const QString& line);
    void waitForSendReady(std::function<void(bool)> result);
    void ensureJoinedChannel(const QString& channel, std::function<void(bool)> result);
    void sendMessageAwaitingEcho(const QString& channel, const QString& text, std::function<void(bool)> result);
    void sendPrivateMessageAwaitingEcho(const QString& nick, const QString& text, std::function<void(bool)> result);

    // --- queries ------------------------------------------------------
    bool hasCap(const QString& name) const { return enabledCaps.contains(name); }
    bool _supportsClientTags() const { return hasCap(QStringLiteral("message-tags")); }
    bool _hasActiveConnection() const;
    // Socket open, 001 received, no reconnect running.
    bool _isReadyToSend() const;
    bool isRegistered() const { return _isRegistered; }
    bool isOwnNick(const QString& nick) const;
    // Robots by nick alone, and by nick then the sender's host.
    static bool isBotNick(const QString& nick);
    static bool _isBotByHostOrNick(const QString& nick, const std::optional<QString>& host);
    // Bytes our ":nick!user@host " prefix takes when the server relays a
    // line of ours; chat lines are cut so the relayed line stays whole.
    int _relayPrefixReserve() const;

    // --- send primitive -------------------------------------------------
    // Every outgoing line passes here. A line still holding CR, LF or NUL
    // after one trailing CRLF is removed is refused (nothing written, no
    // reconnect).
    void _sendCommand(const QString& line);
    bool _trySendCommand(const QString& line);
    static bool isSafeCommandLine(QStringView line);

    // --- intake -------------------------------------------------------
    void _handleData(const QString& text);
    void _parseIRCMessage(const QString& line);
    void addSystemMessage(const QString& target, const QString& text);

    // --- fan-outs -------------------------------------------------------
    void _notifyMessageListeners(const IRCMessage& message) { messageListeners.fire(message); }
    void _notifyUserListListeners(const QString& conversation) { userListListeners.fire(conversation); }
    void _notifyDebugLog(const QString& text) { debugLogListeners.fire(text); }
    void _notifyLagListeners(qint64 ms) { lagListeners.fire(ms); }

    // --- listener lists -------------------------------------------------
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
    ListenerList<const QString&> helpChannelJoinListeners { ListenerFailure::Ignored };
    ListenerList<const QString&> werewolfChannelJoinListeners { ListenerFailure::Ignored };
    ListenerList<bool, const std::optional<QString>&> awayStatusListeners { ListenerFailure::Stops };
    ListenerList<const QString&, const QString&, bool> typingListeners { ListenerFailure::Stops };
    ListenerList<const QString&> avatarChangedListeners { ListenerFailure::Stops };
    ListenerList<const QString&> pokeListeners { ListenerFailure::Stops };
    ListenerList<const QString&> kissListeners { ListenerFailure::Stops };
    ListenerList<const QString&, const QString&> actionListeners { ListenerFailure::Stops };
    ListenerList<const QString&, const QList<IRCMessage>&> chathistoryListeners { ListenerFailure::Ignored };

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
    ListenerHandle addAwayStatusListener(std::function<void(bool, const std::optional<QString>&)> cb, QObject* ctx = nullptr) { return awayStatusListeners.add(std::move(cb), ctx); }
    ListenerHandle addTypingListener(std::function<void(const QString&, const QString&, bool)> cb, QObject* ctx = nullptr) { return typingListeners.add(std::move(cb), ctx); }

    // --- state (see the field notes in irc_service.cpp) -----------------
    IRCConnectionPtr connection;
    bool connectInFlight = false;
    std::optional<QString> currentServer;
    std::optional<QString> currentNick;
    std::optional<QString> requestedNick;
    int _nickAttempts = 0;
    std::optional<QString> zncUsername;
    std::optional<QString> currentChannel;
    std::map<QString, IRCChannel> channels;
    QHash<QString, WhoisInfo> whoisCache;
    QHash<QString, WhoisInfo> pendingWhois;
    QHash<QString, qint64> lastPrivateSendAt;
    QSet<QString> ignoredNicks;
    std::optional<QString> _currentIRCOpCommand;
    bool _isIRCOp = false;
    std::optional<Completer> registrationCompleter;
    bool isConnected = false;
    bool _isRegistered = false;
    std::optional<qint64> _lastPingSent;
    std::optional<QString> _lastPingToken;
    bool _hasAutoJoinedOrbelnet = false;
    QSet<QString> userPartedChannels;
    std::optional<qint64> _lastServerActivityAt;
    bool capNegotiating = false;
    std::map<QString, std::optional<QString>> offeredCaps;
    QSet<QString> enabledCaps;
    std::unique_ptr<Timer> capLsTimer;
    bool capLsReceived = false;
    bool chathistoryBatchOpen = false;
    std::optional<QString> storedHost;
    std::optional<quint16> storedPort;
    bool storedUseTls = true;
    std::optional<QString> _sessionNickname;
    std::optional<QString> sessionIdentifyPassword;
    QStringList sessionChannels;
    QSet<QString> joinedChannels;
    QSet<QString> pendingJoins;
    bool isReconnecting = false;
    bool userDisconnected = false;
    int reconnectAttempts = 0;
    std::optional<QString> defaultAwayMessage;
    bool ignoreAllPrivates = false;

    TimeSource& time() const { return _time; }
    IRCChannel* channel(const QString& key);
    const IRCChannel* channel(const QString& key) const;

private:
    static TimeSource& defaultTimeSource();

    // connection
    void _openConnection(const QString& host, quint16 port, bool useTls, Done done);
    void _openAttempt(const QString& host, quint16 port, bool useTls, int attempt, Done done);
    void _connectStart(const QString& host, const QString& nick, quint16 port, bool useTls,
                       std::optional<QString> zncPassword);
    void _connectAfterOpen(std::optional<QString> zncPassword);
    void _connectRegister();
    void _connectFinish(std::optional<AsyncError> error);
    void _failover(const QString& host, std::optional<QString> zncPassword);
    void _subscribeLines();
    void _clearCapState();
    void _retireConnection();
    void _handleCapMessage(const QStringList& words, const QString& line);
    static QStringList _extractCapListFromLine(const QString& line);
    void _registrationFailed(const QString& reason);
    void _onDisconnect(const QString& reason);

    // intake
    void _dispatch(const IrcLine& parsed);
    void _handlePong(const QString& lineWithoutTags);

    // registration numerics
    void _handleWelcome(const IrcLine& p);
    void _handleNickInUse(const IrcLine& p, bool erroneous);
    void _handleAway(const IrcLine& p, bool away);

    // outgoing
    IRCMessage _makeEcho(const QString& key, const QString& text, bool isAction, const std::optional<QString>& replyTo);
    void _appendEcho(const QString& key, const IRCMessage& echo);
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

    TimeSource& _time;
    std::vector<Done> _connectWaiters;
    int _erroneousNickCount = 0;
    QString _requestedHost;  // host given to connect()
    QString _connectedHost;  // host of the connection being opened or open
    std::vector<std::pair<QString, std::optional<QString>>> _joinsAwaitingRegistration;
    PrefixModel _prefixModel;
    std::optional<QString> _ownHost; // our host as peers see it, once the server told us
};
