pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Wyrmlight

// The scare stage over everything: the one clip slot in the top-level
// overlay (the animated bodies are drawn by the object set as `bodies`).
// The chat screen holds one; its state puts itself behind the effects tools
// while it lives.
Item {
    id: root
    objectName: "scaresLayer"

    readonly property ScareStageState stage: stageState
    // What draws the animated bodies (none: they are not shown).
    property alias bodies: stageState.bodies

    ScareStageState {
        id: stageState
    }

    Popup {
        objectName: "scareClipOverlay"
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0
        modal: false
        focus: false
        closePolicy: Popup.NoAutoClose
        visible: stageState.clipSlot.entry !== 0
        background: null
        enter: null
        exit: null
        contentItem: ClipEventView {
            slot: stageState.clipSlot
        }
    }
}
