import QtQuick
import QtQuick.Controls
import Wyrmlight

// The reaction picker: a sheet at the bottom of the window with the seven
// emoji; a tap toggles the own reaction on the message and closes it. A
// dialog without header or footer, so that its title names it for a
// screen reader (a plain popup cannot carry a name).
Dialog {
    id: root
    objectName: "reactionPicker"
    title: qsTr("Reaccionar")
    header: null
    footer: null

    property ReactionPickerState pickerState
    property real textScale: 1

    parent: Overlay.overlay
    x: 0
    y: parent ? parent.height - height : 0
    width: parent ? parent.width : 400
    // Follows its content as answers arrive.
    height: Math.min(implicitHeight, parent ? parent.height : implicitHeight)
    modal: true
    padding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle {
        color: Theme.surface
        radius: 16
        // Square lower corners: the sheet sits on the window's edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    contentItem: ReactionPickerEmojis {
        pickerState: root.pickerState
    }

    onClosed: if (pickerState) pickerState.close()

    Connections {
        target: root.pickerState
        function onOpenRequested() { root.open() }
        function onCloseRequested() { root.close() }
    }
}
