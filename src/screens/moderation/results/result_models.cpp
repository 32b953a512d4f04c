/*
 * Turns a channel's user list and the entries of LIST and WHO answers into rows that QML reads by
 * role name. The constructors take the rows and rowData() answers one role of one row, working out
 * badge kinds, counts in words and user hosts as they are asked for. For NAMES, rowsOf() first
 * copies nicks and prefixes out of the channel, so the model keeps no link to it.
 */
#include "screens/moderation/results/result_models.h"

#include "models/irc_channel.h"
#include "utils/irc_color_parser.h"
#include "utils/plural.h"

// --- NAMES ------------------------------------------------------------------------

NamesResultsModel::NamesResultsModel(QList<Row> rows, QObject* parent)
    : RowListModel({ { NickRole, "nick" }, { PrefixRole, "prefix" }, { BadgeKindRole, "badgeKind" } }, parent)
    , _rows(std::move(rows))
{
}

QList<NamesResultsModel::Row> NamesResultsModel::rowsOf(const IRCChannel& channel)
{
    // One snapshot of the prefixes instead of a lookup per user: the users
    // are the stored spellings, the snapshot's keys too.
    const QHash<QString, QString> modes = channel.userModes();
    // A nick without an entry in the snapshot gets an empty prefix, which badgeKind() turns into
    // NoBadge. The order is that of users(), not of the hash.
    QList<Row> rows;
    rows.reserve(channel.users().size());
    for (const QString& nick : channel.users())
        rows.append({ nick, modes.value(nick) });
    return rows;
}

// Compares the whole prefix, so "~" and "!" both fall through to BlueBadge.
NamesResultsModel::BadgeKind NamesResultsModel::badgeKind(const QString& prefix)
{
    if (prefix.isEmpty())
        return NoBadge;
    if (prefix == u"@")
        return RedBadge;
    if (prefix == u"&")
        return PurpleBadge;
    if (prefix == u"%")
        return OrangeBadge;
    if (prefix == u"+")
        return GreenBadge;
    return BlueBadge;
}

QVariant NamesResultsModel::rowData(int i, int role) const
{
    const Row& row = _rows.at(i);
    switch (role) {
    case Qt::DisplayRole:
    case NickRole:
        return row.nick;
    case PrefixRole:
        return row.prefix;
    case BadgeKindRole:
        // Passed as a plain int, so QML can compare it with the enum's values.
        return int(badgeKind(row.prefix));
    default:
        return {};
    }
}

// --- LIST -------------------------------------------------------------------------

ListResultsModel::ListResultsModel(const QList<ChannelListEntry>& entries, QObject* parent)
    : RowListModel({ { ChannelRole, "channel" },
                     { UsersRole, "users" },
                     { TopicRole, "topic" },
                     { HasTopicRole, "hasTopic" },
                     { UsersTextRole, "usersText" } },
                   parent)
    , _rows(entries)
{
    // Colour and style codes would show as boxes in a plain line.
    for (ChannelListEntry& entry : _rows)
        if (entry.topic)
            entry.topic = IRCColorParser::stripIRCFormatting(*entry.topic);
}

// Rows hold topics already stripped by the constructor, so reading one costs no parsing.
QVariant ListResultsModel::rowData(int i, int role) const
{
    const ChannelListEntry& entry = _rows.at(i);
    switch (role) {
    case Qt::DisplayRole:
    case ChannelRole:
        return entry.channel;
    case UsersRole:
        return entry.users;
    case TopicRole:
        // An absent topic and an empty one both read as "" here; only HasTopicRole tells them
        // apart.
        return entry.topic.value_or(QString());
    case HasTopicRole:
        return entry.topic.has_value();
    case UsersTextRole:
        return plural::count(entry.users, u"usuario", u"usuarios");
    default:
        return {};
    }
}

// --- WHO --------------------------------------------------------------------------

WhoResultsModel::WhoResultsModel(const QList<WhoEntry>& entries, QObject* parent)
    : RowListModel({ { NickRole, "nick" },
                     { UserHostRole, "userHost" },
                     { RealnameRole, "realname" },
                     { StatusRole, "status" } },
                   parent)
    , _rows(entries)
{
}

QVariant WhoResultsModel::rowData(int i, int role) const
{
    const WhoEntry& entry = _rows.at(i);
    switch (role) {
    case Qt::DisplayRole:
    case NickRole:
        return entry.nick;
    case UserHostRole:
        // The "@" is added in every case: "ana" and "casa" give "ana@casa", and without a username
        // the text is "@casa".
        return entry.username + QLatin1Char('@') + entry.host;
    case RealnameRole:
        return entry.realname;
    case StatusRole:
        return entry.status;
    default:
        return {};
    }
}
