import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Salir de la app", opened by the back action while a conversation is on
// screen. It always answers once, when it closes: closedWith(true) for
// "Salir", closedWith(false) for "Cancelar", Escape or a tap outside.
Dialog {
    id: root
    objectName: "backExitDialog"

    // Multiplies every text size.
    property real textScale: 1
    property bool _leave: false

    signal closedWith(bool leave)

    title: qsTr("Salir de la app")
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 400, 400)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 12

    onAboutToShow: _leave = false
    onClosed: closedWith(_leave)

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
            objectName: "backExitDialogText"
            text: qsTr("¿Deseas salir de la aplicación?")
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
            objectName: "backExitDialogCancel"
            text: qsTr("Cancelar")
            textScale: root.textScale
            Layout.bottomMargin: 20
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "backExitDialogConfirm"
            text: qsTr("Salir")
            textScale: root.textScale
            textColor: "#F44336"
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            onClicked: {
                root._leave = true
                root.close()
            }
        }
    }
}
