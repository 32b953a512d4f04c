/*
 * Serves a fixed list of layers to QML, one row per entry; the list is const, so no row changes
 * are signalled.
 */
#include "shell/shell_layer_model.h"

ShellLayerModel::ShellLayerModel(const QList<shell::LayerEntry>& layers, QObject* parent)
    : QAbstractListModel(parent)
    , _layers(layers)
{
}

int ShellLayerModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(_layers.size());
}

QVariant ShellLayerModel::data(const QModelIndex& index, int role) const
{
    // Turns away an index out of range or from another model, so at() stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const shell::LayerEntry& layer = _layers.at(index.row());
    switch (role) {
    case LayerSourceRole:
        return layer.source;
    case LayerZRole:
        return layer.z;
    default:
        return {};
    }
}

QHash<int, QByteArray> ShellLayerModel::roleNames() const
{
    return { { LayerSourceRole, QByteArrayLiteral("layerSource") }, { LayerZRole, QByteArrayLiteral("layerZ") } };
}
