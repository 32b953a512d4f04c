#include "models/irc_message.h"

#include "utils/ordered_json.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>

#include <chrono>
#include <cmath>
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
    qint32 idLength = 0; // the first idLength bytes of `bytes` are the id
    qint64 time = 0;
    QString nick;
    QString channel;
    QByteArray bytes; // UTF-8 id followed by the UTF-8 text
    QSharedDataPointer<IRCMessageExtra> extra; // null for ordinary messages

    void setFlag(quint8 flag, bool on)
    {
        if (on)
            flags |= flag;
        else
            flags &= quint8(~flag);
    }

    QByteArrayView text() const { return QByteArrayView(bytes).sliced(idLength); }
    QByteArrayView id() const { return QByteArrayView(bytes).first(idLength); }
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

const IRCMessage::ReactionCounts kNoReactions;
const IRCMessage::ReactionUsers kNoReactionUsers;
const IRCMessage::ReadReceipts kNoReadReceipts;

// A time further than this from the epoch cannot be represented as a date.
constexpr qint64 kMaxTimeMs = 8'640'000'000'000'000LL;

// Each nick list is a set: the first occurrence of a nick wins.
IRCMessage::ReactionUsers withoutRepeats(const IRCMessage::ReactionUsers& users)
{
    IRCMessage::ReactionUsers out = users;
    for (auto it = out.begin(); it != out.end(); ++it) {
        if (it->size() > 1)
            it->removeDuplicates();
    }
    return out;
}

} // namespace

IRCMessage::IRCMessage() : _d(new detail::IRCMessageData) { }
IRCMessage::IRCMessage(const IRCMessage&) = default;
IRCMessage::IRCMessage(IRCMessage&&) noexcept = default;
IRCMessage& IRCMessage::operator=(const IRCMessage&) = default;
IRCMessage& IRCMessage::operator=(IRCMessage&&) noexcept = default;
IRCMessage::~IRCMessage() = default;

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
    detail::IRCMessageData* d = _d.data();
    d->nick = nick;
    d->channel = channel;
    d->time = time;
    d->setFlag(IsSystem, o.isSystem);
    d->setFlag(IsPending, o.isPending);
    d->setFlag(IsAction, o.isAction);
    d->setFlag(IsEdited, o.isEdited);
    d->setFlag(IsPinned, o.isPinned);
    d->setFlag(HasMessageId, o.messageId.has_value());
    if (o.messageId)
        d->setIdAndText(o.messageId->toUtf8(), message.toUtf8());
    else
        d->bytes = message.toUtf8();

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
    d->extra = x;
}

const QString& IRCMessage::nick() const { return _d->nick; }
const QString& IRCMessage::channel() const { return _d->channel; }
QString IRCMessage::message() const { return QString::fromUtf8(_d->text()); }
qint64 IRCMessage::time() const { return _d->time; }
quint8 IRCMessage::flags() const { return _d->flags; }
const detail::IRCMessageExtra* IRCMessage::extra() const { return _d->extra.constData(); }
QByteArrayView IRCMessage::idBytes() const { return _d->id(); }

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

IRCMessage::Options IRCMessage::options() const
{
    Options o;
    o.isSystem = isSystem();
    o.isPending = isPending();
    o.isAction = isAction();
    o.messageId = messageId();
    o.isEdited = isEdited();
    o.isPinned = isPinned();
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

QString IRCMessage::generateMessageId()
{
    using namespace std::chrono;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    const qint64 us = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return QStringLiteral("msg_") + QString::number(ms) + u'_' + QString::number(us);
}

IRCMessage IRCMessage::copyWith(const Changes& c) const
{
    IRCMessage m = *this;
    detail::IRCMessageData* d = m._d.data(); // detaches: this message stays as it is
    if (c.message || c.messageId) {
        const QByteArray id = c.messageId ? c.messageId->toUtf8() : _d->id().toByteArray();
        const QByteArray text = c.message ? c.message->toUtf8() : _d->text().toByteArray();
        d->setIdAndText(id, text);
    }
    if (c.messageId)
        d->setFlag(HasMessageId, true);
    if (c.isPending)
        d->setFlag(IsPending, *c.isPending);
    if (c.isEdited)
        d->setFlag(IsEdited, *c.isEdited);
    if (c.isPinned)
        d->setFlag(IsPinned, *c.isPinned);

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
        if (x->isEmpty())
            d->extra.reset();
    }
    return m;
}

namespace {

OrderedJson optionalText(const std::optional<QString>& v) { return v ? OrderedJson(*v) : OrderedJson(); }
OrderedJson optionalInt(const std::optional<qint64>& v) { return v ? OrderedJson(*v) : OrderedJson(); }

} // namespace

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

// Reads the stored form key by key; the first fault stops the reading.
class Reader {
public:
    explicit Reader(const QJsonObject& object) : _o(object) { }

    bool ok() const { return _error.isEmpty(); }
    const QString& error() const { return _error; }

    QString requiredText(const QString& key)
    {
        const QJsonValue v = _o.value(key);
        if (!v.isString())
            fail(key, "falta o no es texto");
        return v.toString();
    }

    qint64 requiredTime(const QString& key)
    {
        const QJsonValue v = _o.value(key);
        if (v.isUndefined()) {
            fail(key, "falta");
            return 0;
        }
        return time(key, v).value_or(0);
    }

    bool flag(const QString& key)
    {
        const QJsonValue v = _o.value(key);
        if (v.isUndefined() || v.isNull())
            return false;
        if (!v.isBool())
            fail(key, "no es booleano");
        return v.toBool();
    }

    std::optional<QString> optionalText(const QString& key)
    {
        const QJsonValue v = _o.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isString()) {
            fail(key, "no es texto");
            return std::nullopt;
        }
        return v.toString();
    }

    std::optional<int> optionalInt(const QString& key)
    {
        const QJsonValue v = _o.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        return smallInteger(key, v);
    }

    std::optional<qint64> optionalTime(const QString& key)
    {
        const QJsonValue v = _o.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        return time(key, v);
    }

    IRCMessage::ReactionCounts reactions(const QString& key)
    {
        IRCMessage::ReactionCounts out;
        const QJsonObject obj = object(key);
        for (auto it = obj.begin(); it != obj.end() && ok(); ++it) {
            if (const auto n = smallInteger(key, it.value()))
                out.insert(it.key(), *n);
        }
        return out;
    }

    IRCMessage::ReactionUsers reactionUsers(const QString& key)
    {
        IRCMessage::ReactionUsers out;
        const QJsonObject obj = object(key);
        for (auto it = obj.begin(); it != obj.end() && ok(); ++it) {
            if (!it.value().isArray()) {
                fail(key, "tiene un valor que no es una lista");
                break;
            }
            QStringList nicks;
            for (const QJsonValue n : it.value().toArray()) {
                if (!n.isString()) {
                    fail(key, "tiene un nick que no es texto");
                    break;
                }
                if (!nicks.contains(n.toString()))
                    nicks.append(n.toString());
            }
            out.insert(it.key(), nicks);
        }
        return out;
    }

    IRCMessage::ReadReceipts readReceipts(const QString& key)
    {
        IRCMessage::ReadReceipts out;
        const QJsonObject obj = object(key);
        for (auto it = obj.begin(); it != obj.end() && ok(); ++it) {
            if (const auto t = time(key, it.value()))
                out.insert(it.key(), *t);
        }
        return out;
    }

private:
    void fail(const QString& key, const char* what)
    {
        if (_error.isEmpty())
            _error = QStringLiteral("Mensaje guardado no válido: \"%1\" %2").arg(key, QString::fromUtf8(what));
    }

    QJsonObject object(const QString& key)
    {
        const QJsonValue v = _o.value(key);
        if (v.isUndefined() || v.isNull())
            return {};
        if (!v.isObject())
            fail(key, "no es un objeto");
        return v.toObject();
    }

    // A JSON number with no fractional part, as a 64-bit integer.
    std::optional<qint64> integer(const QString& key, const QJsonValue& v)
    {
        const double d = v.toDouble();
        if (!v.isDouble() || !std::isfinite(d) || std::trunc(d) != d || std::fabs(d) >= 9.2e18) {
            fail(key, "no es un entero");
            return std::nullopt;
        }
        return v.toInteger();
    }

    std::optional<int> smallInteger(const QString& key, const QJsonValue& v)
    {
        const auto n = integer(key, v);
        if (!n)
            return std::nullopt;
        if (*n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) {
            fail(key, "está fuera de rango");
            return std::nullopt;
        }
        return int(*n);
    }

    std::optional<qint64> time(const QString& key, const QJsonValue& v)
    {
        const auto n = integer(key, v);
        if (!n)
            return std::nullopt;
        if (*n < -kMaxTimeMs || *n > kMaxTimeMs) {
            fail(key, "es una fecha fuera de rango");
            return std::nullopt;
        }
        return n;
    }

    const QJsonObject& _o;
    QString _error;
};

} // namespace

std::optional<IRCMessage> IRCMessage::fromJson(const QJsonObject& object, QString* error)
{
    Reader r(object);
    const QString nick = r.requiredText(QStringLiteral("nick"));
    const QString channel = r.requiredText(QStringLiteral("channel"));
    const QString text = r.requiredText(QStringLiteral("message"));
    const qint64 time = r.requiredTime(QStringLiteral("timestamp"));

    Options o;
    o.isSystem = r.flag(QStringLiteral("isSystem"));
    o.isPending = r.flag(QStringLiteral("isPending"));
    o.pendingId = r.optionalText(QStringLiteral("pendingId"));
    o.delaySeconds = r.optionalInt(QStringLiteral("delaySeconds"));
    o.isAction = r.flag(QStringLiteral("isAction"));
    o.messageId = r.optionalText(QStringLiteral("messageId"));
    o.isEdited = r.flag(QStringLiteral("isEdited"));
    o.editedAt = r.optionalTime(QStringLiteral("editedAt"));
    o.replyToMessageId = r.optionalText(QStringLiteral("replyToMessageId"));
    o.reactions = r.reactions(QStringLiteral("reactions"));
    o.reactionUsers = r.reactionUsers(QStringLiteral("reactionUsers"));
    o.isPinned = r.flag(QStringLiteral("isPinned"));
    o.pinnedAt = r.optionalTime(QStringLiteral("pinnedAt"));
    o.pinnedBy = r.optionalText(QStringLiteral("pinnedBy"));
    o.expiresAt = r.optionalTime(QStringLiteral("expiresAt"));
    o.readBy = r.readReceipts(QStringLiteral("readBy"));

    if (!r.ok()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return IRCMessage(nick, channel, text, time, o);
}

QString IRCMessage::toString() const
{
    QString s = u'[' + _d->channel + QStringLiteral("] <") + _d->nick + QStringLiteral("> ") + message();
    if (isPending())
        s += QStringLiteral(" [PENDIENTE]");
    return s;
}
