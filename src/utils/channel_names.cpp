#include "utils/channel_names.h"

#include <algorithm>

namespace irc {

namespace {

// Whether `types` (a CHANTYPES value: a handful of characters) holds `c`.
// A plain loop: the library's search is built for long texts, and its set-up
// cost several times this one for the few prefixes a server names, on a
// question asked more than once for every received line.
bool holds(QStringView types, QChar c)
{
    return std::find(types.begin(), types.end(), c) != types.end();
}

} // namespace

bool isChannelName(QStringView name, QStringView chanTypes)
{
    return !name.isEmpty() && holds(chanTypes, name.front());
}

std::optional<QString> parseChanTypes(QStringView value)
{
    if (value.isEmpty() || value.size() > kMaxChanTypes)
        return std::nullopt;
    const bool usable = std::all_of(value.begin(), value.end(), [](QChar c) {
        return c.unicode() > 0x20 && c.unicode() < 0x7F && c != u',';
    });
    if (!usable)
        return std::nullopt;
    return value.toString();
}

QChar defaultChannelPrefix(QStringView chanTypes)
{
    if (chanTypes.isEmpty() || holds(chanTypes, u'#'))
        return u'#';
    return chanTypes.front();
}

QString withChannelPrefix(const QString& name, QStringView chanTypes)
{
    return isChannelName(name, chanTypes) ? name : defaultChannelPrefix(chanTypes) + name;
}

QString withSinglePrefix(const QString& name, QStringView chanTypes)
{
    qsizetype repeats = 0;
    while (repeats + 1 < name.size() && name.at(repeats + 1) == name.at(0) && isChannelName(name, chanTypes))
        ++repeats;
    return name.mid(repeats);
}

QString withoutChannelPrefixes(const QString& name, QStringView chanTypes)
{
    qsizetype start = 0;
    while (start < name.size() && chanTypes.contains(name.at(start)))
        ++start;
    return name.mid(start);
}

} // namespace irc
