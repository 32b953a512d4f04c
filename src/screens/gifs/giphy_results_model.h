#pragma once

#include "app_export.h"
#include "services/giphy_service.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The hits of the GIF picker's last search, in the answer's order.
class APP_EXPORT GiphyResultsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The GIF picker's state owns its results")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        UrlRole = Qt::UserRole + 1, // the grid's rendition
        OriginalUrlRole,            // the full-size rendition, the one sent
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    // Replaces every row.
    void setResults(const QList<GiphyResult>& results);
    const QList<GiphyResult>& results() const { return _results; }
    // The hit of a row; none out of range.
    const GiphyResult* at(int row) const;
    int count() const { return int(_results.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<GiphyResult> _results;
};
