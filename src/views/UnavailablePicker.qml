import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// A picker under the composer that is not built yet: its title, "No
// disponible todavía" and a close button. The emoji, GIF and gift pickers
// stand in with it; each chooses nothing.
Rectangle {
    id: root

    property string title
    signal closeRequested()

    implicitHeight: 56
    color: Theme.surface
    Accessible.role: Accessible.Pane
    Accessible.name: title

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 8
        Label {
            text: root.title
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 13
            color: Theme.textPrimary
        }
        Label {
            objectName: "pickerUnavailable"
            text: qsTr("No disponible todavía")
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: Theme.textSecondary
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        IconButton {
            objectName: "pickerCloseButton"
            text: qsTr("Cerrar")
            iconName: "close"
            iconColor: Theme.textSecondary
            onClicked: root.closeRequested()
        }
    }
}
