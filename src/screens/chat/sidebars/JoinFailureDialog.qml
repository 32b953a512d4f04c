import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Chat
import Wyrmlight.Controls

// A JOIN the server refused: why, and for a wrong key a field to try again
// with one.
ReactionDialogFrame {
    id: root
    objectName: "joinFailureDialog"

    // The chat screen's state: it joins with the typed key.
    property var controller
    property string channel
    property string message
    property bool asksForKey: false

    function show(channel, title, message, asksForKey) {
        root.channel = channel
        root.title = title
        root.message = message
        root.asksForKey = asksForKey
        keyField.text = ""
        open()
    }

    // Enter in the field: only a key that is not blank closes and joins.
    function submitKey() {
        if (controller.retryJoinWithKey(channel, keyField.text))
            close()
    }
    // The retry button closes in any case; a blank key joins nothing.
    function retryWithKey() {
        const typed = keyField.text
        close()
        controller.retryJoinWithKey(channel, typed)
    }

    onOpened: if (asksForKey) keyField.forceActiveFocus()

    ColumnLayout {
        anchors.fill: parent
        spacing: 14

        Label {
            objectName: "joinFailureText"
            Layout.fillWidth: true
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15 * root.textScale
            color: Theme.textPrimary
        }

        ColumnLayout {
            visible: root.asksForKey
            Layout.fillWidth: true
            spacing: 6
            Label {
                text: qsTr("Contraseña del canal")
                font.pixelSize: 13 * root.textScale
                font.bold: true
                color: Theme.textSecondary
            }
            ReactionKeyField {
                id: keyField
                textScale: root.textScale
                objectName: "joinFailureKeyField"
                Layout.fillWidth: true
                placeholderText: qsTr("Introduce la clave para entrar")
                Accessible.name: qsTr("Contraseña del canal")
                onAccepted: root.submitKey()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Item { Layout.fillWidth: true }
            DialogTextButton {
                objectName: "joinFailureOkButton"
                text: qsTr("Entendido")
                textScale: root.textScale
                onClicked: root.close()
            }
            DialogTextButton {
                objectName: "joinFailureRetryButton"
                visible: root.asksForKey
                text: qsTr("Reintentar con clave")
                textScale: root.textScale
                filledColor: Theme.primary
                textColor: Theme.onPrimary
                onClicked: root.retryWithKey()
            }
        }
    }
}
