import QtQuick
import Wyrmlight
import Wyrmlight.Effects

// The effects layer over a plain page, for the pictures of the overlays.
Rectangle {
    objectName: "effectsStage"
    color: Theme.background

    Text {
        anchors.centerIn: parent
        text: "#orbelnet"
        color: Theme.textSecondary
        font.pixelSize: 28
    }
    EffectsLayer {
        objectName: "stageEffects"
        anchors.fill: parent
    }
}
