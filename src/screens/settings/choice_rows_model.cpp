/*
 * Lists choices and marks the one whose key equals what the `selected` callback returns, so the
 * selection itself is not stored here. Using a row hands its key to the `choose` callback. After
 * that, or when a watched holder changes, the views are told to read the mark again.
 */
#include "screens/settings/choice_rows_model.h"

#include "providers/provider_scope.h"

ChoiceRowsModel::ChoiceRowsModel(QObject* parent)
    : RowListModel({ { KeyRole, "key" },
                     { LabelRole, "label" },
                     { IconRole, "icon" },
                     { SelectedRole, "selected" } },
                   parent)
{
}

void ChoiceRowsModel::setChoices(std::vector<Choice> choices, std::function<QString()> selected,
                                 std::function<void(const QString&)> choose, const QList<NotifierBase*>& watched)
{
    beginResetModel();
    _choices = std::move(choices);
    _selected = std::move(selected);
    _choose = std::move(choose);
    endResetModel();
    for (NotifierBase* holder : watched)
        connect(holder, &NotifierBase::changed, this, &ChoiceRowsModel::_refresh);
}

QVariant ChoiceRowsModel::rowData(int i, int role) const
{
    const Choice& c = _choices[size_t(i)];
    switch (role) {
    case KeyRole:
        return c.key;
    case LabelRole:
    case Qt::DisplayRole:
        return c.label;
    case IconRole:
        return c.icon;
    case SelectedRole:
        return c.key == selectedKey();
    default:
        return {};
    }
}

void ChoiceRowsModel::choose(int row)
{
    if (row < 0 || row >= rowCount() || !_choose)
        return;
    _choose(_choices[size_t(row)].key);
    // Also needed when the holder kept its value and so may not have signalled a change.
    _refresh();
}

bool ChoiceRowsModel::chooseKey(const QString& key)
{
    for (int i = 0; i < rowCount(); ++i) {
        if (_choices[size_t(i)].key == key) {
            choose(i);
            return true;
        }
    }
    return false;
}

void ChoiceRowsModel::_refresh()
{
    // An empty list has no last row to name. The whole range is announced because the row losing
    // the mark changes along with the one gaining it.
    if (!_choices.empty())
        emit dataChanged(index(0), index(rowCount() - 1), { SelectedRole });
}
