pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Respuestas rápidas": the saved phrases, a field to add one with Enter,
// and a button that asks for one in a dialog.
ColumnLayout {
    id: root
    spacing: 8
    Layout.fillWidth: true

    QuickRepliesSectionState {
        id: replies
    }

    Label {
        text: qsTr("Frases que puedes insertar con un clic junto al campo de mensaje")
        color: Theme.textSecondary
        font.pixelSize: 14
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    Label {
        objectName: "quickRepliesEmpty"
        visible: replies.replies.count === 0
        text: qsTr("Añade frases para usar como plantillas")
        color: Theme.textSecondary
        font.italic: true
        Layout.fillWidth: true
    }
    Repeater {
        model: replies.replies
        delegate: RowLayout {
            id: phrase
            required property int index
            required property string text
            spacing: 8
            Layout.fillWidth: true
            Label {
                text: phrase.text
                color: Theme.textPrimary
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                Layout.fillWidth: true
            }
            IconButton {
                objectName: "removeQuickReply"
                text: qsTr("Quitar")
                iconName: "remove_circle_outline"
                iconSize: 20
                iconColor: Theme.textSecondary
                onClicked: replies.removeAt(phrase.index)
            }
        }
    }
    RowLayout {
        spacing: 8
        Layout.fillWidth: true
        TextField {
            id: input
            objectName: "quickReplyInput"
            Accessible.name: qsTr("Nueva frase")
            placeholderText: qsTr("Nueva frase...")
            selectByMouse: true
            Layout.fillWidth: true
            onAccepted: {
                if (replies.add(text))
                    clear()
            }
        }
        IconButton {
            objectName: "addQuickReplyButton"
            text: qsTr("Añadir")
            iconName: "add_circle"
            iconColor: Theme.primaryText
            onClicked: addDialog.open()
        }
    }

    SettingsDialog {
        id: addDialog
        objectName: "addQuickReplyDialog"
        title: qsTr("Nueva respuesta rápida")
        onOpened: {
            dialogField.clear()
            dialogField.forceActiveFocus()
        }
        function tryAdd() {
            // Blank text adds nothing and the dialog stays.
            if (replies.add(dialogField.text))
                addDialog.close()
        }
        TextField {
            id: dialogField
            objectName: "quickReplyDialogField"
            Accessible.name: qsTr("Frase")
            width: parent.width
            placeholderText: qsTr("Ej: ¡Hola!")
            selectByMouse: true
            onAccepted: addDialog.tryAdd()
        }
        actions: [
            DialogTextButton {
                text: qsTr("Cancelar")
                onClicked: addDialog.close()
            },
            DialogTextButton {
                objectName: "quickReplyDialogAdd"
                text: qsTr("Añadir")
                onClicked: addDialog.tryAdd()
            }
        ]
    }
}
