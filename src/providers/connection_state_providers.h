#pragma once

// The screens' view of the running connection: the engine's conversations,
// the connected flag, unread counts, typing marks, lag and WHOIS answers.
// Memory only; every entry starts afresh on each run.

#include "app_export.h"
#include "models/irc_channel.h"
#include "models/whois_info.h"
#include "providers/provider_scope.h"
#include "services/irc/conversation_store.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <optional>

class IRCService;
class Timer;
class TimeSource;

// --- conversations --------------------------------------------------------------

// The screens' view of the engine's conversations: conversation key ->
// IRCChannel, in the engine's order. It holds no copies: state() is the
// engine's own conversation map, read-only, and a change of the store is
// passed on for the one conversation it touched. Messages are not a change
// of this entry (the message store follows them). The member and ban
// changes of one intake batch (a long names or ban list) are passed on when
// it ends: once per conversation they touched, and changed() once.
class APP_EXPORT ChannelsNotifier : public NotifierBase {
    Q_OBJECT
public:
    using Map = ConversationStore::Map;

    explicit ChannelsNotifier(IRCService& irc);

    const Map& state() const;

    // Tells the readers to read everything again (changed() alone).
    void updateChannels();

    IRCService* _irc = nullptr;

signals:
    // `key` was added, removed, or its members, topic, modes, bans or pins
    // changed.
    void channelChanged(const QString& key);

private:
    void _onChange(const ConversationChange& change);
    void _onBatchEnd();

    // Keys the open batch changed, in the order it changed them.
    QStringList _owed;
    QSet<QString> _owedSet;
};

// --- connection flag --------------------------------------------------------------

// The radio player as the connection status needs it: a lost connection
// stops it. The base does nothing until the radio installs its own.
class APP_EXPORT RadioControl {
public:
    virtual ~RadioControl() = default;
    // Prepares the audio session and the player once; not waited for.
    virtual void initialize() { }
    // Starts stopping the player; not waited for.
    virtual void stop() { }
    virtual void setPlaying(bool playing) { Q_UNUSED(playing); }
};

class APP_EXPORT ConnectionStatusNotifier : public Notifier<bool> {
    Q_OBJECT
public:
    ConnectionStatusNotifier(ProviderScope& scope, IRCService& irc);

    // The player a lost connection stops; none restores the do-nothing one.
    void setRadioControl(RadioControl* radio) { _radio = radio ? radio : &_noRadio; }

private:
    void _onConnected();
    void _onDisconnected();
    ProviderScope& _scope;
    RadioControl _noRadio;
    RadioControl* _radio = &_noRadio;
};

// --- unread counts --------------------------------------------------------------

// Lower-cased conversation name -> unread count.
class APP_EXPORT UnreadMessagesNotifier : public Notifier<QHash<QString, int>> {
    Q_OBJECT
public:
    UnreadMessagesNotifier() = default;
    void incrementUnread(const QString& conversation);
    // Nothing happens (and nobody is told) when the conversation has no count.
    void markAsRead(const QString& conversation);

signals:
    // The one conversation (lower-cased) a change touched; sent just before changed().
    void conversationChanged(const QString& conversation);
};

// --- typing marks -----------------------------------------------------------------

// Lower-cased conversation name -> the nick typing there, or none. A mark
// expires kTypingExpiryMs after its last event.
class APP_EXPORT TypingIndicatorNotifier : public Notifier<QHash<QString, std::optional<QString>>> {
    Q_OBJECT
public:
    static constexpr qint64 kTypingExpiryMs = 3000;

    explicit TypingIndicatorNotifier(TimeSource& time);
    ~TypingIndicatorNotifier() override;

    void setTyping(const QString& conversation, const std::optional<QString>& nick);

signals:
    // The one conversation (lower-cased) a change touched; sent just before changed().
    void conversationChanged(const QString& conversation);

private:
    // One timer per conversation, stopped and restarted rather than
    // replaced, so a callback never ends its own timer.
    std::map<QString, std::unique_ptr<Timer>> _timers;
    QHash<QString, QString> _expiringNick; // the nick each armed timer expires
    TimeSource& _time;
};

// --- lag ------------------------------------------------------------------------------

class APP_EXPORT LagNotifier : public Notifier<std::optional<qint64>> {
    Q_OBJECT
public:
    LagNotifier() = default;
    // 0 (the engine's "connection dropped") clears the value.
    void updateLag(qint64 ms);
};

// --- WHOIS answers -------------------------------------------------------------------

// Lower-cased nick -> the latest WHOIS answer of the process. It keeps no
// more than the engine does: once it holds a quarter more answers than the
// engine's bound, those the engine no longer holds (too old, or pushed out)
// are dropped.
class APP_EXPORT WhoisNotifier : public Notifier<QHash<QString, WhoisInfo>> {
    Q_OBJECT
public:
    explicit WhoisNotifier(IRCService* irc);

    // A cached answer lands at once and nothing is sent; otherwise asks
    // the server.
    void requestWhois(const QString& nick);
    void _onWhoisReceived(const WhoisInfo& info);

    IRCService* _irc = nullptr;
};

// --- tokens of the holders ---------------------------------------------------------

APP_EXPORT std::unique_ptr<ChannelsNotifier> createChannelsNotifier(ProviderScope& scope);
APP_EXPORT std::unique_ptr<ConnectionStatusNotifier> createConnectionStatusNotifier(ProviderScope& scope);
APP_EXPORT std::unique_ptr<WhoisNotifier> createWhoisNotifier(ProviderScope& scope);

APP_EXPORT inline const Provider<ChannelsNotifier> channelsProvider {
    "channelsProvider",
    createChannelsNotifier,
};
APP_EXPORT inline const Provider<ConnectionStatusNotifier> connectionStatusProvider {
    "connectionStatusProvider",
    createConnectionStatusNotifier,
};
APP_EXPORT inline const Provider<UnreadMessagesNotifier> unreadMessagesProvider {
    "unreadMessagesProvider",
    [](ProviderScope&) { return std::make_unique<UnreadMessagesNotifier>(); },
};
APP_EXPORT inline const Provider<TypingIndicatorNotifier> typingIndicatorProvider {
    "typingIndicatorProvider",
    [](ProviderScope& scope) { return std::make_unique<TypingIndicatorNotifier>(scope.time()); },
};
APP_EXPORT inline const Provider<LagNotifier> lagProvider {
    "lagProvider",
    [](ProviderScope&) { return std::make_unique<LagNotifier>(); },
};
APP_EXPORT inline const Provider<WhoisNotifier> whoisProvider {
    "whoisProvider",
    createWhoisNotifier,
};
