import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Borrar historial del privado": confirms before the stored messages of
// the private conversation with one nick are deleted. "Borrar" closes the
// dialog first; the result comes back as a snack bar.
Dialog {
    id: root
    objectName: "clearPrivateHistoryDialog"

    property real textScale: 1
    readonly property ClearPrivateHistoryState dialogState: clearing

    // Same arguments as the moderation layer's snack bar.
    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openFor(nick) { return clearing.open(nick) }

    title: qsTr("Borrar historial del privado")
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 440, 440)
    modal: true
    padding: 24
    topPadding: 12
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: RowLayout {
        spacing: 8
        Icon {
            name: "warning"
            size: 24 * root.textScale
            color: Theme.readable("#FF9800")
            Layout.leftMargin: 24
            Layout.topMargin: 24
        }
        Label {
            text: root.title
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 18 * root.textScale
            color: Theme.textPrimary
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.topMargin: 24
            Layout.rightMargin: 24
            Accessible.role: Accessible.Heading
        }
    }

    ClearPrivateHistoryState {
        id: clearing
        onOpenRequested: root.open()
        onCloseRequested: root.close()
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }

    contentItem: Label {
        objectName: "clearPrivateHistoryText"
        text: clearing.text
        textFormat: Text.PlainText
        font.pixelSize: 14 * root.textScale
        color: Theme.textSecondary
        wrapMode: Text.Wrap
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: "clearPrivateHistoryCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            textScale: root.textScale
            Layout.bottomMargin: 20
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "clearPrivateHistoryConfirm"
            text: qsTr("Borrar")
            textColor: "#F44336"
            font.bold: true
            textScale: root.textScale
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            onClicked: clearing.confirm()
        }
    }

    // Escape, a tap outside and "Cancelar" delete nothing.
    onClosed: clearing.close()
}
