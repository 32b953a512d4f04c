import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Responder a …": the quoted message and the answer. The decisions are the
// state's (a ReplyDialogState); a refusal stays shown in red with the text.
Dialog {
    id: root
    objectName: "replyDialog"

    property ReplyDialogState dialogState
    property real textScale: 1

    // Drawn by the header below; the title names the dialog for a screen reader.
    title: dialogState ? dialogState.title : ""
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(parent.width - 48, 480) : 480
    modal: true
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: RowLayout {
        spacing: 10
        Item { implicitWidth: 10 }
        Icon { name: "reply"; color: Theme.primaryText; Layout.topMargin: 20 }
        Label {
            objectName: "replyTitle"
            text: root.dialogState ? root.dialogState.title : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.bold: true
            font.pixelSize: 18 * root.textScale
            color: Theme.textPrimary
            topPadding: 20
            Layout.fillWidth: true
        }
    }

    contentItem: ColumnLayout {
        spacing: 12
        // The quoted message.
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: quote.implicitHeight + 16
            radius: 8
            color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.1)
            Rectangle {
                width: 3
                height: parent.height
                color: Theme.primary
            }
            Column {
                id: quote
                x: 11
                y: 8
                width: parent.width - 19
                spacing: 2
                Label {
                    text: root.dialogState ? root.dialogState.nick : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 12 * root.textScale
                    font.bold: true
                    color: Theme.primaryText
                }
                Label {
                    objectName: "replyQuote"
                    width: parent.width
                    text: root.dialogState ? root.dialogState.quote : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font.pixelSize: 11 * root.textScale
                    color: Theme.textSecondary
                }
            }
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(answerField.implicitHeight, 5 * 20 * root.textScale + 24)
            TextArea {
                id: answerField
                objectName: "replyField"
                Accessible.name: qsTr("Tu respuesta")
                placeholderText: qsTr("Tu respuesta...")
                wrapMode: TextEdit.Wrap
                font.pixelSize: 14 * root.textScale
                color: Theme.textPrimary
                placeholderTextColor: Theme.textSecondary
                background: Rectangle { radius: 8; color: Theme.background }
                onTextChanged: if (root.dialogState && root.dialogState.text !== text) root.dialogState.text = text
            }
        }
        Label {
            objectName: "replyError"
            visible: text !== ""
            text: root.dialogState ? root.dialogState.error : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.errorText
            font.pixelSize: 13 * root.textScale
            Layout.fillWidth: true
        }
    }

    footer: DialogButtonBox {
        background: null
        alignment: Qt.AlignRight
        DialogTextButton {
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            textScale: root.textScale
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "replySend"
            text: qsTr("Enviar")
            font.bold: true
            textScale: root.textScale
            onClicked: root.dialogState.submit()
        }
    }

    onOpened: answerField.forceActiveFocus()
    onClosed: if (dialogState) dialogState.close()

    Connections {
        target: root.dialogState
        function onOpenRequested() {
            answerField.text = root.dialogState.text
            root.open()
        }
        function onCloseRequested() { root.close() }
    }
}
