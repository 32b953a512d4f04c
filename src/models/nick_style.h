#pragma once

#include "app_export.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// One user's published appearance as the network's web API returns it:
// aura name, nick colour (palette index 0..39 or an ARGB value from
// 0xFF000000 up), avatar key, gender code and presence.
class APP_EXPORT NickStyle {
public:
    NickStyle() = default;
    NickStyle(QString aura, std::optional<qint64> color, std::optional<QString> avatarHash,
              std::optional<QString> gender, std::optional<QString> presence)
        : _aura(std::move(aura))
        , _color(color)
        , _avatarHash(std::move(avatarHash))
        , _gender(std::move(gender))
        , _presence(std::move(presence))
    {
    }

    // A NickAura name; "none" for no aura.
    const QString& aura() const { return _aura; }
    const std::optional<qint64>& color() const { return _color; }
    const std::optional<QString>& avatarHash() const { return _avatarHash; }
    // "M", "F" or "O".
    const std::optional<QString>& gender() const { return _gender; }
    const std::optional<QString>& presence() const { return _presence; }

    // The same style with another presence.
    NickStyle copyWith(const std::optional<QString>& presence) const
    {
        return NickStyle(_aura, _color, _avatarHash, _gender, presence);
    }

    // One value of a fetch answer. An object reads "aura" (text; missing or
    // null gives "none"), "color" (integer or null), "avatarHash", "gender"
    // and "presence" (text or null); any other type in one of them gives
    // none. A value that is not an object gives the empty style (aura
    // "none", nothing else).
    static std::optional<NickStyle> fromJson(const QJsonValue& json);

    bool operator==(const NickStyle&) const = default;

private:
    QString _aura = QStringLiteral("none");
    std::optional<qint64> _color;
    std::optional<QString> _avatarHash;
    std::optional<QString> _gender;
    std::optional<QString> _presence;
};
