import QtQuick
import Wyrmlight

// A sender's avatar in a message row, drawn from the look the rows give:
// the letter (or robot icon) on its gradient, an optional soft shadow and
// border, and the aura's emoji as a badge in the corner.
Item {
    id: root
    objectName: "messageAvatar"

    // { nick, letter, size, from, to, shadow, border, borderWidth, aura, rounded }
    property var look: ({})
    signal tapped()

    readonly property real size: look.size !== undefined ? look.size : 40
    readonly property real corner: look.rounded === true ? size * 0.25 : size / 2

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Rectangle {
        visible: root.look.shadow !== undefined && root.look.shadow.a > 0
        y: 1
        width: root.size
        height: root.size
        radius: root.corner
        color: visible ? root.look.shadow : "transparent"
    }
    Rectangle {
        width: root.size
        height: root.size
        radius: root.corner
        border.width: root.look.borderWidth !== undefined ? root.look.borderWidth : 0
        border.color: root.look.border !== undefined && root.look.border.valid ? root.look.border : "transparent"
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: root.look.from !== undefined ? root.look.from : Theme.primary }
            GradientStop { position: 1; color: root.look.to !== undefined ? root.look.to : Theme.primary }
        }
        Text {
            objectName: "avatarLetter"
            anchors.centerIn: parent
            text: root.look.letter !== undefined ? root.look.letter : ""
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: root.size * 0.42
            font.bold: true
        }
    }
    Text {
        objectName: "avatarAura"
        visible: text !== ""
        text: root.look.aura !== undefined ? root.look.aura : ""
        textFormat: Text.PlainText
        font.pixelSize: Math.max(10, root.size * 0.34)
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: -2
        anchors.bottomMargin: -2
    }
    TapHandler { onTapped: root.tapped() }
}
