#include "screens/network_services/multisala/multisala_nick_model.h"

MultisalaNickModel::MultisalaNickModel(const QSet<QString>& selected, const QSet<QString>& network, QObject* parent)
    : QAbstractListModel(parent)
    , _selected(selected)
    , _network(network)
{
}

void MultisalaNickModel::setRows(QList<Row> rows)
{
    const int before = count();
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
    if (count() != before)
        emit countChanged();
}

void MultisalaNickModel::invitationsChanged()
{
    if (_rows.isEmpty())
        return;
    emit dataChanged(index(0), index(count() - 1), { SelectedRole, NetworkRole });
}

int MultisalaNickModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant MultisalaNickModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row& row = _rows.at(index.row());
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

QHash<int, QByteArray> MultisalaNickModel::roleNames() const
{
    return {
        { NickRole, "nick" },
        { DetailRole, "detail" },
        { SelectedRole, "selected" },
        { NetworkRole, "network" },
    };
}
