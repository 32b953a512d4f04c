import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The profile screen's invitation to ask the station's DJ for a song; its
// button opens the song-request dialog for the station's channel, whatever
// conversation is current.
Rectangle {
    id: root
    objectName: "radioRequestProfileCard"

    // The song-request dialog the button opens: the root scope's (the one
    // the chat screen holds), unless another is handed.
    property RadioRequestDialogState dialogState: handle.state
    property real textScale: 1

    RadioRequestDialogHandle {
        id: handle
    }

    implicitWidth: 360
    implicitHeight: content.implicitHeight + 32
    radius: 16
    gradient: Gradient {
        orientation: Gradient.Vertical
        GradientStop { position: 0.0; color: "#2C1A4D" }
        GradientStop { position: 0.55; color: "#5B2A86" }
        GradientStop { position: 1.0; color: "#8E44AD" }
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        RowLayout {
            spacing: 8
            Icon {
                name: "queue_music"
                size: 22 * root.textScale
                color: "white"
            }
            Label {
                text: "TESSALY RADIO"
                textFormat: Text.PlainText
                font.pixelSize: 11 * root.textScale
                font.bold: true
                font.letterSpacing: 1.5
                color: Qt.rgba(1, 1, 1, 0.75)
            }
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Petición de canciones")
            textFormat: Text.PlainText
            font.pixelSize: 18 * root.textScale
            font.bold: true
            color: "white"
            elide: Text.ElideRight
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Pide tu tema favorito al DJ Quillon en %1.").arg(root.dialogState ? root.dialogState.stationChannel : "")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 14 * root.textScale
            color: Qt.rgba(1, 1, 1, 0.9)
        }
        Button {
            id: button
            objectName: "radioRequestProfileButton"
            Layout.fillWidth: true
            text: qsTr("Pedir canción")
            Accessible.name: text
            font.pixelSize: 14 * root.textScale
            font.bold: true
            enabled: root.dialogState !== null
            onClicked: root.dialogState.openForStation()
            background: Rectangle {
                radius: 18
                color: button.down ? "#EDE3F5" : "white"
            }
            contentItem: RowLayout {
                spacing: 6
                Item { Layout.fillWidth: true }
                Icon {
                    name: "send"
                    size: 18 * root.textScale
                    color: "#5B2A86"
                }
                Label {
                    text: button.text
                    textFormat: Text.PlainText
                    font: button.font
                    color: "#5B2A86"
                }
                Item { Layout.fillWidth: true }
            }
        }
    }
}
