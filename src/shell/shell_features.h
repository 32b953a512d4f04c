#pragma once

// The features of the chat screen, each with the layer it puts over the
// screen. A feature's handlers register on the router when its layer's
// state is built; this table is the one place that names the layers.

#include <QList>
#include <QString>

namespace shell {

struct LayerEntry {
    // The layer's QML file: its module's folder under qrc:/qt/qml/Wyrmlight
    // and its path inside the module (Radio/RadioRequestDialog.qml).
    QString source;
    // Its place in the stacking order over the screen.
    int z = 0;
};

// Every layer, in the order they stack.
const QList<LayerEntry>& chatLayers();

} // namespace shell
