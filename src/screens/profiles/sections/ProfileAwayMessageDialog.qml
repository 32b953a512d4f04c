import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Mensaje de Ausencia": the away text, prefilled with the current one. It
// closes on "Guardar" only once the text went out; otherwise it stays open
// and says why in red.
Dialog {
    id: root
    objectName: "profileAwayDialog"

    property ProfileAwaySectionState awayState: null

    function openWith(text) {
        messageArea.text = text
        root.open()
    }
    function save() {
        if (root.awayState && root.awayState.saveAwayMessage(messageArea.text))
            root.close()
    }

    title: qsTr("Mensaje de Ausencia")
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 420, 420)
    modal: true
    padding: 24
    topPadding: 12
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Label {
        text: root.title
        textFormat: Text.PlainText
        color: Theme.textPrimary
        font.pixelSize: 20
        font.bold: true
        padding: 24
        bottomPadding: 0
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    ColumnLayout {
        width: parent.width
        spacing: 6
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            contentWidth: availableWidth
            // Up to three lines show; more scroll.
            Layout.preferredHeight: Math.min(messageArea.implicitHeight,
                                             3 * messageArea.font.pixelSize * 1.4 + messageArea.topPadding
                                             + messageArea.bottomPadding)
            TextArea {
                id: messageArea
                objectName: "profileAwayDialogField"
                placeholderText: qsTr("Ej: Estoy ocupado, volveré pronto")
                wrapMode: TextEdit.Wrap
                color: Theme.textPrimary
                placeholderTextColor: Theme.textSecondary
                selectByMouse: true
                Accessible.name: qsTr("Mensaje de ausencia")
                background: Rectangle {
                    radius: 8
                    color: Theme.background
                    border.width: messageArea.activeFocus ? 2 : 1
                    border.color: Theme.primary
                }
            }
        }
        Label {
            objectName: "profileAwayDialogMessage"
            visible: text !== ""
            text: root.awayState ? root.awayState.dialogMessage : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.errorText
            font.pixelSize: 13
            Layout.fillWidth: true
            Layout.topMargin: 4
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: "profileAwayDialogCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            Layout.bottomMargin: 20
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "profileAwayDialogSave"
            text: qsTr("Guardar")
            font.bold: true
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            onClicked: root.save()
        }
    }

    onOpened: messageArea.forceActiveFocus()
}
