/*
 * Converts a profile between the editor's UserProfile, the PersonalProfile the notifier holds and
 * the JSON text in the preferences. Loading runs the function given to StoredNotifier, which
 * fetches the text and decodes it; saving hands the new value and its write to _change together.
 * encode and decode must agree on the three member names, since decode ignores names it does not
 * know.
 */
#include "providers/personal_profile_store.h"

#include "platform/preference_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <limits>

UserProfile PersonalProfile::toUserProfile(const QString& nick) const
{
    return UserProfile(nick, UserRole::user, { .age = age, .gender = gender, .interests = interests });
}

PersonalProfile PersonalProfile::fromUserProfile(const UserProfile& profile)
{
    return { profile.gender(), profile.age(), profile.interests() };
}

QString PersonalProfile::encode() const
{
    QJsonObject o;
    o.insert(QStringLiteral("gender"), gender ? QJsonValue(*gender) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("age"), age ? QJsonValue(*age) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("interests"), QJsonArray::fromStringList(interests));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<PersonalProfile> PersonalProfile::decode(const QString& text)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    PersonalProfile p;
    if (const QJsonValue g = o.value(QStringLiteral("gender")); g.isString() && !g.toString().isEmpty())
        p.gender = g.toString();
    if (const QJsonValue a = o.value(QStringLiteral("age")); a.isDouble()) {
        // 30 and 30.0 both give 30, while 30.5 and 3000000000 leave the age unset. The range is
        // tested before int(v) because converting a double that does not fit is undefined.
        const double v = a.toDouble();
        // Only a whole number that fits is an age.
        if (std::isfinite(v) && v == std::floor(v) && v >= double(std::numeric_limits<int>::min())
            && v <= double(std::numeric_limits<int>::max()))
            p.age = int(v);
    }
    // toArray() gives an empty array for a missing or non-array member, so the loop then adds
    // nothing.
    for (const QJsonValue v : o.value(QStringLiteral("interests")).toArray())
        if (v.isString())
            p.interests.append(v.toString());
    return p;
}

PersonalProfileNotifier::PersonalProfileNotifier(ProviderScope& scope)
    : StoredNotifier(scope, {}, [](const PreferenceStore& prefs) -> std::optional<PersonalProfile> {
        const std::optional<QString> text = prefs.getString(kKey);
        return text ? PersonalProfile::decode(*text) : std::nullopt;
    })
{
}

void PersonalProfileNotifier::save(const PersonalProfile& profile)
{
    // The lambda holds its own copy of the profile, so the write does not depend on the caller's
    // object.
    _change(profile, [profile](PreferenceStore& prefs) { prefs.setString(kKey, profile.encode()); });
}
