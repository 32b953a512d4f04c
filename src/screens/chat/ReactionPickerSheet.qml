import QtQuick
import QtQuick.Controls
import Wyrmlight

// The reaction picker: a sheet at the bottom of the window with the seven
// emoji; a tap toggles the own reaction on the message and closes it.
Popup {
    id: root
    objectName: "reactionPicker"

    property ReactionPickerState pickerState
    property real textScale: 1

    parent: Overlay.overlay
    x: 0
    y: parent ? parent.height - height : 0
    width: parent ? parent.width : 400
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

    contentItem: Flow {
        id: flow
        spacing: 12
        Repeater {
            model: root.pickerState ? root.pickerState.emojis : []
            delegate: AbstractButton {
                id: emojiButton
                required property string modelData
                objectName: "reactionEmoji"
                implicitWidth: glyph.implicitWidth + 8
                implicitHeight: glyph.implicitHeight + 4
                Accessible.name: modelData
                contentItem: Text {
                    id: glyph
                    text: emojiButton.modelData
                    textFormat: Text.PlainText
                    font.pixelSize: root.pickerState ? root.pickerState.emojiPixelSize : 28
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 8
                    color: emojiButton.down ? Theme.focusColor : (emojiButton.hovered ? Theme.hoverColor : "transparent")
                }
                onClicked: root.pickerState.choose(modelData)
            }
        }
    }

    onClosed: if (pickerState) pickerState.close()

    Connections {
        target: root.pickerState
        function onOpenRequested() { root.open() }
        function onCloseRequested() { root.close() }
    }
}
