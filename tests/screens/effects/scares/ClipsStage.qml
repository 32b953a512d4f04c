import QtQuick
import Wyrmlight
import Wyrmlight.Effects

// A chat-like ground under the scare clip slot, for the pictures.
Rectangle {
    id: stage
    objectName: "clipsStage"
    color: Theme.background

    readonly property ClipSlot slot: clipSlot

    ClipSlot {
        id: clipSlot
    }

    Column {
        x: 24
        y: 24
        spacing: 10
        Repeater {
            model: ["ana: ¿alguien para una partida esta noche?", "beto: yo me apunto", "cris: 🎃🎃🎃"]
            delegate: Text {
                required property string modelData
                text: modelData
                color: Theme.textPrimary
                font.pixelSize: 16
            }
        }
    }

    ClipEventView {
        anchors.fill: parent
        slot: clipSlot
    }
}
