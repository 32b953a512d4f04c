#pragma once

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

} // namespace profiles
