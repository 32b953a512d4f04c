pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Window
import Wyrmlight
import Wyrmlight.Effects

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

    // The clip over every screen, dialog and popup, in the window's own
    // content item above the popup overlay and below the bodies. No popup:
    // a popup would take the wheel; the clip takes only the tap that ends
    // it, so the wheel and keys reach the screen below.
    Item {
        objectName: "scareClipOverlay"
        parent: root.Window.window ? root.Window.window.contentItem : root
        anchors.fill: parent
        z: 1000090
        visible: root.showing
        ClipEventView {
            anchors.fill: parent
            slot: stageState.clipSlot
        }
    }
}
