import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Acción Personalizada": an emoji and a label kept among the user's actions
// and sent at once to `nick`. "Guardar y enviar" with a blank field keeps the
// dialog open and says why (CustomActionDialogState decides).
Dialog {
    id: root
    objectName: "customActionDialog"

    property real textScale: 1
    readonly property CustomActionDialogState dialogState: actionState

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openFor(nick) {
        actionState.reset(nick)
        emojiField.text = ""
        labelField.text = ""
        root.open()
        emojiField.forceActiveFocus()
    }

    CustomActionDialogState {
        id: actionState
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }

    title: qsTr("Acción Personalizada")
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

    component Field: TextField {
        id: field
        property real textScale: 1
        Layout.fillWidth: true
        placeholderTextColor: Theme.textSecondary
        font.pixelSize: 14 * textScale
        color: Theme.textPrimary
        background: Rectangle {
            radius: 8
            color: Theme.background
            border.width: field.activeFocus ? 2 : 1
            border.color: Theme.primary
        }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 4

        Label {
            text: qsTr("Emoji")
            color: Theme.textSecondary
            font.pixelSize: 12 * root.textScale
        }
        Field {
            id: emojiField
            objectName: "customActionEmoji"
            textScale: root.textScale
            placeholderText: qsTr("Ej: 🎉")
            Accessible.name: qsTr("Emoji")
            onTextEdited: {
                actionState.emoji = text
                if (text !== actionState.emoji)
                    text = actionState.emoji
            }
            onAccepted: labelField.forceActiveFocus()
        }
        Label {
            objectName: "customActionEmojiCounter"
            Layout.alignment: Qt.AlignRight
            text: actionState.emojiCounter
            color: Theme.textSecondary
            font.pixelSize: 12 * root.textScale
        }
        Item { implicitHeight: 8 }
        Label {
            text: qsTr("Etiqueta")
            color: Theme.textSecondary
            font.pixelSize: 12 * root.textScale
        }
        Field {
            id: labelField
            objectName: "customActionLabel"
            textScale: root.textScale
            placeholderText: qsTr("Ej: Fiesta")
            Accessible.name: qsTr("Etiqueta")
            onTextEdited: {
                actionState.label = text
                if (text !== actionState.label)
                    text = actionState.label
            }
            onAccepted: if (actionState.submit()) root.close()
        }
        Label {
            objectName: "customActionError"
            Layout.fillWidth: true
            visible: actionState.error !== ""
            text: actionState.error
            color: Theme.errorText
            font.pixelSize: 12 * root.textScale
            wrapMode: Text.Wrap
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: "customActionCancel"
            text: qsTr("Cancelar")
            textScale: root.textScale
            Layout.bottomMargin: 20
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "customActionSubmit"
            text: qsTr("Guardar y enviar")
            textScale: root.textScale
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            onClicked: if (actionState.submit()) root.close()
        }
    }
}
