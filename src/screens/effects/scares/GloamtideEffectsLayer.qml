pragma ComponentBehavior: Bound

import QtQuick
import Wyrmlight

// The scares that come by themselves while the chat screen is up. It draws
// nothing: what it starts shows on the scare stage of the top-level
// overlay. It keeps the bodies' images decoded so that the first of each
// kind shows at once.
Item {
    id: root
    objectName: "gloamtideEffects"

    readonly property GloamtideEffects scheduler: effects

    GloamtideEffects {
        id: effects
    }

    Repeater {
        model: effects.precache
        delegate: Image {
            required property string modelData
            visible: false
            asynchronous: true
            source: modelData
        }
    }

    // After the first frame of the screen.
    Component.onCompleted: Qt.callLater(effects.start)
}
