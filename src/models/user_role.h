#pragma once

#include "app_export.h"

#include <QString>
#include <QStringView>

// The local user's role in his profile; stored by its value name.
class APP_EXPORT UserRole {
public:
    enum Value : quint8 {
        user,   // the default
        ircop,  // an IRC operator
        banned, // refused the video features
    };

    constexpr UserRole(Value value = user)
        : _value(value)
    {
    }
    constexpr operator Value() const { return _value; }

    // The role whose name equals `name` exactly; user otherwise.
    static UserRole fromId(QStringView name);

    QString name() const;
    // "UserRole." followed by the name.
    QString toString() const;

private:
    Value _value;
};
