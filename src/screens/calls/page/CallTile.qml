import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight.Controls

// One participant of the call page: the video, or a circle with the
// initial and the label; a corner label with the microphone's state.
Item {
    id: root

    required property string identity
    required property string label
    required property string initial
    required property bool muted
    required property bool showsVideo
    property real textScale: 1
    property int labelMaxWidth: 120

    // Where the video goes, in the tile's coordinates.
    readonly property rect videoRect: Qt.rect(frame.x, frame.y, frame.width, frame.height)

    objectName: "callTile_" + identity
    Accessible.role: Accessible.ListItem
    Accessible.name: root.muted ? qsTr("%1, micrófono silenciado").arg(root.label) : root.label

    Rectangle {
        id: frame
        anchors.fill: parent
        anchors.margins: 6
        radius: 12
        // Open in the middle when the video shows through from below.
        color: root.showsVideo ? "transparent" : "#1E1E1E"
        border.color: "#2C2C2C"
        border.width: root.showsVideo ? 0 : 1

        ColumnLayout {
            visible: !root.showsVideo
            anchors.centerIn: parent
            width: parent.width - 24
            spacing: 8
            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: Math.min(72, frame.height * 0.4)
                implicitHeight: implicitWidth
                radius: width / 2
                color: "#3949AB"
                Label {
                    anchors.centerIn: parent
                    text: root.initial
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: parent.height * 0.45
                    font.bold: true
                }
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.label
                textFormat: Text.PlainText
                color: "white"
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 15 * root.textScale
            }
            Icon {
                Layout.alignment: Qt.AlignHCenter
                visible: root.muted
                name: "mic_off"
                size: 20
                color: "#EF5350"
            }
        }

        Rectangle {
            objectName: "callTileCorner"
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 8
            radius: 6
            color: Qt.rgba(0, 0, 0, 0.6)
            implicitWidth: cornerRow.implicitWidth + 12
            implicitHeight: cornerRow.implicitHeight + 6
            Row {
                id: cornerRow
                anchors.centerIn: parent
                spacing: 4
                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.muted ? "mic_off" : "mic"
                    size: 14
                    color: root.muted ? "#EF5350" : "#66BB6A"
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, root.labelMaxWidth)
                    text: root.label
                    textFormat: Text.PlainText
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 12 * root.textScale
                }
            }
        }
    }
}
