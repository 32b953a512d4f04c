import QtQuick
import QtQuick.Controls
import Wyrmlight

// A round button that jumps to the newest message, with the number of
// messages that arrived meanwhile in a pill.
AbstractButton {
    id: root

    // The pill's text for the number of new messages ("99+" from 100 on).
    property string countText
    property color color: Theme.primary

    implicitWidth: 44
    implicitHeight: 44
    text: qsTr("Ir a los mensajes nuevos")
    Accessible.name: text + ", " + countText
    ToolTip.visible: hovered
    ToolTip.text: text
    ToolTip.delay: 500

    contentItem: Icon {
        name: "arrow_downward"
        size: 24
        color: Theme.contrastOn(root.color)
    }
    background: Rectangle {
        radius: width / 2
        color: root.down ? Qt.darker(root.color, 1.15) : root.color
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.15)
    }

    Rectangle {
        objectName: "newMessagesCount"
        anchors.horizontalCenter: parent.right
        anchors.horizontalCenterOffset: -6
        anchors.verticalCenter: parent.top
        anchors.verticalCenterOffset: 4
        height: 18
        width: Math.max(18, pillText.implicitWidth + 10)
        radius: 9
        color: Theme.error
        Label {
            id: pillText
            anchors.centerIn: parent
            text: root.countText
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 10
            font.bold: true
        }
    }
}
