import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The call sheet of one conversation: the conference of a channel or a
// video call with a person, and a voice message.
Drawer {
    id: root
    objectName: "callSheet"
    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    Component.onCompleted: root.contentItem.parent.Accessible.name = qsTr("Llamadas")

    property real textScale: 1
    property string target
    property bool channel: false

    // "video" or "voice" for `target`; the sheet has closed.
    signal chosen(string target, string value)

    function openFor(conversation, isChannel) {
        target = conversation
        channel = isChannel
        open()
    }

    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 560
    height: rows.implicitHeight + 24
    padding: 0

    background: Item {
        Rectangle {
            width: Math.min(parent.width, 560)
            height: parent.height + radius
            anchors.horizontalCenter: parent.horizontalCenter
            color: Theme.surface
            radius: 16
        }
    }

    component SheetRow: ItemDelegate {
        id: sheetRow
        property string iconName
        property real textScale: 1
        Layout.fillWidth: true
        Accessible.name: text
        contentItem: RowLayout {
            spacing: 16
            Icon {
                name: sheetRow.iconName
                size: Math.round(24 * sheetRow.textScale)
                color: Theme.primaryText
            }
            Label {
                Layout.fillWidth: true
                text: sheetRow.text
                textFormat: Text.PlainText
                font.pixelSize: 15 * sheetRow.textScale
                color: Theme.textPrimary
                elide: Text.ElideRight
            }
        }
    }

    ColumnLayout {
        id: rows
        width: Math.min(parent.width, 560)
        anchors.horizontalCenter: parent.horizontalCenter
        y: 12
        spacing: 0
        Accessible.role: Accessible.List
        Accessible.name: qsTr("Llamadas")
        SheetRow {
            objectName: "callSheetVideo"
            iconName: root.channel ? "videocam" : "video_call"
            text: root.channel ? qsTr("Videoconferencia") : qsTr("Videollamada")
            textScale: root.textScale
            onClicked: {
                root.close()
                root.chosen(root.target, "video")
            }
        }
        SheetRow {
            objectName: "callSheetVoice"
            iconName: "mic"
            text: qsTr("Mensaje de voz")
            textScale: root.textScale
            onClicked: {
                root.close()
                root.chosen(root.target, "voice")
            }
        }
    }
}
