import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "¿Salir de la aplicación?", opened by the main menu's "Salir". "Salir"
// answers with exitConfirmed() and closes; "Cancelar", Escape or a tap
// outside close it with no answer.
Dialog {
    id: root
    objectName: "exitDialog"

    // Multiplies every text size.
    property real textScale: 1

    signal exitConfirmed()

    title: qsTr("¿Salir de la aplicación?")
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 400, 400)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 12

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }

    background: Rectangle {
        radius: 16
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
    }
    header: Label {
        text: root.title
        color: Theme.textPrimary
        font.pixelSize: 20 * root.textScale
        font.bold: true
        padding: 24
        bottomPadding: 0
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        Label {
            objectName: "exitDialogText"
            text: qsTr("¿Estás seguro de que deseas cerrar la aplicación?")
            color: Theme.textSecondary
            font.pixelSize: 15 * root.textScale
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: "exitDialogCancel"
            text: qsTr("Cancelar")
            textScale: root.textScale
            Layout.bottomMargin: 20
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "exitDialogConfirm"
            text: qsTr("Salir")
            textScale: root.textScale
            filledColor: "#F44336"
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            onClicked: {
                root.exitConfirmed()
                root.close()
            }
        }
    }
}
