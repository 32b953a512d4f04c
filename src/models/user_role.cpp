#include "models/user_role.h"

QString UserRole::name() const
{
    switch (_value) {
    case user: return QStringLiteral("user");
    case ircop: return QStringLiteral("ircop");
    case banned: return QStringLiteral("banned");
    }
    return QStringLiteral("user");
}

UserRole UserRole::fromId(QStringView name)
{
    if (name == u"ircop")
        return ircop;
    if (name == u"banned")
        return banned;
    return user;
}

QString UserRole::toString() const
{
    return QStringLiteral("UserRole.") + name();
}
