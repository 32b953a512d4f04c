#pragma once

#include "app_export.h"
#include "models/irc_message.h"
#include "providers/provider_scope.h"
#include "utils/frame_budget.h"
#include "utils/listener_list.h"
#include "utils/quick_hash.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVarLengthArray>

#include <memory>
#include <optional>
#include <set>

class IRCService;
class Timer;

// The history switch: whether the message store keeps a stored copy of
// itself in the preferences. True until the stored value has been read.
class APP_EXPORT HistoryEnabledNotifier : public Notifier<bool> {
    Q_OBJECT
public:
    static inline const QString kPreferenceKey = QStringLiteral("chat_history_enabled");

    explicit HistoryEnabledNotifier(ProviderScope& scope);

    void setEnabled(bool enabled);

private:
    ProviderScope& _scope;
};

// Lower-cased names of the conversations whose older history is being
// fetched (the chat screen shows a loading bar while its conversation is in).
class APP_EXPORT HistoryLoadingNotifier : public Notifier<QSet<QString>> {
    Q_OBJECT
public:
    HistoryLoadingNotifier() = default;

    QSet<QString> mark(const QString& name);
    void unmark(const QString& name);
    void clear();
};

// Every message received or sent since start, all conversations together,
// in arrival order; restored from the preferences when the history switch
// is on, and saved back one second after the last change, at most five
// seconds after the first unsaved one (so steady traffic cannot put the save
// off for ever), and when the store ends with the application.
//
// The list is held behind an implicitly shared QList and changed in place:
// one incoming line costs O(1) amortised (positions of ids, pending ids and
// pending copies are indexed). Readers that keep a copy keep a valid
// snapshot; row-precise signals tell list models what changed.
// The radio's live-DJ detector as the message store needs it: every newly
// stored line is shown to it. The base does nothing until the radio
// installs its own.
class APP_EXPORT LiveDjDetector {
public:
    virtual ~LiveDjDetector() = default;
    virtual void processQuillonMessage(const IRCMessage& message) { Q_UNUSED(message); }
};

class APP_EXPORT MessagesNotifier : public Notifier<QList<IRCMessage>> {
    Q_OBJECT
public:
    // The detector new lines go to; none restores the do-nothing one.
    void setDjDetector(LiveDjDetector* detector) { _djDetector = detector ? detector : &_noDjDetector; }

    static constexpr qsizetype kMaxMessages = 2000;
    static constexpr qsizetype kMessagesAfterTrim = 1500;
    static constexpr qsizetype kStoredPerConversation = 100;
    static constexpr qint64 kSaveDebounceMs = 1000;
    static constexpr qint64 kSaveMaxDelayMs = 5000; // after the first unsaved change
    static constexpr qint64 kEchoWindowMs = 5000;
    static constexpr qint64 kHistoryGuardMs = 12'000;
    static inline const QString kPreferenceKey = QStringLiteral("all_messages_history");
    static inline const QString kChathistoryCap = QStringLiteral("draft/chathistory");
    // Waiting new lines go into the list this many at a time, each group
    // one change for the list's readers.
    static constexpr qsizetype kIntakeRun = 256;

    explicit MessagesNotifier(ProviderScope& scope);
    ~MessagesNotifier() override;

    // Reads the stored list (asynchronously) and installs it. The first
    // load after start keeps what arrived meanwhile; later loads replace.
    void loadHistory();
    void resetHistoryState();

    // Installs the list and re-arms the delayed save.
    void _updateStateAndSave(QList<IRCMessage> messages);
    void _saveHistory();

    // Keeps only channel messages (a conversation beginning with one of the
    // server's channel prefixes) and saves the stored copy at once. The
    // history files are the caller's: ChatHistoryService::deletePrivateMessages.
    void clearPrivateMessages();
    // The connected server's channel prefixes (the default ones without an
    // engine).
    QString chanTypes() const;
    // Drops every message of the nick service ("nick", "NickServ", any
    // letter case, as conversation or sender), deletes its conversations
    // from the history files of the engine's current server and saves the
    // stored copy at once. Failures of the files are swallowed.
    void clearNickServHistory();
    // The nick service's names, compared ignoring case.
    static bool isNickServName(const QString& name);

    // Server history of one conversation, page by page.
    void loadOlderHistory(const QString& conversation);
    void ensureInitialHistory(const QString& channel);

    // Drops every message of `channel` (any letter case) from the store,
    // deletes the channel's stored conversation from the history files of
    // the engine's current server and saves the stored copy at once. The
    // store's change stands whatever happens to the files; the text of a
    // failure (also written to the console) is returned, none when all went
    // through.
    std::optional<QString> clearChannelHistory(const QString& channel);
    // Drops every message of the private conversation with `nick` (any
    // letter case; never a channel's) from the store, deletes that
    // conversation from the history files of every server they hold (with
    // or without a connection) and saves the stored copy at once. The
    // store's change stands whatever happens to the files; the text of a
    // failure (a file that stayed) is returned, none when all went through.
    std::optional<QString> clearPrivateHistory(const QString& nick);

    // Engine callbacks. A received line is taken at once while the frame
    // budget has time; otherwise it waits, in order, for the next period
    // (see FrameBudget). Everything else that touches the list takes the
    // waiting lines first.
    void _onMessage(const IRCMessage& message);
    // Received lines not taken yet.
    qsizetype waitingLines() const { return _intake.size(); }
    // Takes waiting lines: as many as the budget lets, or all of them.
    void takeWaiting(bool all = false);
    void _onPendingRemoved(const QString& conversation, const QString& pendingId);
    void _onChathistory(const QString& target, const QList<IRCMessage>& messages);
    // A message left the engine's conversation `key`: a temporary message
    // whose time is up leaves this store with it.
    void _onMessageRemoved(const QString& key);

    // The de-duplication key of a stored message.
    static QString messageKey(const IRCMessage& message);
    // Decodes a stored list; std::nullopt when it is not a JSON array of
    // messages. Later duplicates (same key) are dropped.
    static std::optional<QList<IRCMessage>> decodeStoredList(const QString& text);
    // The stored form: grouped by conversation, each group by time, newest
    // kStoredPerConversation of each.
    static QByteArray encodeStoredList(const QList<IRCMessage>& messages);

    const QSet<QString>& initialHistoryRequested() const { return _initialHistoryRequested; }
    const QSet<QString>& historyInFlight() const { return _historyInFlight; }
    const QSet<QString>& historyExhausted() const { return _historyExhausted; }

signals:
    // Row-precise change notes for list models; each "about" is followed by
    // its "done" before changed() is emitted.
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted();
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved();
    void rowChanged(int row);
    void aboutToReset();
    void resetDone();

private:
    LiveDjDetector _noDjDetector;
    LiveDjDetector* _djDetector = &_noDjDetector;

    void _applyLoaded(QList<IRCMessage> loaded, bool merge);
    void _replaceAt(qsizetype row, const IRCMessage& message);
    void _append(const IRCMessage& message);
    void _trimToCap();
    // Drops the stored messages `drop` accepts, in one reset of the list
    // (none when nothing matches).
    template <typename Drop>
    void _removeWhere(Drop drop);
    void _take(const IRCMessage& message);
    // The waiting lines from `first` that are plain new lines (nothing held
    // is replaced by them), at most kIntakeRun: how many.
    qsizetype _newRun(qsizetype first) const;
    // Appends that many waiting lines from `first` as one change.
    void _appendRun(qsizetype first, qsizetype count);
    // Puts `older` (not empty) before every held message as one change.
    void _prepend(QList<IRCMessage> older);
    void _armSave();
    void _onHistorySwitch();

    // Position index. Positions are absolute (row + _base) so that trimming
    // the front or prepending a page does not renumber anything.
    void _indexAdd(const IRCMessage& m, qint64 pos, bool front);
    void _indexRemove(const IRCMessage& m, qint64 pos);
    void _rebuildIndex();

public:
    // Positions holding one id, ascending: almost always one, kept inline so
    // an index entry costs no allocation of its own.
    using Rows = QVarLengthArray<qint64, 1>;
    // An index key: a message id as its UTF-8 bytes, hashed with quickHash
    // (Qt's string hash costs more per incoming line than the rest of the
    // store's work). A message keeps its id as UTF-8, so an incoming line is
    // indexed, looked up and dropped from the index on those bytes, never
    // decoded. A key stored in an index owns a copy of its bytes; a key made
    // with view() only looks at the caller's bytes for one lookup.
    struct IdKey {
        // Owning: for an id held as text (a pending id, a caller's id).
        IdKey(const QString& id)
            : IdKey(id.toUtf8())
        {
        }
        // Owning: a copy of the bytes, for a key stored in an index. The
        // hash of the key it copies comes along.
        static IdKey copyOf(const IdKey& key)
        {
            IdKey copy(QByteArray(key.bytes().data(), key.bytes().size()), key._key.hash);
            return copy;
        }
        // Not owning: the caller's bytes must outlive the lookup.
        static IdKey view(QByteArrayView bytes) { return IdKey(bytes); }

        IdKey(const IdKey& other)
            : _owned(other._owned)
            , _owns(other._owns)
            , _key(other._key)
        {
            if (_owns)
                _key.bytes = _owned;
        }
        IdKey& operator=(const IdKey& other)
        {
            _owned = other._owned;
            _owns = other._owns;
            _key = other._key;
            if (_owns)
                _key.bytes = _owned;
            return *this;
        }
        QByteArrayView bytes() const { return _key.bytes; }
        friend bool operator==(const IdKey& a, const IdKey& b) noexcept { return a._key == b._key; }
        friend size_t qHash(const IdKey& k, size_t seed) noexcept { return k._key.hashFor(seed); }

    private:
        explicit IdKey(QByteArray owned)
            : _owned(std::move(owned))
            , _owns(true)
            , _key(_owned)
        {
        }
        IdKey(QByteArray owned, size_t hash)
            : _owned(std::move(owned))
            , _owns(true)
        {
            _key.bytes = _owned;
            _key.hash = hash;
        }
        explicit IdKey(QByteArrayView bytes)
            : _key(bytes)
        {
        }
        QByteArray _owned;
        bool _owns = false;
        // A view of _owned when owning; the hash, worked out once.
        HashedBytes _key;
    };
    using IdIndex = QHash<IdKey, Rows>;

private:
    std::optional<qsizetype> _firstRow(const IdIndex& index, const IdKey& key) const;
    std::optional<qsizetype> _findEchoTarget(const IRCMessage& incoming) const;

    ProviderScope& _scope;
    IRCService* _irc = nullptr;
    std::unique_ptr<Timer> _saveTimer;
    std::optional<qint64> _unsavedSince; // monotonic ms of the first unsaved change
    qint64 _lastChangeAt = 0;            // monotonic ms of the last unsaved change
    QSet<QString> _initialHistoryRequested;
    QSet<QString> _historyInFlight;
    QSet<QString> _historyExhausted;

    HistoryEnabledNotifier* _enabled = nullptr;
    HistoryLoadingNotifier* _loading = nullptr;
    std::optional<bool> _lastSwitch;
    bool _firstLoadDone = false;
    int _loadGeneration = 0;
    ListenerHandle _messageHandle = 0;
    ListenerHandle _pendingHandle = 0;
    ListenerHandle _historyHandle = 0;
    ListenerHandle _storeHandle = 0;
    // Ids of the stored messages that have an expiry time.
    QSet<QString> _expiringIds;

    // Which older-history request a running guard belongs to, so that the
    // guard of an answered request cannot end a later one.
    QHash<QString, quint64> _guardTokens;
    quint64 _nextGuardToken = 0;

    qint64 _base = 0;
    IdIndex _byId;
    IdIndex _byPendingId;
    std::set<qint64> _pendingRows;
    FrameBudget* _budget = nullptr;
    QList<IRCMessage> _intake;
    bool _taking = false;
};

// The share of each frame that the work on received lines may take (see
// FrameBudget); unlimited until a window drawing a conversation limits it.
APP_EXPORT inline const Provider<FrameBudget> frameBudgetProvider {
    "frameBudgetProvider",
    [](ProviderScope&) { return std::make_unique<FrameBudget>(); },
};

APP_EXPORT inline const Provider<HistoryEnabledNotifier> historyEnabledProvider {
    "historyEnabledProvider",
    [](ProviderScope& scope) { return std::make_unique<HistoryEnabledNotifier>(scope); },
};

APP_EXPORT inline const Provider<HistoryLoadingNotifier> historyLoadingProvider {
    "historyLoadingProvider",
    [](ProviderScope&) { return std::make_unique<HistoryLoadingNotifier>(); },
};

APP_EXPORT inline const Provider<MessagesNotifier> messagesProvider {
    "messagesProvider",
    [](ProviderScope& scope) { return std::make_unique<MessagesNotifier>(scope); },
};
