/*
 * Serves rows of nicks whose text is stored here, while the invited and network roles are looked
 * up in the state's two sets at each request.
 */
#include "screens/network_services/multisala/multisala_nick_model.h"

MultisalaNickModel::MultisalaNickModel(const QSet<QString>& selected, const QSet<QString>& network, QObject* parent)
    : RowListModel({
                       { NickRole, "nick" },
                       { DetailRole, "detail" },
                       { SelectedRole, "selected" },
                       { NetworkRole, "network" },
                   },
                   parent)
    , _selected(selected)
    , _network(network)
{
}

void MultisalaNickModel::setRows(QList<Row> rows)
{
    // The old count is taken first, so replacing five rows with five others resets the views
    // without countChanged.
    const int before = count();
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void MultisalaNickModel::invitationsChanged()
{
    // An empty list has no last row: count() - 1 would be -1 and give an invalid index.
    if (_rows.isEmpty())
        return;
    emit dataChanged(index(0), index(count() - 1), { SelectedRole, NetworkRole });
}

QVariant MultisalaNickModel::rowData(int i, int role) const
{
    const Row& row = _rows.at(i);
    switch (role) {
    case Qt::DisplayRole:
    case NickRole:
        return row.nick;
    case DetailRole:
        return row.detail;
    case SelectedRole:
        return _selected.contains(row.nick);
    case NetworkRole:
        return _network.contains(row.nick);
    default:
        return {};
    }
}
