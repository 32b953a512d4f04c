/*
 * Holds the channel list, which is replaced as a whole in one model reset, and supplies the
 * functions with which ChannelFilterModel reads, searches and shortens its entries.
 */
#include "screens/login/channel_directory_model.h"

ChannelDirectoryModel::ChannelDirectoryModel(QObject* parent)
    : RowListModel({ { NameRole, "name" }, { UsersRole, "users" }, { TopicRole, "topic" } }, parent)
{
}

QVariant ChannelDirectoryModel::rowData(int i, int role) const
{
    return roleData(_channels.at(i), role);
}

QVariant ChannelDirectoryModel::roleData(const ChannelInfo& c, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return c.name();
    case UsersRole:
        return c.users();
    case TopicRole:
        return c.topic();
    default:
        return {};
    }
}

void ChannelDirectoryModel::setChannels(QList<ChannelInfo> channels)
{
    // Compared before the move overwrites _channels. A new list of equal length resets the rows
    // but leaves countChanged() silent.
    const bool countChanges = channels.size() != _channels.size();
    beginResetModel();
    _channels = std::move(channels);
    endResetModel();
    if (countChanges)
        emit countChanged();
}

QList<ChannelInfo> filterChannels(const QList<ChannelInfo>& channels, const QString& query)
{
    const QString q = query.trimmed();
    if (q.isEmpty())
        return channels;
    QList<ChannelInfo> out;
    for (const ChannelInfo& c : channels)
        if (c.name().contains(q, Qt::CaseInsensitive) || c.topic().contains(q, Qt::CaseInsensitive))
            out.append(c);
    return out;
}

QString shortTopic(const QString& topic)
{
    if (topic.size() <= kMaxRowTopicChars)
        return topic;
    // Lengths are UTF-16 units. If the 60th unit of a longer topic opens a surrogate pair, `end`
    // drops to 59 and the row shows 59 units and the dots.
    int end = kMaxRowTopicChars;
    // Never split a surrogate pair.
    if (topic.at(end - 1).isHighSurrogate())
        --end;
    return topic.left(end) + QStringLiteral("...");
}
