import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Mensaje temporal": the message disappears from this client after the
// chosen minutes. The decisions are the state's (a
// TemporaryMessageDialogState); a refusal stays shown in red.
Dialog {
    id: root
    objectName: "temporaryMessageDialog"

    property TemporaryMessageDialogState dialogState
    property real textScale: 1

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(parent.width - 48, 440) : 440
    modal: true
    padding: 20
    topPadding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: RowLayout {
        spacing: 8
        Item { implicitWidth: 12 }
        Icon { name: "timer"; size: 20; color: Theme.primaryText; Layout.topMargin: 12 }
        Label {
            text: qsTr("Mensaje temporal")
            font.bold: true
            font.pixelSize: 18 * root.textScale
            color: Theme.textPrimary
            topPadding: 20
            bottomPadding: 8
            Layout.fillWidth: true
            Accessible.role: Accessible.Heading
        }
    }

    onClosed: if (dialogState) dialogState.close()

    Connections {
        target: root.dialogState
        function onOpenRequested() { root.open() }
        function onCloseRequested() { root.close() }
    }

    ColumnLayout {
        width: parent.width
        spacing: 0

        Label {
            text: qsTr("Este mensaje se eliminará automáticamente después del tiempo seleccionado.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 14 * root.textScale
            color: Theme.textSecondary
            Layout.fillWidth: true
            Layout.bottomMargin: 16
        }
        Label {
            text: qsTr("Tiempo de expiración:")
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 14 * root.textScale
            color: Theme.textPrimary
            Layout.bottomMargin: 8
        }
        ExpiryChoiceFlow {
            dialogState: root.dialogState
            textScale: root.textScale
            Layout.fillWidth: true
        }
        Label {
            objectName: "temporaryMessageError"
            visible: text.length > 0
            text: root.dialogState ? root.dialogState.error : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13 * root.textScale
            color: Theme.errorText
            Layout.fillWidth: true
            Layout.topMargin: 12
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "temporaryMessageCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            textScale: root.textScale
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "temporaryMessageApply"
            text: qsTr("Aplicar")
            textScale: root.textScale
            font.weight: Font.Bold
            onClicked: root.dialogState.apply()
        }
    }
}
