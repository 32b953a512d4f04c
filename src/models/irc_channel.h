#pragma once

#include "app_export.h"
#include "models/channel_ban.h"
#include "models/custom_robot.h"
#include "models/irc_message.h"
#include "models/prefix_model.h"
#include "utils/quick_hash.h"

#include <QByteArrayView>
#include <QChar>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// One conversation: a channel or a private conversation, with its messages,
// users, modes and bans. A value type owned by the engine's conversation map;
// copy() (or plain copying) is shallow: the collections are implicitly shared
// and detach on the next change, the messages themselves are shared.
//
// Nicks are compared ignoring case everywhere; the first spelling seen of a
// nick is the one kept and shown.
class APP_EXPORT IRCChannel {
public:
    static constexpr qsizetype kMaxMessages = 1000;

    // The optional constructor arguments. Users, hosts and modes go through
    // addUser: repeated users (ignoring case) collapse onto the first, and a
    // host or mode whose nick is not among `users` is dropped. Bans go
    // through addBan. `messages` is taken as given (no cap, no
    // de-duplication).
    struct Options {
        QList<IRCMessage> messages {};
        QStringList users {};
        QHash<QString, QString> userHosts {};
        QHash<QString, QString> userModes {};
        std::optional<QString> topic {};
        QStringList pinnedMessageIds {};
        QSet<QString> channelModes {};
        std::optional<QString> key {};
        std::optional<int> limit {};
        QList<ChannelBan> bans {};
    };

    IRCChannel() = default;
    // `name` is the conversation key it is created under.
    explicit IRCChannel(const QString& name);
    IRCChannel(const QString& name, const Options& options);

    const QString& name() const { return _name; }

    // --- messages -----------------------------------------------------------
    // Oldest first. Changed only through the operations below, which keep the
    // message-id index right.
    const QList<IRCMessage>& messages() const { return _messages; }

    // Appends `message` unless a message with the same non-empty id is
    // already held (O(1)); then drops the oldest until kMaxMessages remain.
    // A message without an id (or with an empty id) is never a duplicate.
    // Returns whether it was appended.
    bool addMessage(const IRCMessage& message);

    // Index of the first message whose id equals `id`, or -1. O(1) for a
    // non-empty id.
    qsizetype indexOfMessageId(const QString& id) const;
    // Index of the newest message that `matches`, or -1.
    template <typename Matches>
    qsizetype newestIndexWhere(Matches&& matches) const
    {
        for (qsizetype i = _messages.size() - 1; i >= 0; --i)
            if (matches(_messages.at(i)))
                return i;
        return -1;
    }

    // Puts `message` in place of the one at `index` (same position). Returns
    // false, changing nothing, when `index` is out of range.
    bool replaceMessage(qsizetype index, const IRCMessage& message);
    // Removes the message at `index`; false when out of range.
    bool removeMessageAt(qsizetype index);
    // Replaces the whole list as given (used to merge fetched history, which
    // is not capped).
    void setMessages(const QList<IRCMessage>& messages);
    void clearMessages();

    // --- users --------------------------------------------------------------
    // Nicks present, each in the spelling first seen, in arrival order.
    const QStringList& users() const { return _users; }

    // Adds `nick` unless a user equal to it ignoring case is listed (an
    // existing user keeps his place and spelling). Then a given `host`
    // becomes that user's host and a given `mode` replaces his membership
    // prefixes (one or more prefix characters, e.g. "@" or "@+"; "" clears
    // them). Returns the stored spelling: pass it on as IRCMessage::nick so
    // the string is shared.
    QString addUser(const QString& nick, const std::optional<QString>& host = std::nullopt,
                    const std::optional<QString>& mode = std::nullopt);

    // Removes the user equal to `nick` ignoring case with his host and
    // prefixes. Returns false (nothing changes) when none is listed.
    bool removeUser(const QString& nick);

    // Nick change: the user equal to `oldNick` ignoring case leaves his place
    // and `newNick` is appended at the end with his host and prefixes. When
    // `newNick` already names another listed user, that entry keeps its
    // place and receives the host and prefixes. False when `oldNick` is not
    // listed.
    bool renameUser(const QString& oldNick, const QString& newNick);

    bool hasUser(const QString& nick) const;
    // A robot inside this conversation: in the user's own robot list, by the
    // nick rules, or by the host recorded here for the nick.
    bool isRobot(const QString& nick, const QList<CustomRobot>& robots) const;
    // The stored spelling of `nick`, or none when not listed.
    std::optional<QString> storedNick(const QString& nick) const;

    // Host recorded for `nick` (ignoring case), or none.
    std::optional<QString> userHost(const QString& nick) const;
    // Whether `nick` is listed with exactly `host` recorded; `stored` gets
    // his stored spelling when listed. One lookup, for the line intake.
    bool hasUserWithHost(const QString& nick, const std::optional<QStringView>& host, QString* stored) const;
    // Stored nick -> host for every user with a recorded host (a snapshot,
    // O(users); prefer userHost for single lookups).
    QHash<QString, QString> userHosts() const;

    // The member's mode as shown: his highest-ranked prefix character (e.g.
    // "@" for a user who holds "@+"), or none when he holds no prefix or is
    // not listed. Case-insensitive.
    std::optional<QString> getUserMode(const QString& nick) const;
    // All prefixes the member holds, highest first; "" when none.
    QString userPrefixes(const QString& nick) const;
    // Stored nick -> shown mode (getUserMode) for every user holding a
    // prefix (a snapshot, O(users)).
    QHash<QString, QString> userModes() const;

    // MODE +o/-o and the like: adds or removes one prefix character of a
    // listed member, keeping his other prefixes. Return whether his
    // prefixes changed (false also when the user is not listed).
    bool addUserPrefix(const QString& nick, QChar prefix);
    bool removeUserPrefix(const QString& nick, QChar prefix);

    // The server's membership prefix ranks (ISUPPORT PREFIX); defaults to
    // "(qaohv)~&@%+". Setting it re-ranks the prefixes already held.
    const PrefixModel& prefixModel() const { return _prefixModel; }
    void setPrefixModel(const PrefixModel& model);

    // --- topic, modes, key, limit ---------------------------------------------
    const std::optional<QString>& topic() const { return _topic; }
    void setTopic(const std::optional<QString>& topic) { _topic = topic; }

    const std::optional<QString>& key() const { return _key; }
    void setKey(const std::optional<QString>& key) { _key = key; }
    const std::optional<int>& limit() const { return _limit; }
    void setLimit(const std::optional<int>& limit) { _limit = limit; }

    // Channel-mode letters in force (exact, case-sensitive).
    const QSet<QString>& channelModes() const { return _channelModes; }
    bool hasChannelMode(const QString& letter) const { return _channelModes.contains(letter); }
    // Return whether the set changed.
    bool addChannelMode(const QString& letter);
    bool removeChannelMode(const QString& letter);
    void clearChannelModes() { _channelModes.clear(); }
    // "" when no mode is set, else "+" and the letters sorted by code unit
    // (upper case first): t, n, C -> "+Cnt".
    QString modeString() const;

    // --- pins -----------------------------------------------------------------
    const QStringList& pinnedMessageIds() const { return _pinnedMessageIds; }
    // Adds the id when missing; returns whether it was added.
    bool addPinnedMessageId(const QString& id);
    // Removes every occurrence; returns whether one was removed.
    bool removePinnedMessageId(const QString& id);

    // --- bans -----------------------------------------------------------------
    // More bans than any server lets a channel have: a longer listing is a
    // hostile one, and what is past this many is not held.
    static constexpr qsizetype kMaxBans = 10'000;

    const QList<ChannelBan>& bans() const { return _bans; }
    // Replaces, in place, the ban whose mask equals the new one's ignoring
    // case; otherwise appends. Returns the ban's index, or -1 when a new mask
    // found kMaxBans already held (nothing changes). O(1).
    qsizetype addBan(const ChannelBan& ban);
    void clearBans()
    {
        _bans.clear();
        _banIndex.clear();
    }

    // A record with the same name, topic, key and limit and its own
    // collections holding the same elements (messages and bans shared).
    IRCChannel copy() const { return *this; }
    // True when this record is a copy of `other` that neither has changed
    // since: every collection still shares its data and the plain fields are
    // equal. O(1). A write that changed no value may still make it false.
    bool sharesStateWith(const IRCChannel& other) const;

private:
    struct Member {
        QString nick; // stored spelling
        std::optional<QString> host;
        QString prefixes; // ranked, highest first; "" = no mode
    };

    static QString foldNick(const QString& nick) { return nick.toLower(); }
    const Member* findMember(const QString& nick) const;

    qsizetype sequenceToIndex(qint64 seq) const { return qsizetype(seq - _firstSeq); }
    void indexAppended(qsizetype index);
    void rebuildIdIndex();
    void trimToCap();

    QString _name;

    QList<IRCMessage> _messages;
    // Non-empty UTF-8 message id -> sequence number of the first message
    // holding it; message i has sequence _firstSeq + i, so dropping the
    // oldest messages only advances _firstSeq. Each key is a view of the id
    // bytes inside a message of _messages (no copy): an entry is removed
    // before its message leaves the list, or the index is rebuilt.
    // The key, hashed with quickHash: Qt's hash of a byte array view costs
    // more than the rest of taking in a line (see quick_hash.h). It carries
    // its hash, so that probing and erasing seldom read the message's bytes.
    struct IdKey : HashedBytes {
        IdKey(QByteArrayView b)
            : HashedBytes(b)
        {
        }
        friend size_t qHash(const IdKey& k, size_t seed) noexcept { return k.hashFor(seed); }
    };
    QHash<IdKey, qint64> _idIndex;
    qint64 _firstSeq = 0;
    // Whether some id is held by more than one message (only possible
    // through the constructor, replaceMessage or setMessages); then the
    // rarely taken paths rebuild the index instead of patching it.
    bool _idsRepeat = false;

    QStringList _users;
    QHash<QString, Member> _members; // lower-cased nick -> member
    PrefixModel _prefixModel;

    std::optional<QString> _topic;
    QStringList _pinnedMessageIds;
    QSet<QString> _channelModes;
    std::optional<QString> _key;
    std::optional<int> _limit;
    QList<ChannelBan> _bans;
    // Case-folded mask -> its index in _bans.
    QHash<QString, qsizetype> _banIndex;
};
