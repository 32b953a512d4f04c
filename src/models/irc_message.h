#pragma once

#include "app_export.h"
#include "utils/ordered_json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QMap>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace detail {
class IRCMessageData;
class IRCMessageExtra;
} // namespace detail

// One line of a conversation: a user's chat line or a system notice.
//
// A value type: every field is fixed after construction; a change is made by
// building a new message (copyWith, or the constructor with options()) and
// replacing the old one in its IRCChannel. Copies are cheap (implicit
// sharing). There is deliberately no operator==: code that looks for a
// message compares messageId.
//
// Times are UTC milliseconds since the epoch (qint64); convert to local time
// only for display.
//
// Memory layout. The engine keeps up to 1000 of these per conversation, one
// per incoming line, so an ordinary message is kept small:
//   - IRCMessage itself is one pointer to an immutable, implicitly shared
//     block, so a list slot costs 8 bytes and copying a message (into a
//     channel copy, a listener, the message store) copies no text.
//   - the block (~104 bytes) holds time, flags, nick, channel and one UTF-8
//     byte array with the message id followed by the text. For the Latin
//     text of this network UTF-8 is about half of UTF-16; message() and
//     messageId() decode on each call (well under a microsecond).
//   - nick and channel are QStrings that cost no heap of their own when the
//     caller passes an existing instance: the engine should pass the
//     IRCChannel's name() as `channel` and the spelling returned by
//     IRCChannel::addUser / storedNick as `nick`.
//   - IRCChannel's id index refers to the id bytes inside the block (no copy).
//   - everything rarely set (pending id and delay, edit/pin/expiry times,
//     reply id, reactions, reaction users, read receipts) lives in one more
//     shared block that is null for an ordinary message.
// Measured with glibc: one message with a 100-character text and a 22-byte
// server msgid adds about 320 bytes to an IRCChannel (block 112, bytes 160,
// index entry and list slot ~45).
class APP_EXPORT IRCMessage {
public:
    // Emoji -> number of reactions.
    using ReactionCounts = QMap<QString, int>;
    // Emoji -> nicks that reacted with it. Each list is an ordered set: no
    // repeated nick (the constructor and copyWith drop repeats, keeping the
    // first occurrence).
    using ReactionUsers = QMap<QString, QStringList>;
    // Nick -> time (UTC ms) that nick read the line.
    using ReadReceipts = QMap<QString, qint64>;

    // The optional constructor arguments, in field order, with their
    // defaults. Use designated initializers:
    //   IRCMessage(nick, key, text, nowMs, {.isAction = true, .messageId = id})
    struct Options {
        bool isSystem = false;
        bool isPending = false;
        std::optional<QString> pendingId {};
        std::optional<int> delaySeconds {};
        bool isAction = false;
        std::optional<QString> messageId {};
        bool isEdited = false;
        std::optional<qint64> editedAt {};
        std::optional<QString> replyToMessageId {};
        ReactionCounts reactions {};
        ReactionUsers reactionUsers {};
        bool isPinned = false;
        std::optional<qint64> pinnedAt {};
        std::optional<QString> pinnedBy {};
        std::optional<qint64> expiresAt {};
        ReadReceipts readBy {};
        // The line came from one of the network's services, as the engine
        // tells them apart (services/irc/service_senders.h). Kept in memory
        // only: the stored form has no such key, and a stored line is never
        // taken as a service's.
        bool isFromService = false;
    };

    // The replaceable fields of copyWith; an absent value keeps the current
    // one, so copyWith cannot clear an optional field. To clear one (e.g.
    // pinnedAt/pinnedBy on unpin), take options(), reset the fields and
    // construct a new message with the same nick, channel and time.
    struct Changes {
        std::optional<QString> message {};
        std::optional<bool> isPending {};
        std::optional<int> delaySeconds {};
        std::optional<QString> messageId {};
        std::optional<bool> isEdited {};
        std::optional<qint64> editedAt {};
        std::optional<ReactionCounts> reactions {};
        std::optional<ReactionUsers> reactionUsers {};
        std::optional<bool> isPinned {};
        std::optional<qint64> pinnedAt {};
        std::optional<QString> pinnedBy {};
        std::optional<qint64> expiresAt {};
        std::optional<ReadReceipts> readBy {};
    };

    // An empty message (no nick, channel or text, time 0); exists so that
    // containers can hold the type.
    IRCMessage();
    IRCMessage(const QString& nick, const QString& channel, const QString& message, qint64 time);
    IRCMessage(const QString& nick, const QString& channel, const QString& message, qint64 time,
               const Options& options);
    IRCMessage(const IRCMessage&);
    IRCMessage(IRCMessage&&) noexcept;
    IRCMessage& operator=(const IRCMessage&);
    IRCMessage& operator=(IRCMessage&&) noexcept;
    ~IRCMessage();

    // Sender's nick.
    const QString& nick() const;
    // Conversation key of the conversation the line belongs to.
    const QString& channel() const;
    // The text (may hold IRC formatting codes and line breaks).
    QString message() const;
    // When it was sent or received, UTC ms since the epoch.
    qint64 time() const;

    bool isSystem() const { return flags() & IsSystem; }
    bool isPending() const { return flags() & IsPending; }
    bool isAction() const { return flags() & IsAction; }
    bool isEdited() const { return flags() & IsEdited; }
    bool isPinned() const { return flags() & IsPinned; }
    bool isFromService() const { return flags() & IsFromService; }

    bool hasMessageId() const { return flags() & HasMessageId; }
    std::optional<QString> messageId() const;

    std::optional<QString> pendingId() const;
    std::optional<int> delaySeconds() const;
    std::optional<qint64> editedAt() const;
    std::optional<QString> replyToMessageId() const;
    const ReactionCounts& reactions() const;
    const ReactionUsers& reactionUsers() const;
    std::optional<qint64> pinnedAt() const;
    std::optional<QString> pinnedBy() const;
    std::optional<qint64> expiresAt() const;
    const ReadReceipts& readBy() const;

    // Every optional field as given to the constructor.
    Options options() const;

    // A local message id: "msg_" + ms since the epoch + "_" + µs since the
    // epoch (two clock readings, the microsecond one second).
    static QString generateMessageId();

    // A copy with the given fields replaced; nick, channel, time, isSystem,
    // pendingId, isAction, replyToMessageId and isFromService are never
    // replaced.
    IRCMessage copyWith(const Changes& changes) const;

    // The stored form: all 20 keys in their fixed order, absent optional
    // values as null, times as integer ms, reaction users as arrays.
    OrderedJson toJson() const;

    // Reads the stored form. Returns std::nullopt (never a partly filled
    // message) when "nick", "channel" or "message" is missing or not text,
    // "timestamp" is missing or not an integer, a present optional key has
    // another type, or a time lies beyond ±8,640,000,000,000,000 ms. `error`,
    // when given, receives a short description of the first fault.
    static std::optional<IRCMessage> fromJson(const QJsonObject& object, QString* error = nullptr);

    // "[channel] <nick> message", plus " [PENDIENTE]" while pending.
    QString toString() const;

public:
    // The text as stored (UTF-8), a view into the shared block valid while
    // this message lives: for checks that need not decode the text.
    QByteArrayView textBytes() const;
    // The id as stored (UTF-8, empty when none), a view into the shared
    // block valid while this message lives: the key of the id indexes, so
    // an incoming line is indexed without decoding its id.
    QByteArrayView idBytes() const;

private:
    friend class IRCChannel;

    enum Flag : quint8 {
        IsSystem = 1 << 0,
        IsPending = 1 << 1,
        IsAction = 1 << 2,
        IsEdited = 1 << 3,
        IsPinned = 1 << 4,
        HasMessageId = 1 << 5,
        IsFromService = 1 << 6,
    };

    quint8 flags() const;
    const detail::IRCMessageExtra* extra() const;
    QSharedDataPointer<detail::IRCMessageData> _d; // never null
};

// Carried in QVariant and signal arguments (models, queued calls, tests' data rows).
Q_DECLARE_METATYPE(IRCMessage)
