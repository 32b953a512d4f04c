#pragma once

#include "app_export.h"
#include "models/channel_ban.h"
#include "models/irc_channel.h"
#include "models/irc_message.h"
#include "utils/listener_list.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <functional>
#include <map>
#include <optional>

// One change of the engine's conversation state, with exactly what changed.
// Readers answer it by touching what it names (one row, one member) and read
// the new state through ConversationStore's const accessors.
struct ConversationChange {
    enum class Kind {
        ConversationAdded,   // key
        ConversationRemoved, // key (already gone when announced)
        MessageAppended,     // key, index of the new message (after `dropped` oldest left)
        MessageReplaced,     // key, index
        MessageRemoved,      // key, index the message had
        MessagesReset,       // key: the whole list was replaced or cleared
        MemberAdded,         // key, nick (stored spelling)
        MemberRemoved,       // key, nick (the spelling it had)
        MemberChanged,       // key, nick: host or membership prefixes changed
        MemberRenamed,       // key, nick (new spelling), oldNick
        MembersReset,        // key: every member may have changed (prefix model)
        TopicChanged,        // key
        ModesChanged,        // key: channel modes, key or limit
        BansChanged,         // key, index..lastIndex: the bans added or replaced in place (-1: the list was emptied)
        PinsChanged,         // key: the conversation's pinned ids
    };
    Kind kind;
    QString key;
    qsizetype index = -1;
    // MessageAppended: how many of the oldest messages left to keep the cap
    // (they left before the new one was appended, so rows 0..dropped-1 of
    // the old list are gone).
    qsizetype dropped = 0;
    QString nick;
    QString oldNick;
    // BansChanged: the last ban of the range that begins at `index`.
    qsizetype lastIndex = -1;
};

class IRCService;

// The engine's conversations (channels and private conversations, keyed by
// their conversation key) and the sets that say which channels are joined,
// being joined or kept for the session, with the pins known per
// conversation.
//
// Everyone reads through the const accessors and learns of changes from the
// change listeners; only the engine writes (its writers are private to it).
// Every writer announces exactly what it changed, and a write that changes
// nothing announces nothing, so one incoming line costs its readers O(1).
class APP_EXPORT ConversationStore {
public:
    using Map = std::map<QString, IRCChannel>;
    // Messages that left a conversation: at the cap one per append, so it
    // is held without a heap block.
    using Messages = QVarLengthArray<IRCMessage, 1>;

    ConversationStore() = default;
    ConversationStore(const ConversationStore&) = delete;
    ConversationStore& operator=(const ConversationStore&) = delete;

    // --- reading ----------------------------------------------------------------
    const Map& conversations() const { return _conversations; }
    const IRCChannel* find(const QString& key) const;
    bool contains(const QString& key) const { return _conversations.count(key) != 0; }
    qsizetype size() const { return qsizetype(_conversations.size()); }
    // The keys in the order their conversations were opened, oldest first.
    // The map itself is sorted by key; "the next conversation" after one
    // closes is chosen in this order.
    QStringList keysInOpenOrder() const;

    // Normalised names of the channels the server confirmed we are in.
    const QSet<QString>& joinedChannels() const { return _joined; }
    bool isJoined(const QString& name) const { return _joined.contains(name); }
    // Normalised names of channels whose JOIN is on its way.
    const QSet<QString>& pendingJoins() const { return _pendingJoins; }
    bool isPendingJoin(const QString& name) const { return _pendingJoins.contains(name); }
    // Channels to restore after a reconnect, in the order they were joined.
    const QStringList& sessionChannels() const { return _sessionChannels; }

    // Pins known per conversation (stored and received), and the pinned
    // message records by id.
    const QHash<QString, QSet<QString>>& pinnedIdsByConversation() const { return _pinnedIds; }
    const QHash<QString, IRCMessage>& pinnedMessagesById() const { return _pinnedById; }
    bool isPinnedId(const QString& key, const QString& id) const;

    // How many of the conversation's held messages answer the message `id`
    // (their replyToMessageId equals it); 0 for an unknown conversation.
    // O(1): the counts are kept as messages come and go, so reply previews
    // and thread badges can ask once per row.
    int replyCount(const QString& key, const QString& id) const;

    // --- changes ------------------------------------------------------------------
    // Failures of a reader are its own: the next reader still runs.
    // Subscribing changes no state, so readers subscribe through a const
    // reference.
    ListenerHandle addChangeListener(std::function<void(const ConversationChange&)> cb, QObject* ctx = nullptr) const
    {
        return _changes.add(std::move(cb), ctx);
    }
    void removeChangeListener(ListenerHandle h) const { _changes.remove(h); }

    // A batch holds the changes of many lines taken in together (the
    // engine opens one for the lines it takes in one turn of the event
    // loop). The bans a batch adds or replaces are announced once, as one
    // range per conversation, as it ends (inBatch() still true); every
    // other change is announced as it happens. A reader whose work per
    // change is more than a lookup can note what changed while inBatch()
    // and do it once, when the batch-end listeners are called.
    bool inBatch() const { return _batchOpen; }
    ListenerHandle addBatchEndListener(std::function<void()> cb, QObject* ctx = nullptr) const
    {
        return _batchEnds.add(std::move(cb), ctx);
    }
    void removeBatchEndListener(ListenerHandle h) const { _batchEnds.remove(h); }

private:
    friend class IRCService;

    IRCChannel* _find(const QString& key);
    void _announce(ConversationChange::Kind kind, const QString& key, qsizetype index = -1,
                   const QString& nick = QString(), const QString& oldNick = QString(), qsizetype dropped = 0,
                   qsizetype lastIndex = -1);

    // Opening an open batch or ending none does nothing. endBatch announces
    // what the batch held back, then tells the batch-end listeners.
    void beginBatch() { _batchOpen = true; }
    void endBatch();

    // Conversations.
    // Adds (or replaces) the conversation under `key`; announces it added.
    IRCChannel& put(const QString& key, IRCChannel channel);
    bool remove(const QString& key);
    void clear();

    // Messages. appendMessage returns whether the message was appended (a
    // repeated id is not); `dropped` gets the oldest messages that left to
    // keep the cap, when asked.
    bool appendMessage(const QString& key, const IRCMessage& message, Messages* dropped = nullptr);
    bool replaceMessage(const QString& key, qsizetype index, const IRCMessage& message);
    bool removeMessageAt(const QString& key, qsizetype index);
    void setMessages(const QString& key, const QList<IRCMessage>& messages);

    // Members. addUser announces a member added, or changed when his host or
    // prefixes changed, or nothing; it returns the stored spelling (empty
    // when the conversation is unknown).
    QString addUser(const QString& key, const QString& nick, const std::optional<QString>& host = std::nullopt,
                    const std::optional<QString>& mode = std::nullopt);
    bool removeUser(const QString& key, const QString& nick);
    bool renameUser(const QString& key, const QString& oldNick, const QString& newNick);
    bool addUserPrefix(const QString& key, const QString& nick, QChar prefix);
    bool removeUserPrefix(const QString& key, const QString& nick, QChar prefix);
    void setPrefixModel(const QString& key, const PrefixModel& model);

    // Topic, modes, bans, pinned ids of a conversation.
    bool setTopic(const QString& key, const std::optional<QString>& topic);
    bool setKey(const QString& key, const std::optional<QString>& channelKey);
    bool setLimit(const QString& key, const std::optional<int>& limit);
    bool addChannelMode(const QString& key, const QString& letter);
    bool removeChannelMode(const QString& key, const QString& letter);
    bool clearChannelModes(const QString& key);
    void addBan(const QString& key, const ChannelBan& ban);
    void clearBans(const QString& key);
    bool addPinnedMessageId(const QString& key, const QString& id);
    bool removePinnedMessageId(const QString& key, const QString& id);

    // Forgets pins of messages that left a conversation's live list.
    void prunePins(const QString& key, const Messages& gone);

    // The reply counts of one conversation follow its messages.
    void _countReply(const QString& key, const IRCMessage& message, int delta);
    void _recountReplies(const QString& key);

    Map _conversations;
    // Opening order beside the map: a sequence number per key, and the keys
    // by sequence. Kept by put/remove/clear only, never by message traffic.
    QHash<QString, quint64> _openSequence;
    std::map<quint64, QString> _openOrder;
    quint64 _nextOpenSequence = 0;
    QSet<QString> _joined;
    QSet<QString> _pendingJoins;
    QStringList _sessionChannels;
    QHash<QString, QSet<QString>> _pinnedIds;
    QHash<QString, IRCMessage> _pinnedById;
    // Conversation key -> answered message id -> number of held replies.
    QHash<QString, QHash<QString, int>> _replyCounts;
    mutable ListenerList<const ConversationChange&> _changes { ListenerFailure::Ignored };
    mutable ListenerList<> _batchEnds { ListenerFailure::Ignored };
    bool _batchOpen = false;
    // The open batch's unannounced bans: conversation key -> the range of
    // indexes they took.
    QHash<QString, std::pair<qsizetype, qsizetype>> _heldBans;
};
