#pragma once

#include "app_export.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>

// What the app's flat list models share: no row has rows below it, an index
// that is not one of the list's rows answers nothing, and the roles QML
// reads are named once, when the model is made. A subclass counts its rows
// and answers one role of one row.
class APP_EXPORT RowListModel : public QAbstractListModel {
    Q_OBJECT

public:
    virtual int count() const = 0;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override { return _roleNames; }

protected:
    RowListModel(QHash<int, QByteArray> roleNames, QObject* parent);

    // `role` of the row `row` (0 <= row < count()); an invalid value for a
    // role the row does not have.
    virtual QVariant rowData(int row, int role) const = 0;

private:
    const QHash<int, QByteArray> _roleNames;
};
