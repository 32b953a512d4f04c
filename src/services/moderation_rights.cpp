/*
 * Decides moderation from the own prefix in a channel record, and finds such records by
 * conversation name.
 */
#include "services/moderation_rights.h"

#include "models/irc_channel.h"

bool moderatesChannel(const QString& channel, const IRCChannel* record, const std::optional<QString>& ownNick,
                      bool isIrcOperator, QStringView chanTypes)
{
    // These conditions also bind IRC operators: without a record or a nick even they get false.
    if (!irc::isChannelName(channel, chanTypes) || !record || !ownNick || ownNick->isEmpty())
        return false;
    if (const auto mode = record->getUserMode(*ownNick); mode && !mode->isEmpty()) {
        // Half-operator is the lowest moderating rank; a server without it
        // makes the operator the lowest one.
        const PrefixModel& model = record->prefixModel();
        QChar lowest = model.prefixForMode(u'h');
        if (lowest.isNull())
            lowest = model.prefixForMode(u'o');
        // A smaller rank is a higher status and a negative one is no match. If "@" ranks 0, "%" 1
        // and "+" 2, the first two pass and "+" falls through to the operator flag.
        const int rank = model.rank(mode->at(0));
        if (!lowest.isNull() && rank >= 0 && rank <= model.rank(lowest))
            return true;
    }
    return isIrcOperator;
}

const IRCChannel* findChannelRecord(const std::map<QString, IRCChannel>& conversations, const QString& name)
{
    const QString lower = name.trimmed().toLower();
    if (lower.isEmpty())
        return nullptr;
    if (const auto it = conversations.find(lower); it != conversations.end())
        return &it->second;
    // Reached for keys stored with capitals. The returned pointer refers into the map, so it lasts
    // only as long as that entry.
    for (const auto& [key, record] : conversations)
        if (key.compare(lower, Qt::CaseInsensitive) == 0)
            return &record;
    return nullptr;
}
