/*
 * Answers view queries for flat lists, letting only rows within count() through to the subclass's
 * rowData().
 */
#include "views/row_list_model.h"

RowListModel::RowListModel(QHash<int, QByteArray> roleNames, QObject* parent)
    : QAbstractListModel(parent)
    , _roleNames(std::move(roleNames))
{
}

int RowListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant RowListModel::data(const QModelIndex& index, int role) const
{
    // With 3 rows, row 3 stops here, so rowData() can index unchecked.
    if (!index.isValid() || index.model() != this || index.column() != 0 || index.row() >= count())
        return {};
    return rowData(index.row(), role);
}
