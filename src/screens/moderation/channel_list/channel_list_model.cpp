/*
 * Serves the browser's rows to QML by looking each one up through a separate list of indexes, both
 * owned elsewhere and held by reference, so they must outlive the model.
 */
#include "screens/moderation/channel_list/channel_list_model.h"

ChannelListModel::ChannelListModel(const QList<ChannelListRow>& rows, const QList<int>& order, QObject* parent)
    : QAbstractListModel(parent)
    , _rows(rows)
    , _order(order)
{
}

int ChannelListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(_order.size()); }

QVariant ChannelListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _order.size())
        return {};
    // With an order of 4, 0, 2, view row 1 shows _rows.at(0); at() needs each index to lie within
    // the rows.
    const ChannelListRow& row = _rows.at(_order.at(index.row()));
    switch (role) {
    case Qt::DisplayRole:
    case ChannelRole:
        return row.channel;
    case UsersRole:
        return row.users;
    case TopicRole:
        return row.topic;
    case IsOfficialRole:
        return row.isOfficial;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChannelListModel::roleNames() const
{
    return { { ChannelRole, "channel" }, { UsersRole, "users" }, { TopicRole, "topic" }, { IsOfficialRole, "isOfficial" } };
}
