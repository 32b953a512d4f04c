/*
 * Backs the switch list of a settings page without storing any switch's value. A view's request
 * for the checked state runs the row's read callback, and a flip runs its change callback. The
 * model's remaining work is to announce that role as changed, after a toggle or when a watched
 * holder reports a change, so that views read again.
 */
#include "screens/settings/switch_rows_model.h"

#include "providers/provider_scope.h"

SwitchRowsModel::SwitchRowsModel(QObject* parent)
    : RowListModel({
                       { KeyRole, "key" },
                       { TitleRole, "title" },
                       { SubtitleRole, "subtitle" },
                       { IconRole, "icon" },
                       { CheckedRole, "checked" },
                   },
                   parent)
{
}

void SwitchRowsModel::setRows(std::vector<Row> rows, const QList<NotifierBase*>& watched)
{
    beginResetModel();
    _rows = std::move(rows);
    endResetModel();
    // The model is the receiver, so Qt drops these connections when it is destroyed.
    for (NotifierBase* holder : watched)
        connect(holder, &NotifierBase::changed, this, &SwitchRowsModel::_refresh);
}

QVariant SwitchRowsModel::rowData(int i, int role) const
{
    const Row& row = _rows[size_t(i)];
    switch (role) {
    case KeyRole:
        return row.key;
    case TitleRole:
    case Qt::DisplayRole:
        return row.title;
    case SubtitleRole:
        return row.subtitle;
    case IconRole:
        return row.icon;
    case CheckedRole:
        // A row without a reader shows as off; calling an empty std::function would throw.
        return row.read ? row.read() : false;
    default:
        return {};
    }
}

void SwitchRowsModel::toggle(int row, bool requested)
{
    // Checked before the cast to size_t, where -1 would become a huge index.
    if (row < 0 || row >= count())
        return;
    if (const auto& change = _rows[size_t(row)].change)
        change(requested);
    // A holder that did not change (the same value again) still puts the
    // switch back where its value is.
    emit dataChanged(index(row), index(row), { CheckedRole });
}

bool SwitchRowsModel::toggleKey(const QString& key, bool requested)
{
    for (int i = 0; i < count(); ++i) {
        if (_rows[size_t(i)].key == key) {
            toggle(i, requested);
            return true;
        }
    }
    return false;
}

bool SwitchRowsModel::valueOf(const QString& key) const
{
    // With duplicate keys the first row answers, as in toggleKey.
    for (const Row& row : _rows)
        if (row.key == key)
            return row.read && row.read();
    return false;
}

QStringList SwitchRowsModel::keys() const
{
    QStringList out;
    for (const Row& row : _rows)
        out << row.key;
    return out;
}

void SwitchRowsModel::_refresh()
{
    // Without rows, index(count() - 1) would ask for row -1.
    if (!_rows.empty())
        emit dataChanged(index(0), index(count() - 1), { CheckedRole });
}
