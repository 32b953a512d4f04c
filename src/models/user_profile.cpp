#include "models/user_profile.h"

#include <QCoreApplication>

UserProfile::UserProfile(QString nick, UserRole role)
    : UserProfile(std::move(nick), role, Options {})
{
}

UserProfile::UserProfile(QString nick, UserRole role, Options options)
    : _nick(std::move(nick))
    , _role(role)
    , _registrationDate(options.registrationDate.value_or(QDateTime::currentDateTimeUtc()))
    , _hasAcceptedVideoTerms(options.hasAcceptedVideoTerms)
    , _gender(std::move(options.gender))
    , _age(options.age)
    , _interests(std::move(options.interests))
{
}

UserProfile UserProfile::copyWith(const Changes& changes) const
{
    UserProfile copy = *this;
    if (changes.age)
        copy._age = *changes.age;
    if (changes.gender)
        copy._gender = *changes.gender;
    if (changes.hasAcceptedVideoTerms)
        copy._hasAcceptedVideoTerms = *changes.hasAcceptedVideoTerms;
    if (changes.interests)
        copy._interests = *changes.interests;
    return copy;
}

QString UserProfile::genderLabel(const std::optional<QString>& gender)
{
    if (gender == QStringLiteral("M"))
        return QCoreApplication::translate("UserProfile", "Masculino");
    if (gender == QStringLiteral("F"))
        return QCoreApplication::translate("UserProfile", "Femenino");
    return QCoreApplication::translate("UserProfile", "Otro");
}
