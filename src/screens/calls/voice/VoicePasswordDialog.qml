import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

// "Sala protegida": the password of the room being joined, hidden as it is
// typed and handed over exactly as typed. Return does nothing of its own.
Dialog {
    id: root

    required property VoiceChannelsSectionState section
    property real textScale: 1

    objectName: "voicePasswordDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 360, 360)
    modal: true
    padding: 20
    title: qsTr("Sala protegida")
    closePolicy: Popup.CloseOnEscape

    Connections {
        target: root.section
        function onPasswordDialogChanged() {
            if (root.section.passwordDialogOpen) {
                field.text = ""
                root.open()
            } else {
                root.close()
            }
        }
    }
    onOpened: field.forceActiveFocus()
    // Escape: as "Cancelar".
    onClosed: {
        root.section.cancelPassword()
        field.text = ""
    }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Label {
        text: root.title
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: 18 * root.textScale
        color: Theme.textPrimary
        elide: Text.ElideRight
        padding: 20
        bottomPadding: 0
    }

    WebTextInput {
        id: field
        objectName: "voicePasswordField"
        width: parent.width
        obscureText: true
        font.pixelSize: 14 * root.textScale
        color: Theme.textPrimary
        placeholderTextColor: Theme.textSecondary
        inputMethodHints: Qt.ImhHiddenText | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
        Accessible.name: root.section.passwordHint
        // What a screen reader reads of a password field (Qt hides its name).
        Accessible.description: root.section.passwordHint
        background: Rectangle {
            radius: 8
            color: Theme.background
            border.width: field.activeFocus ? 2 : 1
            border.color: field.activeFocus ? Theme.primary : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5)
        }
        // The hint names the room, which is a stranger's text: drawn as
        // plain text, never as markup (a field's own placeholder would read
        // tags in it).
        Label {
            objectName: "voicePasswordHint"
            anchors.fill: parent
            leftPadding: field.leftPadding
            rightPadding: field.rightPadding
            visible: field.length === 0 && field.preeditText === ""
            text: root.section.passwordHint
            textFormat: Text.PlainText
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            font: field.font
            color: Theme.textSecondary
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "voicePasswordCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            textScale: root.textScale
            onClicked: root.section.cancelPassword()
        }
        DialogTextButton {
            objectName: "voicePasswordSubmit"
            text: qsTr("Entrar")
            textScale: root.textScale
            onClicked: root.section.submitPassword(field.text)
        }
    }
}
