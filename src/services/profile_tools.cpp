/*
 * Passes profile requests to the installed views, answering false while none are set.
 */
#include "services/profile_tools.h"

bool ProfileTools::openUserProfile(const QString& nick)
{
    return _views && _views->openUserProfile(nick);
}

bool ProfileTools::openProfileConfigMenu(const QString& nick)
{
    return _views && _views->openProfileConfigMenu(nick);
}
