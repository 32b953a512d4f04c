#pragma once

#include "app_export.h"
#include "models/user_role.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The user's profile for the video features. Built in memory when the chat
// screen starts; never stored.
class APP_EXPORT UserProfile {
public:
    struct Options;
    UserProfile(QString nick, UserRole role);
    UserProfile(QString nick, UserRole role, Options options);

    const QString& nick() const { return _nick; }
    UserRole role() const { return _role; }
    const QDateTime& registrationDate() const { return _registrationDate; }
    bool hasAcceptedVideoTerms() const { return _hasAcceptedVideoTerms; }
    const std::optional<QString>& gender() const { return _gender; }
    std::optional<int> age() const { return _age; }
    const QStringList& interests() const { return _interests; }

    // A copy with the given values; nick, role and registration date always
    // stay. An absent argument keeps the field.
    struct Changes {
        std::optional<std::optional<int>> age {};
        std::optional<std::optional<QString>> gender {};
        std::optional<bool> hasAcceptedVideoTerms {};
        std::optional<QStringList> interests {};
    };
    UserProfile copyWith(const Changes& changes) const;

    // "Masculino", "Femenino" or "Otro" for the profile screen.
    static QString genderLabel(const std::optional<QString>& gender);

    bool operator==(const UserProfile&) const = default;

private:
    QString _nick;
    UserRole _role;
    QDateTime _registrationDate;
    bool _hasAcceptedVideoTerms = false;
    std::optional<QString> _gender;
    std::optional<int> _age;
    QStringList _interests;
};

struct UserProfile::Options {
    std::optional<int> age {};
    std::optional<QString> gender {}; // "M", "F" or another value
    bool hasAcceptedVideoTerms = false;
    QStringList interests {};
    std::optional<QDateTime> registrationDate {}; // none: the moment of creation
};
