#pragma once

#include "app_export.h"

#include <QString>

#include <optional>

namespace profiles {

// Whether a profile page about `nick` is the user's own: the current nick is
// known and equals `nick`, letter case aside. Each own-profile section asks
// this against the current nick of the moment, so a nick change hides them.
inline bool isOwnProfile(const std::optional<QString>& currentNick, const QString& nick)
{
    return currentNick && !currentNick->isEmpty() && currentNick->toLower() == nick.toLower();
}

inline const QString kInvalidNickText = QStringLiteral("Por favor ingresa un nick válido");

// Whether `trimmed` may be asked of the server as the new nick: one word of
// a command line (no blank, comma, leading ':' or control character) and no
// '!' or '@', which would make it a mask rather than a nick.
APP_EXPORT bool isRequestableNick(const QString& trimmed);

} // namespace profiles
