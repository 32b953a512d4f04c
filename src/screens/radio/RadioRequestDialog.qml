import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Pide tu canción": one line for the DJ bot, sent as ".pedir <texto>" to
// the radio's channel the dialog names. The state decides; a request
// the engine did not send keeps the dialog open with the reason.
Popup {
    id: root
    objectName: "radioRequestDialog"
    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    Component.onCompleted: root.contentItem.parent.Accessible.name = qsTr("Pide tu canción")

    // The root scope's dialog state (the chat screen opens it through the
    // radio actions); a test may hand another.
    property RadioRequestDialogState dialogState: handle.state
    property real textScale: 1

    // A snack bar for the screen: text, duration, Material icon, colour.
    signal snackBarRequested(string text, int durationMs, string icon, string color)

    RadioRequestDialogHandle {
        id: handle
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 460, 460)
    modal: true
    focus: true
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onOpened: field.forceActiveFocus()
    onClosed: if (root.dialogState) root.dialogState.close()

    Connections {
        target: root.dialogState
        // The state opens and closes the dialog; Escape and a click outside
        // close it here and tell the state.
        function onOpenChanged() {
            if (root.dialogState.open)
                root.open()
            else
                root.close()
        }
        function onSnackBarRequested(text, durationMs, icon, color) {
            root.snackBarRequested(text, durationMs, icon, color)
        }
    }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
    background: Rectangle {
        radius: 20
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0.0; color: "#2C1A4D" }
            GradientStop { position: 0.55; color: "#5B2A86" }
            GradientStop { position: 1.0; color: "#8E44AD" }
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                implicitWidth: 44 * root.textScale
                implicitHeight: implicitWidth
                radius: width / 2
                color: Qt.rgba(1, 1, 1, 0.16)
                Icon {
                    anchors.centerIn: parent
                    name: "radio"
                    size: 24 * root.textScale
                    color: "white"
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    text: "TESSALY RADIO"
                    textFormat: Text.PlainText
                    font.pixelSize: 11 * root.textScale
                    font.bold: true
                    font.letterSpacing: 1.5
                    color: Qt.rgba(1, 1, 1, 0.75)
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Pide tu canción")
                    textFormat: Text.PlainText
                    font.pixelSize: 20 * root.textScale
                    font.bold: true
                    color: "white"
                    elide: Text.ElideRight
                }
            }
            IconButton {
                objectName: "radioRequestCloseButton"
                iconName: "close"
                iconColor: "white"
                ToolTip.visible: hovered && Window.window !== null
                ToolTip.text: qsTr("Cerrar")
                Accessible.name: qsTr("Cerrar")
                onClicked: root.dialogState.close()
            }
        }

        Label {
            Layout.fillWidth: true
            text: qsTr("Escribe el título y/o artista. Quillon la añadirá a la lista del DJ.")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 14 * root.textScale
            color: Qt.rgba(1, 1, 1, 0.9)
        }

        // Where the request goes, before it goes.
        Label {
            objectName: "radioRequestTarget"
            Layout.fillWidth: true
            text: root.dialogState ? root.dialogState.targetText : ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 13 * root.textScale
            font.bold: true
            color: "white"
        }

        TextField {
            id: field
            objectName: "radioRequestField"
            Layout.fillWidth: true
            text: root.dialogState ? root.dialogState.text : ""
            onTextEdited: root.dialogState.text = text
            placeholderText: qsTr("Ej: Nacha Pop - Chica de ayer")
            placeholderTextColor: Qt.rgba(1, 1, 1, 0.55)
            Accessible.name: qsTr("Canción que pides")
            color: "white"
            font.pixelSize: 15 * root.textScale
            leftPadding: 40 * root.textScale
            EnterKey.type: Qt.EnterKeySend
            onAccepted: root.dialogState.enviarPeticion()
            background: Rectangle {
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.12)
                border.width: field.activeFocus ? 2 : 1
                border.color: Qt.rgba(1, 1, 1, field.activeFocus ? 0.8 : 0.3)
            }
            Icon {
                anchors.left: parent.left
                anchors.leftMargin: 10 * root.textScale
                anchors.verticalCenter: parent.verticalCenter
                name: "music_note"
                size: 20 * root.textScale
                color: Qt.rgba(1, 1, 1, 0.8)
            }
        }

        // Why the last request did not go out; the text stays for a retry.
        Label {
            objectName: "radioRequestError"
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.dialogState ? root.dialogState.error : ""
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 13 * root.textScale
            font.bold: true
            color: "#FFD6D6"
            padding: 8
            background: Rectangle { radius: 8; color: Qt.rgba(0.6, 0, 0.1, 0.45) }
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: hint.implicitHeight + 20
            radius: 10
            color: Qt.rgba(0, 0, 0, 0.35)
            RowLayout {
                id: hint
                anchors.fill: parent
                anchors.margins: 10
                spacing: 8
                Icon {
                    name: "terminal"
                    size: 18 * root.textScale
                    color: Qt.rgba(1, 1, 1, 0.8)
                }
                Label {
                    Layout.fillWidth: true
                    text: ".pedir <texto> — Añade tu petición a la lista del DJ"
                    textFormat: Text.PlainText
                    wrapMode: Text.WordWrap
                    font.family: "monospace"
                    font.pixelSize: 12 * root.textScale
                    color: Qt.rgba(1, 1, 1, 0.85)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Item { Layout.fillWidth: true }
            Button {
                id: cancelButton
                objectName: "radioRequestCancelButton"
                text: qsTr("Cancelar")
                flat: true
                Accessible.name: text
                font.pixelSize: 14 * root.textScale
                onClicked: root.dialogState.close()
                contentItem: Label {
                    text: cancelButton.text
                    textFormat: Text.PlainText
                    font: cancelButton.font
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Button {
                id: sendButton
                objectName: "radioRequestSendButton"
                text: qsTr("Enviar petición")
                Accessible.name: text
                font.pixelSize: 14 * root.textScale
                font.bold: true
                onClicked: root.dialogState.enviarPeticion()
                background: Rectangle {
                    radius: 18
                    color: sendButton.down ? "#EDE3F5" : "white"
                }
                contentItem: RowLayout {
                    spacing: 6
                    Icon {
                        name: "send"
                        size: 18 * root.textScale
                        color: "#5B2A86"
                    }
                    Label {
                        text: sendButton.text
                        textFormat: Text.PlainText
                        font: sendButton.font
                        color: "#5B2A86"
                    }
                }
            }
        }
    }
}
