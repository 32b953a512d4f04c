/*
 * Turns one JSON value into a NickStyle, checking the type of each field on the way. The first
 * field with a wrong type ends the read with nothing, so a caller never gets a half-filled style.
 */
#include "models/nick_style.h"

#include <QJsonObject>

#include <cmath>

namespace {

// Text, null or missing; false for any other type.
bool readOptionalText(const QJsonObject& object, const QString& key, std::optional<QString>& out)
{
    const QJsonValue v = object.value(key);
    if (v.isString()) {
        out = v.toString();
        return true;
    }
    // Clears any earlier content, so after a null, a missing key or a failure `out` is empty.
    out.reset();
    return v.isNull() || v.isUndefined();
}

} // namespace

std::optional<NickStyle> NickStyle::fromJson(const QJsonValue& json)
{
    if (!json.isObject())
        return NickStyle();
    const QJsonObject object = json.toObject();

    std::optional<QString> aura;
    if (!readOptionalText(object, QStringLiteral("aura"), aura))
        return std::nullopt;

    std::optional<qint64> color;
    const QJsonValue c = object.value(QStringLiteral("color"));
    if (c.isDouble()) {
        const double d = c.toDouble();
        // Whole numbers only, and within what a 64-bit integer holds exactly.
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9007199254740992.0)
            return std::nullopt;
        // The checks above must come first, since casting a double outside the range of qint64 is
        // undefined. 12.5 is refused; 4278190080 (0xFF000000) passes.
        color = qint64(d);
    } else if (!c.isNull() && !c.isUndefined()) {
        return std::nullopt;
    }

    std::optional<QString> avatarHash, gender, presence;
    if (!readOptionalText(object, QStringLiteral("avatarHash"), avatarHash)
        || !readOptionalText(object, QStringLiteral("gender"), gender)
        || !readOptionalText(object, QStringLiteral("presence"), presence))
        return std::nullopt;

    // Only a missing or null aura becomes "none"; other text is kept without checking that it
    // names an aura.
    return NickStyle(aura.value_or(QStringLiteral("none")), color, avatarHash, gender, presence);
}
