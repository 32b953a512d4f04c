#include "models/voice_channel.h"

#include "utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonValue>

namespace {

// A text key: absent or null gives `fallback`; another type refuses.
bool readText(const QJsonObject& json, const QString& key, QString& out, const QString& fallback = {})
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull()) {
        out = fallback;
        return true;
    }
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

// A stamp the server gave as a whole number, else 0.
qint64 readInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double d = value.toDouble();
    // Beyond ±2^63 a double holds no qint64.
    if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18))
        return 0;
    const qint64 whole = value.toInteger(0);
    return double(whole) == d ? whole : 0;
}

} // namespace

std::optional<VoiceParticipant> VoiceParticipant::fromJson(const QJsonObject& json)
{
    VoiceParticipant p;
    if (!readText(json, QStringLiteral("nick"), p.nick)
        || !readText(json, QStringLiteral("role"), p.role, QStringLiteral("voice")))
        return std::nullopt;
    p.hand = json.value(QStringLiteral("hand")) == QJsonValue(true);
    p.joinedAt = readInteger(json.value(QStringLiteral("joinedAt")));
    return p;
}

QByteArray VoiceParticipant::toJson() const
{
    OrderedJson object = OrderedJson::object();
    object.insert(QStringLiteral("nick"), nick);
    object.insert(QStringLiteral("role"), role);
    object.insert(QStringLiteral("hand"), hand);
    object.insert(QStringLiteral("joinedAt"), joinedAt);
    return object.toJson();
}

std::optional<VoiceRoom> VoiceRoom::fromJson(const QJsonObject& json)
{
    VoiceRoom room;
    if (!readText(json, QStringLiteral("id"), room.id) || !readText(json, QStringLiteral("name"), room.name)
        || !readText(json, QStringLiteral("mode"), room.mode, QStringLiteral("voz"))
        || !readText(json, QStringLiteral("owner"), room.owner))
        return std::nullopt;
    room.hasPassword = json.value(QStringLiteral("hasPassword")) == QJsonValue(true);
    const QJsonValue participants = json.value(QStringLiteral("participants"));
    if (participants.isUndefined() || participants.isNull())
        return room;
    if (!participants.isArray())
        return std::nullopt;
    for (const QJsonValue& entry : participants.toArray()) {
        if (!entry.isObject())
            continue;
        std::optional<VoiceParticipant> p = VoiceParticipant::fromJson(entry.toObject());
        if (!p)
            return std::nullopt;
        room.participants.append(std::move(*p));
    }
    return room;
}
