#pragma once

// One of the shell's tables of layers as a list QML reads typed: each row
// the layer's QML file and its place in the stacking order. The roles are
// not called `source` and `z`: a Loader delegate has properties of those
// names already, and a required property of the same name would hide them.

#include "app_export.h"
#include "shell/shell_features.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

class APP_EXPORT ShellLayerModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
public:
    enum Role {
        // The layer's QML file, from the modules' top folder
        // (Radio/RadioRequestDialog.qml): a string.
        LayerSourceRole = Qt::UserRole + 1,
        // Its place in the stacking order: an int.
        LayerZRole,
    };
    Q_ENUM(Role)

    explicit ShellLayerModel(const QList<shell::LayerEntry>& layers, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const QList<shell::LayerEntry> _layers;
};
