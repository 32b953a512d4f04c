import QtQuick
import Wyrmlight

// A nick's round avatar: a circle on a gradient of the nick's colour with
// the nick's initial, or the given icon (robots). Pictures come later; until
// then every avatar is drawn this way.
Item {
    id: root

    property string nick
    property string initial: nick.length > 0 ? nick.charAt(0).toUpperCase() : "?"
    property real diameter: 40
    // An emoji drawn instead of the initial.
    property string icon
    property color ringStart: Theme.primary
    property color ringEnd: Qt.rgba(ringStart.r, ringStart.g, ringStart.b, 0.7)
    property color borderColor: "transparent"
    property real borderWidth: 0
    property bool robot: false
    // The role prefix, drawn as a small badge ("" for none).
    property string prefix

    implicitWidth: diameter
    implicitHeight: diameter
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        border.width: root.borderWidth
        border.color: root.borderColor
        gradient: Gradient {
            GradientStop { position: 0.0; color: root.ringStart }
            GradientStop { position: 1.0; color: root.ringEnd }
        }

        Text {
            anchors.centerIn: parent
            text: root.icon !== "" ? root.icon : root.initial
            textFormat: Text.PlainText
            font.pixelSize: root.diameter * (root.icon !== "" ? 0.5 : 0.45)
            font.bold: true
            color: Theme.contrastOn(root.ringStart)
        }
    }

    Rectangle {
        visible: root.prefix !== "" && !root.robot
        width: root.diameter * 0.42
        height: width
        radius: width / 2
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: -2
        color: Theme.surface
        border.width: 1
        border.color: root.ringStart

        Text {
            anchors.centerIn: parent
            text: root.prefix
            textFormat: Text.PlainText
            font.pixelSize: parent.height * 0.7
            font.bold: true
            color: Theme.textPrimary
        }
    }
}
