#include "screens/moderation/results/result_models.h"

#include "models/irc_channel.h"
#include "utils/irc_color_parser.h"
#include "utils/plural.h"

// --- NAMES ------------------------------------------------------------------------

NamesResultsModel::NamesResultsModel(QList<Row> rows, QObject* parent)
    : QAbstractListModel(parent)
    , _rows(std::move(rows))
{
}

QList<NamesResultsModel::Row> NamesResultsModel::rowsOf(const IRCChannel& channel)
{
    // One snapshot of the prefixes instead of a lookup per user: the users
    // are the stored spellings, the snapshot's keys too.
    const QHash<QString, QString> modes = channel.userModes();
    QList<Row> rows;
    rows.reserve(channel.users().size());
    for (const QString& nick : channel.users())
        rows.append({ nick, modes.value(nick) });
    return rows;
}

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

int NamesResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant NamesResultsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = _rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NickRole:
        return row.nick;
    case PrefixRole:
        return row.prefix;
    case BadgeKindRole:
        return int(badgeKind(row.prefix));
    default:
        return {};
    }
}

QHash<int, QByteArray> NamesResultsModel::roleNames() const
{
    return { { NickRole, "nick" }, { PrefixRole, "prefix" }, { BadgeKindRole, "badgeKind" } };
}

// --- LIST -------------------------------------------------------------------------

ListResultsModel::ListResultsModel(const QList<ChannelListEntry>& entries, QObject* parent)
    : QAbstractListModel(parent)
    , _rows(entries)
{
    // Colour and style codes would show as boxes in a plain line.
    for (ChannelListEntry& entry : _rows)
        if (entry.topic)
            entry.topic = IRCColorParser::stripIRCFormatting(*entry.topic);
}

int ListResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant ListResultsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ChannelListEntry& entry = _rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case ChannelRole:
        return entry.channel;
    case UsersRole:
        return entry.users;
    case TopicRole:
        return entry.topic.value_or(QString());
    case HasTopicRole:
        return entry.topic.has_value();
    case UsersTextRole:
        return plural::count(entry.users, u"usuario", u"usuarios");
    default:
        return {};
    }
}

QHash<int, QByteArray> ListResultsModel::roleNames() const
{
    return { { ChannelRole, "channel" },
             { UsersRole, "users" },
             { TopicRole, "topic" },
             { HasTopicRole, "hasTopic" },
             { UsersTextRole, "usersText" } };
}

// --- WHO --------------------------------------------------------------------------

WhoResultsModel::WhoResultsModel(const QList<WhoEntry>& entries, QObject* parent)
    : QAbstractListModel(parent)
    , _rows(entries)
{
}

int WhoResultsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant WhoResultsModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const WhoEntry& entry = _rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NickRole:
        return entry.nick;
    case UserHostRole:
        return entry.username + QLatin1Char('@') + entry.host;
    case RealnameRole:
        return entry.realname;
    case StatusRole:
        return entry.status;
    default:
        return {};
    }
}

QHash<int, QByteArray> WhoResultsModel::roleNames() const
{
    return { { NickRole, "nick" }, { UserHostRole, "userHost" }, { RealnameRole, "realname" }, { StatusRole, "status" } };
}
