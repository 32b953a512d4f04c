/*
 * Holds the storage behind a chat message and turns messages into JSON and back. A message points
 * to one shared block, where the id and text sit together as UTF-8, and that block points to a
 * second one for rarely set fields, null when there are none. Constructors fill a fresh block,
 * getters read it without detaching, and copyWith detaches before it writes, so other holders of
 * the block keep their values. For loading, fromJson lets a Reader sort the object's values into
 * slots, collects Options from them, checks once for a fault, and builds the result through the
 * ordinary constructor.
 */
#include "models/irc_message.h"

#include "models/irc_message_stored_keys.h"

#include "utils/ordered_json.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QStringEncoder>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

namespace detail {

// The fields an ordinary chat line never sets. Shared between copies; a
// message without any of them holds no block at all.
class IRCMessageExtra : public QSharedData {
public:
    std::optional<QString> pendingId;
    std::optional<int> delaySeconds;
    std::optional<qint64> editedAt;
    std::optional<QString> replyToMessageId;
    IRCMessage::ReactionCounts reactions;
    IRCMessage::ReactionUsers reactionUsers;
    std::optional<qint64> pinnedAt;
    std::optional<QString> pinnedBy;
    std::optional<qint64> expiresAt;
    IRCMessage::ReadReceipts readBy;

    // Lets copyWith drop a block that no longer carries anything. A field added to this class must
    // be tested here too, or a block holding only that field would be thrown away.
    bool isEmpty() const
    {
        return !pendingId && !delaySeconds && !editedAt && !replyToMessageId && reactions.isEmpty()
            && reactionUsers.isEmpty() && !pinnedAt && !pinnedBy && !expiresAt && readBy.isEmpty();
    }
};

// The message itself. Never changed once a message has been handed out:
// copyWith works on a detached copy. IRCChannel's id index points into
// `bytes`, which is why it is only ever replaced, never edited in place.
class IRCMessageData : public QSharedData {
public:
    quint8 flags = 0;
    // Must never exceed the size of `bytes`, since id() and text() cut the array at this point
    // without checking.
    qint32 idLength = 0; // the first idLength bytes of `bytes` are the id
    qint64 time = 0;
    QString nick;
    QString channel;
    QByteArray bytes;                          // UTF-8 id followed by the UTF-8 text
    QSharedDataPointer<IRCMessageExtra> extra; // null for ordinary messages

    // The cast is needed because ~ promotes to int: for flag 0x02 it gives -3, which narrows to
    // the mask 0xFD and leaves the other seven bits alone.
    void setFlag(quint8 flag, bool on)
    {
        if (on)
            flags |= flag;
        else
            flags &= quint8(~flag);
    }

    QByteArrayView text() const { return QByteArrayView(bytes).sliced(idLength); }
    QByteArrayView id() const { return QByteArrayView(bytes).first(idLength); }
    // Builds the joined array apart and then moves it in, so the views passed in are still
    // readable while they are copied, even if they point into the current `bytes`. The length is
    // updated together with the array, as the two are only meaningful as a pair.
    void setIdAndText(QByteArrayView id, QByteArrayView text)
    {
        QByteArray b;
        b.reserve(id.size() + text.size());
        b.append(id);
        b.append(text);
        bytes = std::move(b);
        idLength = qint32(id.size());
    }
};

} // namespace detail

namespace {

// Bytes `text` takes in UTF-8, or -1 when it holds a lone surrogate (which
// QString::toUtf8 writes as "?", unlike the encoder).
qsizetype utf8Length(QStringView text)
{
    // Worked example: "añ€" followed by one emoji outside the basic plane is five UTF-16 units and
    // gives 1 + 2 + 3 + 4 = 10 bytes.
    const qsizetype size = text.size();
    qsizetype i = 0;
    // Chat text is mostly ASCII, one byte a unit: it is passed over four
    // units at a time, as far as it goes.
    for (; i + 4 <= size; i += 4) {
        quint64 units;
        // memcpy reads the four units without any alignment demand. The mask is the same in all
        // four 16-bit lanes, so byte order does not matter; a lane with one of these bits set
        // holds a unit of 0x80 or more.
        std::memcpy(&units, text.utf16() + i, sizeof units);
        if (units & 0xFF80'FF80'FF80'FF80ULL)
            break;
    }
    // Each unit passed over so far is one byte. The rest is counted singly, from the start of the
    // block that stopped the fast loop: "hola ñ" skips four units, then adds 1 for the space and 2
    // for the ñ, giving 7.
    qsizetype n = i;
    for (; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            n += 1;
        } else if (c < 0x800) {
            // Two bytes reach up to U+07FF.
            n += 2;
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // A valid pair is one code point of four bytes; the extra step keeps its low half from
            // being taken for a lone surrogate on the next round.
            n += 4;
            ++i;
        } else if (QChar::isSurrogate(c)) {
            // Reached only by a surrogate without its partner, because whole pairs were taken by
            // the branch before.
            return -1;
        } else {
            n += 3;
        }
    }
    return n;
}

// The id's and the text's UTF-8 in one block, written once: no separate
// arrays per part for every incoming line.
QByteArray utf8Joined(QStringView id, QStringView text, qsizetype* idBytesOut)
{
    // Both lengths are measured before anything is written, because the encoder writes into the
    // buffer without a bounds check and the array must already have the exact size.
    const qsizetype idBytes = utf8Length(id);
    const qsizetype textBytes = utf8Length(text);
    // A lone surrogate in either part sends both through toUtf8, so the id's bytes match what
    // toUtf8 gives elsewhere, as in copyWith.
    if (idBytes < 0 || textBytes < 0) {
        // Rare: the same bytes as toUtf8 gives, in two steps.
        const QByteArray idUtf8 = id.toUtf8();
        *idBytesOut = idUtf8.size();
        return idUtf8 + text.toUtf8();
    }
    *idBytesOut = idBytes;
    const qsizetype total = idBytes + textBytes;
    QByteArray out(total, Qt::Uninitialized);
    QStringEncoder encoder(QStringEncoder::Utf8);
    // The first call returns the position after the id, and the text continues from there. With
    // "ab" and "ñ" the buffer is 4 bytes, the id ends at 2 and the text at 4.
    char* end = encoder.appendToBuffer(out.data(), id);
    end = encoder.appendToBuffer(end, text);
    Q_ASSERT(end - out.constData() == total);
    // Ties the array's size to what was really written, also in builds where the assertion is
    // compiled out.
    out.truncate(end - out.constData());
    return out;
}

// These three stand in for the maps of a message without an extra block. They have static lifetime
// because the getters return references, which must not point to a temporary.
const IRCMessage::ReactionCounts kNoReactions;
const IRCMessage::ReactionUsers kNoReactionUsers;
const IRCMessage::ReadReceipts kNoReadReceipts;

// Each nick list is a set: the first occurrence of a nick wins.
IRCMessage::ReactionUsers withoutRepeats(const IRCMessage::ReactionUsers& users)
{
    // Works on a copy that detaches when it is first iterated for writing, so the caller's map
    // keeps its lists. A list {a, b, a} becomes {a, b}.
    IRCMessage::ReactionUsers out = users;
    for (auto it = out.begin(); it != out.end(); ++it) {
        if (it->size() > 1)
            it->removeDuplicates();
    }
    return out;
}

} // namespace

// Allocates a block even for an empty message, since the getters dereference `_d` without a null
// check.
IRCMessage::IRCMessage()
    : _d(new detail::IRCMessageData)
{
}
// The special members are defaulted here rather than in the header because copying or destroying
// the shared pointer needs the complete IRCMessageData type. Copying only raises a reference
// count.
IRCMessage::IRCMessage(const IRCMessage&) = default;
// The source of a move construction is left with a null block, so afterwards it may only be
// assigned to or destroyed.
IRCMessage::IRCMessage(IRCMessage&&) noexcept = default;
IRCMessage& IRCMessage::operator=(const IRCMessage&) = default;
IRCMessage& IRCMessage::operator=(IRCMessage&&) noexcept = default;
IRCMessage::~IRCMessage() = default;

// Leaves idLength at 0 and all flags clear, so the whole of `bytes` is the text and the message
// counts as having no id.
IRCMessage::IRCMessage(const QString& nick, const QString& channel, const QString& message, qint64 time)
    : _d(new detail::IRCMessageData)
{
    _d->nick = nick;
    _d->channel = channel;
    _d->time = time;
    _d->bytes = message.toUtf8();
}

IRCMessage::IRCMessage(const QString& nick, const QString& channel, const QString& message, qint64 time,
                       const Options& o)
    : _d(new detail::IRCMessageData)
{
    // The block is new and unshared, so data() makes no copy here; taking the pointer once also
    // spares the detach check on each assignment.
    detail::IRCMessageData* d = _d.data();
    d->nick = nick;
    d->channel = channel;
    d->time = time;
    d->setFlag(IsSystem, o.isSystem);
    d->setFlag(IsPending, o.isPending);
    d->setFlag(IsAction, o.isAction);
    d->setFlag(IsEdited, o.isEdited);
    d->setFlag(IsPinned, o.isPinned);
    // The flag records that an id was given, even an empty one; idLength alone could not tell an
    // empty id from none.
    d->setFlag(HasMessageId, o.messageId.has_value());
    d->setFlag(IsFromService, o.isFromService);
    if (o.messageId) {
        qsizetype idBytes = 0;
        d->bytes = utf8Joined(*o.messageId, message, &idBytes);
        d->idLength = qint32(idBytes);
    } else
        d->bytes = message.toUtf8();

    // An optional counts as soon as it holds a value, so a delaySeconds of 0 still needs the extra
    // block. This list has to cover the same fields as IRCMessageExtra::isEmpty.
    const bool rare = o.pendingId || o.delaySeconds || o.editedAt || o.replyToMessageId || !o.reactions.isEmpty()
        || !o.reactionUsers.isEmpty() || o.pinnedAt || o.pinnedBy || o.expiresAt || !o.readBy.isEmpty();
    if (!rare)
        return;
    auto* x = new detail::IRCMessageExtra;
    x->pendingId = o.pendingId;
    x->delaySeconds = o.delaySeconds;
    x->editedAt = o.editedAt;
    x->replyToMessageId = o.replyToMessageId;
    x->reactions = o.reactions;
    x->reactionUsers = withoutRepeats(o.reactionUsers);
    x->pinnedAt = o.pinnedAt;
    x->pinnedBy = o.pinnedBy;
    x->expiresAt = o.expiresAt;
    x->readBy = o.readBy;
    // The shared pointer takes ownership of the raw block and frees it with its last reference.
    d->extra = x;
}

// The reference points into the shared block: it is good only while this message lives and is not
// assigned to.
const QString& IRCMessage::nick() const { return _d->nick; }
const QString& IRCMessage::channel() const { return _d->channel; }
QString IRCMessage::message() const { return QString::fromUtf8(_d->text()); }
qint64 IRCMessage::time() const { return _d->time; }
quint8 IRCMessage::flags() const { return _d->flags; }
// constData does not detach, so reading never copies the block. The result is null for a message
// with no rare fields, which the getters below test for.
const detail::IRCMessageExtra* IRCMessage::extra() const { return _d->extra.constData(); }
QByteArrayView IRCMessage::idBytes() const { return _d->id(); }
QByteArrayView IRCMessage::textBytes() const { return _d->text(); }

// Goes by the flag and not by the length, so an id that was given as empty comes back as an empty
// string and not as nullopt.
std::optional<QString> IRCMessage::messageId() const
{
    if (!hasMessageId())
        return std::nullopt;
    return QString::fromUtf8(_d->id());
}

std::optional<QString> IRCMessage::pendingId() const { return extra() ? extra()->pendingId : std::nullopt; }
std::optional<int> IRCMessage::delaySeconds() const { return extra() ? extra()->delaySeconds : std::nullopt; }
std::optional<qint64> IRCMessage::editedAt() const { return extra() ? extra()->editedAt : std::nullopt; }
std::optional<QString> IRCMessage::replyToMessageId() const
{
    return extra() ? extra()->replyToMessageId : std::nullopt;
}
const IRCMessage::ReactionCounts& IRCMessage::reactions() const
{
    return extra() ? extra()->reactions : kNoReactions;
}
const IRCMessage::ReactionUsers& IRCMessage::reactionUsers() const
{
    return extra() ? extra()->reactionUsers : kNoReactionUsers;
}
std::optional<qint64> IRCMessage::pinnedAt() const { return extra() ? extra()->pinnedAt : std::nullopt; }
std::optional<QString> IRCMessage::pinnedBy() const { return extra() ? extra()->pinnedBy : std::nullopt; }
std::optional<qint64> IRCMessage::expiresAt() const { return extra() ? extra()->expiresAt : std::nullopt; }
const IRCMessage::ReadReceipts& IRCMessage::readBy() const { return extra() ? extra()->readBy : kNoReadReceipts; }

// The inverse of the constructor taking Options: nick, channel, text and time are not included and
// must be passed again. Starting from the defaults covers the case of no extra block.
IRCMessage::Options IRCMessage::options() const
{
    Options o;
    o.isSystem = isSystem();
    o.isPending = isPending();
    o.isAction = isAction();
    o.messageId = messageId();
    o.isEdited = isEdited();
    o.isPinned = isPinned();
    o.isFromService = isFromService();
    if (const auto* x = extra()) {
        o.pendingId = x->pendingId;
        o.delaySeconds = x->delaySeconds;
        o.editedAt = x->editedAt;
        o.replyToMessageId = x->replyToMessageId;
        o.reactions = x->reactions;
        o.reactionUsers = x->reactionUsers;
        o.pinnedAt = x->pinnedAt;
        o.pinnedBy = x->pinnedBy;
        o.expiresAt = x->expiresAt;
        o.readBy = x->readBy;
    }
    return o;
}

// For one instant the result has the shape msg_1700000000000_1700000000000123: the same moment in
// milliseconds and then in microseconds.
QString IRCMessage::generateMessageId()
{
    using namespace std::chrono;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const qint64 us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return QStringLiteral("msg_") + QString::number(ms) + u'_' + QString::number(us);
}

IRCMessage IRCMessage::copyWith(const Changes& c) const
{
    // Starts by sharing the block and then detaches the main one only; its extra block stays
    // shared with the original until it is written to below.
    IRCMessage m = *this;
    detail::IRCMessageData* d = m._d.data(); // detaches: this message stays as it is
    if (c.message || c.messageId) {
        // Id and text live in one array, so replacing either rebuilds both. The part that stays is
        // taken from the original as raw bytes, with no decoding and encoding again.
        const QByteArray id = c.messageId ? c.messageId->toUtf8() : _d->id().toByteArray();
        const QByteArray text = c.message ? c.message->toUtf8() : _d->text().toByteArray();
        d->setIdAndText(id, text);
    }
    // Only ever sets the flag, as Changes has no way to ask for an id to be removed.
    if (c.messageId)
        d->setFlag(HasMessageId, true);
    if (c.isPending)
        d->setFlag(IsPending, *c.isPending);
    if (c.isEdited)
        d->setFlag(IsEdited, *c.isEdited);
    if (c.isPinned)
        d->setFlag(IsPinned, *c.isPinned);

    // isPending, isEdited and isPinned are missing here because they are bits in the main block; a
    // change to those alone leaves the extra block shared.
    const bool touchesExtra = c.delaySeconds || c.editedAt || c.reactions || c.reactionUsers || c.pinnedAt
        || c.pinnedBy || c.expiresAt || c.readBy;
    if (touchesExtra) {
        if (!d->extra)
            d->extra = new detail::IRCMessageExtra;
        detail::IRCMessageExtra* x = d->extra.data(); // detaches from the original
        if (c.delaySeconds)
            x->delaySeconds = c.delaySeconds;
        if (c.editedAt)
            x->editedAt = c.editedAt;
        // Unlike the optional fields, a map can be emptied: a present but empty map in Changes
        // replaces the old one.
        if (c.reactions)
            x->reactions = *c.reactions;
        if (c.reactionUsers)
            x->reactionUsers = withoutRepeats(*c.reactionUsers);
        if (c.pinnedAt)
            x->pinnedAt = c.pinnedAt;
        if (c.pinnedBy)
            x->pinnedBy = c.pinnedBy;
        if (c.expiresAt)
            x->expiresAt = c.expiresAt;
        if (c.readBy)
            x->readBy = *c.readBy;
        // Returns to a null block when nothing is left, for example when the only rare field was a
        // reaction map now replaced by an empty one. `x` must not be used after this.
        if (x->isEmpty())
            d->extra.reset();
    }
    return m;
}

namespace {

OrderedJson optionalText(const std::optional<QString>& v) { return v ? OrderedJson(*v) : OrderedJson(); }
OrderedJson optionalInt(const std::optional<qint64>& v) { return v ? OrderedJson(*v) : OrderedJson(); }

} // namespace

// The insertion order below is the order of the stored keys. Maps are written in QMap's sorted key
// order, so equal messages give their entries in the same sequence. isFromService is left out on
// purpose of the stored form and reads back as false.
OrderedJson IRCMessage::toJson() const
{
    const auto* x = extra();
    OrderedJson reactionsJson = OrderedJson::object();
    for (auto it = reactions().cbegin(); it != reactions().cend(); ++it)
        reactionsJson.insert(it.key(), it.value());
    OrderedJson usersJson = OrderedJson::object();
    for (auto it = reactionUsers().cbegin(); it != reactionUsers().cend(); ++it) {
        OrderedJson nicks = OrderedJson::array();
        for (const QString& n : it.value())
            nicks.append(n);
        usersJson.insert(it.key(), std::move(nicks));
    }
    OrderedJson readJson = OrderedJson::object();
    for (auto it = readBy().cbegin(); it != readBy().cend(); ++it)
        readJson.insert(it.key(), it.value());

    OrderedJson o = OrderedJson::object();
    o.insert(QStringLiteral("nick"), _d->nick);
    o.insert(QStringLiteral("channel"), _d->channel);
    o.insert(QStringLiteral("message"), message());
    o.insert(QStringLiteral("timestamp"), _d->time);
    o.insert(QStringLiteral("isSystem"), isSystem());
    o.insert(QStringLiteral("isPending"), isPending());
    o.insert(QStringLiteral("pendingId"), optionalText(x ? x->pendingId : std::nullopt));
    o.insert(QStringLiteral("delaySeconds"),
             x && x->delaySeconds ? OrderedJson(*x->delaySeconds) : OrderedJson());
    o.insert(QStringLiteral("isAction"), isAction());
    o.insert(QStringLiteral("messageId"), optionalText(messageId()));
    o.insert(QStringLiteral("isEdited"), isEdited());
    o.insert(QStringLiteral("editedAt"), optionalInt(x ? x->editedAt : std::nullopt));
    o.insert(QStringLiteral("replyToMessageId"), optionalText(x ? x->replyToMessageId : std::nullopt));
    o.insert(QStringLiteral("reactions"), std::move(reactionsJson));
    o.insert(QStringLiteral("reactionUsers"), std::move(usersJson));
    o.insert(QStringLiteral("isPinned"), isPinned());
    o.insert(QStringLiteral("pinnedAt"), optionalInt(x ? x->pinnedAt : std::nullopt));
    o.insert(QStringLiteral("pinnedBy"), optionalText(x ? x->pinnedBy : std::nullopt));
    o.insert(QStringLiteral("expiresAt"), optionalInt(x ? x->expiresAt : std::nullopt));
    o.insert(QStringLiteral("readBy"), std::move(readJson));
    return o;
}

namespace {

using namespace detail;

// `key` indexes the table unchecked, so it must be a valid StoredKey; -1 from storedKeyIndex may
// not be passed on.
QLatin1StringView storedKeyName(int key)
{
    const std::string_view n = kStoredKeyNames[key];
    return QLatin1StringView(n.data(), qsizetype(n.size()));
}

// Which stored key `name` is, or -1 for a key the stored form does not have.
// Length and one letter single out the only candidate, so a key costs one
// comparison.
int storedKeyIndex(const QString& name)
{
    // Used only with positions below the length already matched by the switch, so no bounds test
    // is needed.
    const auto at = [&](qsizetype i) { return name.at(i).unicode(); };
    int c = -1;
    switch (name.size()) {
    case 4: c = KeyNick; break;
    case 6: c = KeyReadBy; break;
    case 7: c = at(0) == u'c' ? KeyChannel : KeyMessage; break;
    case 8:
        switch (at(2)) {
        case u'S': c = KeyIsSystem; break;
        case u'A': c = KeyIsAction; break;
        case u'E': c = KeyIsEdited; break;
        case u'P': c = KeyIsPinned; break;
        case u'i': c = KeyEditedAt; break;
        // "pinnedAt" and "pinnedBy" agree up to position 5, so the letter at position 6 decides.
        case u'n': c = at(6) == u'A' ? KeyPinnedAt : KeyPinnedBy; break;
        default: return -1;
        }
        break;
    case 9:
        switch (at(0)) {
        case u't': c = KeyTimestamp; break;
        case u'i': c = KeyIsPending; break;
        case u'p': c = KeyPendingId; break;
        case u'm': c = KeyMessageId; break;
        case u'r': c = KeyReactions; break;
        case u'e': c = KeyExpiresAt; break;
        default: return -1;
        }
        break;
    case 12: c = KeyDelaySeconds; break;
    case 13: c = KeyReactionUsers; break;
    case 16: c = KeyReplyToMessageId; break;
    default: return -1;
    }
    // The switch only proposes a candidate: any four-letter name arrives as KeyNick and is
    // rejected here unless it matches in full. A new stored key needs its own case above, or it is
    // ignored on reading.
    return name == storedKeyName(c) ? c : -1;
}

// Reads the stored form key by key; the first fault stops the reading.
//
// The object is walked once and each known key's value kept in its slot:
// a stored list holds thousands of these objects, and looking each of the
// twenty keys up by name costs far more than one pass over the object.
class Reader {
public:
    explicit Reader(const QJsonObject& object)
    {
        for (auto it = object.constBegin(), end = object.constEnd(); it != end; ++it) {
            // Unknown keys are ignored; a QJsonObject never repeats a key.
            const int i = storedKeyIndex(it.key());
            if (i >= 0)
                _values[i] = it.value();
        }
    }

    // Reading methods return placeholder values after a fault, so their results count only if this
    // is still true once reading is done.
    bool ok() const { return _error.isEmpty(); }
    const QString& error() const { return _error; }

    QString requiredText(StoredKey key)
    {
        // An absent key is undefined and so not a string either; missing and wrongly typed values
        // share one message, and both yield an empty string.
        const QJsonValue& v = _values[key];
        if (!v.isString())
            fail(key, "falta o no es texto");
        return v.toString();
    }

    qint64 requiredTime(StoredKey key)
    {
        const QJsonValue& v = _values[key];
        // Tested apart only to report a missing key as such. A null is not let through: it fails
        // in integer() as not being a number.
        if (v.isUndefined()) {
            fail(key, "falta");
            return 0;
        }
        return time(key, v).value_or(0);
    }

    bool flag(StoredKey key)
    {
        const QJsonValue& v = _values[key];
        // Absent and null both mean false; any other type, including the number 1, is a fault.
        if (v.isUndefined() || v.isNull())
            return false;
        if (!v.isBool())
            fail(key, "no es booleano");
        return v.toBool();
    }

    std::optional<QString> optionalText(StoredKey key)
    {
        const QJsonValue& v = _values[key];
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isString()) {
            fail(key, "no es texto");
            return std::nullopt;
        }
        return v.toString();
    }

    std::optional<int> optionalInt(StoredKey key)
    {
        const QJsonValue& v = _values[key];
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        return smallInteger(key, v);
    }

    std::optional<qint64> optionalTime(StoredKey key)
    {
        const QJsonValue& v = _values[key];
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        return time(key, v);
    }

    IRCMessage::ReactionCounts reactions(StoredKey key)
    {
        IRCMessage::ReactionCounts out;
        const QJsonObject obj = object(key);
        // The loop also asks ok(), so it ends at the first bad entry and does not start at all if
        // an earlier key failed. `obj` is a named copy because the iterators need it to stay
        // alive.
        for (auto it = obj.constBegin(); it != obj.constEnd() && ok(); ++it) {
            if (const auto n = smallInteger(key, it.value()))
                out.insert(it.key(), *n);
        }
        return out;
    }

    IRCMessage::ReactionUsers reactionUsers(StoredKey key)
    {
        IRCMessage::ReactionUsers out;
        const QJsonObject obj = object(key);
        for (auto it = obj.constBegin(); it != obj.constEnd() && ok(); ++it) {
            if (!it.value().isArray()) {
                fail(key, "tiene un valor que no es una lista");
                break;
            }
            QStringList nicks;
            for (const QJsonValue n : it.value().toArray()) {
                if (!n.isString()) {
                    fail(key, "tiene un nick que no es texto");
                    // Leaves only the inner loop. The partial list is still inserted, but the
                    // recorded error ends the outer loop and fromJson discards the lot.
                    break;
                }
                QString nick = n.toString();
                // Keeps the first occurrence and the order of the list.
                if (!nicks.contains(nick))
                    nicks.append(std::move(nick));
            }
            out.insert(it.key(), nicks);
        }
        return out;
    }

    IRCMessage::ReadReceipts readReceipts(StoredKey key)
    {
        IRCMessage::ReadReceipts out;
        const QJsonObject obj = object(key);
        for (auto it = obj.constBegin(); it != obj.constEnd() && ok(); ++it) {
            if (const auto t = time(key, it.value()))
                out.insert(it.key(), *t);
        }
        return out;
    }

private:
    void fail(StoredKey key, const char* what)
    {
        // Later faults are ignored, so the message names the first one in reading order.
        if (_error.isEmpty())
            _error = QStringLiteral("Mensaje guardado no válido: \"%1\" %2")
                         .arg(QString(storedKeyName(key)), QString::fromUtf8(what));
    }

    QJsonObject object(StoredKey key)
    {
        const QJsonValue& v = _values[key];
        if (v.isUndefined() || v.isNull())
            return {};
        if (!v.isObject())
            fail(key, "no es un objeto");
        return v.toObject();
    }

    // A JSON number with no fractional part, as a 64-bit integer.
    std::optional<qint64> integer(StoredKey key, const QJsonValue& v)
    {
        const double d = v.toDouble();
        if (!v.isDouble() || !std::isfinite(d) || std::trunc(d) != d || std::fabs(d) >= 9.2e18) {
            fail(key, "no es un entero");
            return std::nullopt;
        }
        // Taken from the JSON value and not from `d`, because a double cannot hold every integer
        // above 2^53.
        return v.toInteger();
    }

    std::optional<int> smallInteger(StoredKey key, const QJsonValue& v)
    {
        const auto n = integer(key, v);
        if (!n)
            return std::nullopt;
        // Checked before narrowing: 2147483648 is a valid 64-bit integer but is refused here
        // instead of wrapping to a negative int.
        if (*n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) {
            fail(key, "está fuera de rango");
            return std::nullopt;
        }
        return int(*n);
    }

    std::optional<qint64> time(StoredKey key, const QJsonValue& v)
    {
        const auto n = integer(key, v);
        if (!n)
            return std::nullopt;
        // Both limits are themselves accepted.
        if (*n < -detail::kMaxStoredTimeMs || *n > detail::kMaxStoredTimeMs) {
            fail(key, "es una fecha fuera de rango");
            return std::nullopt;
        }
        return n;
    }

    // Absent keys stay undefined, as QJsonObject::value reports them.
    std::array<QJsonValue, KeyCount> _values = [] {
        std::array<QJsonValue, KeyCount> a;
        // A default QJsonValue is null, not undefined; without this fill a missing timestamp would
        // be reported as not being an integer.
        a.fill(QJsonValue(QJsonValue::Undefined));
        return a;
    }();
    // Empty means no fault so far; fail() is the only writer.
    QString _error;
};

} // namespace

std::optional<IRCMessage> IRCMessage::fromJson(const QJsonObject& object, QString* error)
{
    // All fields are read before the single check further down. With both a bad nick and a bad
    // timestamp, the nick is reported, because it is read first.
    Reader r(object);
    const QString nick = r.requiredText(KeyNick);
    const QString channel = r.requiredText(KeyChannel);
    const QString text = r.requiredText(KeyMessage);
    const qint64 time = r.requiredTime(KeyTimestamp);

    Options o;
    o.isSystem = r.flag(KeyIsSystem);
    o.isPending = r.flag(KeyIsPending);
    o.pendingId = r.optionalText(KeyPendingId);
    o.delaySeconds = r.optionalInt(KeyDelaySeconds);
    o.isAction = r.flag(KeyIsAction);
    o.messageId = r.optionalText(KeyMessageId);
    o.isEdited = r.flag(KeyIsEdited);
    o.editedAt = r.optionalTime(KeyEditedAt);
    o.replyToMessageId = r.optionalText(KeyReplyToMessageId);
    o.reactions = r.reactions(KeyReactions);
    o.reactionUsers = r.reactionUsers(KeyReactionUsers);
    o.isPinned = r.flag(KeyIsPinned);
    o.pinnedAt = r.optionalTime(KeyPinnedAt);
    o.pinnedBy = r.optionalText(KeyPinnedBy);
    o.expiresAt = r.optionalTime(KeyExpiresAt);
    o.readBy = r.readReceipts(KeyReadBy);

    if (!r.ok()) {
        // `error` may be null, and on success it is left untouched.
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    // Goes through the constructor, so a stored line gets an extra block only if it has rare
    // fields.
    return IRCMessage(nick, channel, text, time, o);
}

// Gives, for example, "[#sala] <ana> hola [PENDIENTE]".
QString IRCMessage::toString() const
{
    QString s = u'[' + _d->channel + QStringLiteral("] <") + _d->nick + QStringLiteral("> ") + message();
    if (isPending())
        s += QStringLiteral(" [PENDIENTE]");
    return s;
}
