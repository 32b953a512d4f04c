#pragma once

#include <QDebug>

// Switch of the diagnostic console lines. Off in the delivered build; a
// developer build turns it on with -DWYRMLIGHT_DEBUG_CONSOLE=ON.
#ifdef WYRMLIGHT_DEBUG_CONSOLE
inline constexpr bool kDebugConsole = true;
#else
inline constexpr bool kDebugConsole = false;
#endif

// Writes one diagnostic line ("❌ [IRCService] ...") when the console is on.
// Secrets never go through here.
template <typename... Args>
inline void debugConsole(const Args&... parts)
{
    if constexpr (kDebugConsole) {
        QDebug d = qDebug().noquote().nospace();
        ((d << parts), ...);
    }
}
