/*
 * Serves a string list as rows, resetting the whole model on a change.
 */
#include "views/text_list_model.h"

TextListModel::TextListModel(const QByteArray& roleName, QObject* parent)
    : RowListModel({ { kTextRole, roleName } }, parent)
{
}

void TextListModel::setTexts(const QStringList& texts)
{
    if (texts == _texts)
        return;
    // Taken before _texts is overwritten: replacing two texts with two others resets the rows
    // without countChanged().
    const bool countChanges = texts.size() != _texts.size();
    beginResetModel();
    _texts = texts;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

QVariant TextListModel::rowData(int i, int role) const
{
    if (role == kTextRole || role == Qt::DisplayRole)
        return _texts.at(i);
    return {};
}
