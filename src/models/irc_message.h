#pragma once

#include "app_export.h"

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

#include <optional>

class OrderedJson;

namespace detail {
class IRCMessageExtra;
}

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
// per incoming line, so the common case is kept small (120 bytes inline on
// 64-bit):
//   - nick, channel: QString. Implicitly shared, so they cost no heap of
//     their own when the caller passes an existing QString instance: the
//     engine should pass the IRCChannel's own name() as `channel` and the
//     spelling returned by IRCChannel::addUser / storedNick as `nick`.
//   - text and message id: QByteArray holding UTF-8. For the Latin text of
//     this network that is about half the heap of UTF-16 (a 100-character
//     line takes a 128-byte block instead of a 240-byte one). message() and
//     messageId() decode on each call, which costs well under a microsecond.
//     The id's bytes are shared with IRCChannel's id index key.
//   - time: qint64; the five bools: one flag byte (plus whether an id is
//     present, so an empty id and no id stay distinct).
//   - everything rarely set (pending id and delay, edit/pin/expiry times,
//     reply id, reactions, reaction users, read receipts) lives in one
//     implicitly shared block that is null for an ordinary message.
// With nick and channel shared, one ordinary message with a 100-character
// text and a server msgid adds about 120 + 128 + 48 bytes plus its id index
// entry (~40 bytes) to an IRCChannel.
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
        std::optional<QString> pendingId;
        std::optional<int> delaySeconds;
        bool isAction = false;
        std::optional<QString> messageId;
        bool isEdited = false;
        std::optional<qint64> editedAt;
        std::optional<QString> replyToMessageId;
        ReactionCounts reactions;
        ReactionUsers reactionUsers;
        bool isPinned = false;
        std::optional<qint64> pinnedAt;
        std::optional<QString> pinnedBy;
        std::optional<qint64> expiresAt;
        ReadReceipts readBy;
    };

    // The replaceable fields of copyWith; an absent value keeps the current
    // one, so copyWith cannot clear an optional field. To clear one (e.g.
    // pinnedAt/pinnedBy on unpin), take options(), reset the fields and
    // construct a new message with the same nick, channel and time.
    struct Changes {
        std::optional<QString> message;
        std::optional<bool> isPending;
        std::optional<int> delaySeconds;
        std::optional<QString> messageId;
        std::optional<bool> isEdited;
        std::optional<qint64> editedAt;
        std::optional<ReactionCounts> reactions;
        std::optional<ReactionUsers> reactionUsers;
        std::optional<bool> isPinned;
        std::optional<qint64> pinnedAt;
        std::optional<QString> pinnedBy;
        std::optional<qint64> expiresAt;
        std::optional<ReadReceipts> readBy;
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
    const QString& nick() const { return _nick; }
    // Conversation key of the conversation the line belongs to.
    const QString& channel() const { return _channel; }
    // The text (may hold IRC formatting codes and line breaks).
    QString message() const { return QString::fromUtf8(_text); }
    // When it was sent or received, UTC ms since the epoch.
    qint64 time() const { return _time; }

    bool isSystem() const { return _flags & IsSystem; }
    bool isPending() const { return _flags & IsPending; }
    bool isAction() const { return _flags & IsAction; }
    bool isEdited() const { return _flags & IsEdited; }
    bool isPinned() const { return _flags & IsPinned; }

    bool hasMessageId() const { return _flags & HasMessageId; }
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
    // pendingId, isAction and replyToMessageId are never replaced.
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

private:
    friend class IRCChannel;

    enum Flag : quint8 {
        IsSystem = 1 << 0,
        IsPending = 1 << 1,
        IsAction = 1 << 2,
        IsEdited = 1 << 3,
        IsPinned = 1 << 4,
        HasMessageId = 1 << 5,
    };

    const detail::IRCMessageExtra* extra() const { return _extra.constData(); }
    // UTF-8 id (empty when none); the key of IRCChannel's id index.
    const QByteArray& idBytes() const { return _messageId; }
    void setFlag(Flag flag, bool on);

    QString _nick;
    QString _channel;
    QByteArray _text;      // UTF-8
    QByteArray _messageId; // UTF-8; meaningful only with HasMessageId
    qint64 _time = 0;
    QSharedDataPointer<detail::IRCMessageExtra> _extra; // null for ordinary messages
    quint8 _flags = 0;
};
