#pragma once

// The features of the chat screen, each with the layer it puts over the
// screen. A feature's handlers register on the router when its layer's
// state is built; this table is the one place that names the layers.

#include <QList>
#include <QString>

namespace shell {

struct LayerEntry {
    // The layer's QML file, from the module's top folder.
    QString source;
    // Its place in the stacking order over the screen.
    int z = 0;
};

// Every layer, in the order they stack.
const QList<LayerEntry>& chatLayers();

} // namespace shell
