#include "views/text_list_model.h"

TextListModel::TextListModel(const QByteArray& roleName, QObject* parent)
    : QAbstractListModel(parent)
    , _roleName(roleName)
{
}

void TextListModel::setTexts(const QStringList& texts)
{
    if (texts == _texts)
        return;
    const bool countChanges = texts.size() != _texts.size();
    beginResetModel();
    _texts = texts;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

int TextListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant TextListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    if (role == kTextRole || role == Qt::DisplayRole)
        return _texts.at(index.row());
    return {};
}

QHash<int, QByteArray> TextListModel::roleNames() const { return { { kTextRole, _roleName } }; }
