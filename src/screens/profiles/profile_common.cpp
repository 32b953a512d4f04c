/*
 * Checks a wished-for nick in two steps: IRCService's command word test first, then a scan for
 * characters a nick may not hold.
 */
#include "screens/profiles/profile_common.h"

#include "services/irc/irc_service.h"

namespace profiles {

bool isRequestableNick(const QString& trimmed)
{
    if (!IRCService::isCommandWord(trimmed, true))
        return false;
    for (const QChar c : trimmed)
        if (c.category() == QChar::Other_Control || c == u'!' || c == u'@')
            return false;
    return true;
}

} // namespace profiles
