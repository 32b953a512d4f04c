#pragma once

// The user's own personal profile (gender, age, interests) as the profile
// page's editor saves it. It is kept as one JSON object under
// "personal_profile_v1" and read back on the next turn of the event loop
// after start. Only the own profile lives here: nothing is known of other
// users' profiles.

#include "app_export.h"
#include "models/user_profile.h"
#include "providers/provider_scope.h"
#include "providers/stored_notifier.h"

#include <QString>
#include <QStringList>

#include <optional>

struct APP_EXPORT PersonalProfile {
    // "M", "F", "O" or none.
    std::optional<QString> gender;
    std::optional<int> age;
    QStringList interests;

    bool operator==(const PersonalProfile&) const = default;

    // The profile as the editor works on it, under `nick` with the plain
    // user role.
    UserProfile toUserProfile(const QString& nick) const;
    static PersonalProfile fromUserProfile(const UserProfile& profile);

    // {"gender": text or null, "age": number or null, "interests": [texts]}.
    QString encode() const;
    // None when the text is not such an object; a member of the wrong type
    // reads as absent.
    static std::optional<PersonalProfile> decode(const QString& text);
};

class APP_EXPORT PersonalProfileNotifier : public StoredNotifier<PersonalProfile> {
    Q_OBJECT
public:
    static inline const QString kKey = QStringLiteral("personal_profile_v1");

    // Starts empty and reads the stored profile on the next turn; a missing
    // or damaged one leaves it empty.
    explicit PersonalProfileNotifier(ProviderScope& scope);

    // Installs the profile and stores it.
    void save(const PersonalProfile& profile);
};

APP_EXPORT inline const Provider<PersonalProfileNotifier> personalProfileProvider {
    "personalProfileProvider",
    [](ProviderScope& scope) { return std::make_unique<PersonalProfileNotifier>(scope); },
};
