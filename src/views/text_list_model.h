#pragma once

#include "app_export.h"
#include "views/row_list_model.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QStringList>

// A list of texts as a list model: one role, named by the subclass (and the
// display role), and a count to bind to.
class APP_EXPORT TextListModel : public RowListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    static constexpr int kTextRole = Qt::UserRole + 1;

    TextListModel(const QByteArray& roleName, QObject* parent);

    // Replaces the rows when `texts` differs from them.
    void setTexts(const QStringList& texts);
    const QStringList& texts() const { return _texts; }

    int count() const override { return int(_texts.size()); }

signals:
    void countChanged();

private:
    QVariant rowData(int i, int role) const override;

    QStringList _texts;
};
