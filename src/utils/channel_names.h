#pragma once

// Which names are channels: those beginning with one of the server's channel
// prefixes (ISUPPORT CHANTYPES). One rule for the engine and the screens.

#include "app_export.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace irc {

// The channel prefixes assumed until the server names its own.
inline constexpr QStringView kDefaultChanTypes = u"#&";

// A CHANTYPES value longer than this is not a list of prefixes.
inline constexpr qsizetype kMaxChanTypes = 8;

// True when `name` begins with one of `chanTypes`.
APP_EXPORT bool isChannelName(QStringView name, QStringView chanTypes = kDefaultChanTypes);

// The prefixes of a CHANTYPES value, or none when the value is unusable:
// empty, longer than kMaxChanTypes, or holding anything but printable ASCII
// other than a comma (a space, a comma or a control byte would split or
// end the names it is meant to class).
APP_EXPORT std::optional<QString> parseChanTypes(QStringView value);

// The prefix put in front of a typed name that is no channel yet: "#" when
// the server takes it, else its first prefix.
APP_EXPORT QChar defaultChannelPrefix(QStringView chanTypes);

// `name` as a channel: unchanged when it is one, else with the default
// prefix in front.
APP_EXPORT QString withChannelPrefix(const QString& name, QStringView chanTypes = kDefaultChanTypes);

// `name` with a repeated channel prefix at its start cut to one ("##a" is
// "#a"), as a doubled prefix typed by mistake.
APP_EXPORT QString withSinglePrefix(const QString& name, QStringView chanTypes = kDefaultChanTypes);

// `name` without the channel prefixes it begins with ("##a" is "a").
APP_EXPORT QString withoutChannelPrefixes(const QString& name, QStringView chanTypes = kDefaultChanTypes);

} // namespace irc
