import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Editar mensaje": the text of an own message, changed for everyone. The
// decisions are the state's (an EditMessageDialogState); a refusal stays
// shown in red with the text kept.
Dialog {
    id: root
    objectName: "editMessageDialog"

    property EditMessageDialogState dialogState
    property real textScale: 1

    // Drawn by the header below; the title names the dialog for a screen reader.
    title: qsTr("Editar mensaje")
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(parent.width - 48, 480) : 480
    modal: true
    padding: 20
    topPadding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Label {
        text: qsTr("Editar mensaje")
        font.bold: true
        font.pixelSize: 18 * root.textScale
        color: Theme.textPrimary
        padding: 20
        bottomPadding: 8
        Accessible.role: Accessible.Heading
    }

    onOpened: {
        editField.forceActiveFocus()
        editField.cursorPosition = editField.length
    }
    onClosed: if (dialogState) dialogState.close()

    Connections {
        target: root.dialogState
        function onOpenRequested() {
            editField.text = root.dialogState.text
            root.open()
        }
        function onCloseRequested() { root.close() }
    }

    ColumnLayout {
        width: parent.width
        spacing: 8

        ScrollView {
            id: editScroll
            Layout.fillWidth: true
            // At most five visible lines.
            Layout.preferredHeight: Math.min(editField.implicitHeight,
                                             5 * editField.font.pixelSize * 1.4 + editField.topPadding + editField.bottomPadding)
            TextArea {
                id: editField
                objectName: "editMessageField"
                placeholderText: qsTr("Mensaje...")
                placeholderTextColor: Theme.textSecondary
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font.pixelSize: 15 * root.textScale
                color: Theme.textPrimary
                Accessible.name: qsTr("Mensaje")
                onTextChanged: if (root.dialogState) root.dialogState.text = text
                background: Rectangle {
                    radius: 8
                    color: Theme.background
                    border.width: editField.activeFocus ? 2 : 1
                    border.color: Theme.primary
                }
            }
        }
        Label {
            objectName: "editMessageError"
            visible: text.length > 0
            text: root.dialogState ? root.dialogState.error : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13 * root.textScale
            color: Theme.errorText
            Layout.fillWidth: true
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "editMessageCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            textScale: root.textScale
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "editMessageSave"
            text: qsTr("Guardar")
            textScale: root.textScale
            font.weight: Font.Bold
            onClicked: root.dialogState.save()
        }
    }
}
