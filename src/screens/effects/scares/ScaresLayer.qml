pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Wyrmlight

// The scare stage over everything: the one clip slot in the top-level
// overlay and the animated bodies above the page.
// The chat screen holds one; its state puts itself behind the effects tools
// while it lives.
Item {
    id: root
    objectName: "scaresLayer"

    readonly property ScareStageState stage: stageState
    // A clip is on screen.
    readonly property bool showing: stageState.clipSlot.entry !== 0
    ScareStageState {
        id: stageState
        bodies: bodiesLayer.bodies
    }
    ScareBodiesLayer {
        id: bodiesLayer
        anchors.fill: parent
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
        visible: root.showing
        background: null
        enter: null
        exit: null
        contentItem: ClipEventView {
            slot: stageState.clipSlot
        }
    }
}
