import QtQuick
import Wyrmlight

// A sender's avatar in a message row, drawn from the look the rows give:
// the letter (or robot icon) on its gradient, an optional soft shadow and
// border, and the aura's emoji as a badge in the corner.
Item {
    id: root
    objectName: "messageAvatar"

    // The letter, size, gradient, shadow, border, aura and corners.
    property rowAvatar look
    signal tapped()

    readonly property real size: look.size
    readonly property real corner: look.rounded ? size * 0.25 : size / 2

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Rectangle {
        visible: root.look.shadow.valid && root.look.shadow.a > 0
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
        border.width: root.look.borderWidth
        border.color: root.look.border.valid ? root.look.border : "transparent"
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: root.look.from }
            GradientStop { position: 1; color: root.look.to }
        }
        Text {
            objectName: "avatarLetter"
            anchors.centerIn: parent
            text: root.look.letter
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: root.size * 0.42
            font.bold: true
        }
    }
    Text {
        objectName: "avatarAura"
        visible: text !== ""
        text: root.look.aura
        textFormat: Text.PlainText
        font.pixelSize: Math.max(10, root.size * 0.34)
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: -2
        anchors.bottomMargin: -2
    }
    TapHandler { onTapped: root.tapped() }
}
