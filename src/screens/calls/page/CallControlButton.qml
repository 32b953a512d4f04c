import QtQuick
import QtQuick.Controls
import Wyrmlight.Controls

// A round filled button of the call page with its caption below.
Column {
    id: root

    property string iconName
    property string caption
    property color fill: "#424242"
    property real textScale: 1

    signal clicked()

    spacing: 6

    RoundButton {
        id: button
        objectName: root.objectName + "Button"
        anchors.horizontalCenter: parent.horizontalCenter
        implicitWidth: 56
        implicitHeight: 56
        Accessible.name: root.caption
        ToolTip.visible: hovered && Window.window !== null
        ToolTip.text: root.caption
        ToolTip.delay: 500
        onClicked: root.clicked()
        contentItem: Icon {
            name: root.iconName
            size: 26
            color: "white"
        }
        background: Rectangle {
            radius: width / 2
            color: button.down ? Qt.darker(root.fill, 1.3) : (button.hovered ? Qt.lighter(root.fill, 1.15) : root.fill)
        }
    }
    Label {
        objectName: root.objectName + "Caption"
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.caption
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: 12 * root.textScale
    }
}
