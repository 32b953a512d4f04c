import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The line to type and its send button.
Rectangle {
    // The screen's state and its text scale.
    required property ChatScreenState chat
    property real textScale: 1

    // Sends the typed line; the field empties once it went out.
    function sendTyped() {
        if (chat.send(composerInput.text))
            chat.composerText = ""
    }

    implicitHeight: composerRow.implicitHeight + 20
    color: Theme.surface
    Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }

    RowLayout {
        id: composerRow
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        WebTextInput {
            id: composerInput
            objectName: "chatComposerInput"
            Layout.fillWidth: true
            text: chat.composerText
            onTextChanged: chat.composerText = text
            placeholderText: qsTr("Escribe un mensaje...")
            implicitHeight: Math.max(44, contentHeight + topPadding + bottomPadding)
            leftPadding: 12
            font.pixelSize: 15 * textScale
            color: Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            selectionColor: Theme.primary
            selectedTextColor: Theme.onPrimary
            focus: true
            onAccepted: sendTyped()
            background: Rectangle {
                radius: 10
                color: Theme.background
                border.width: composerInput.activeFocus ? 2 : 1
                border.color: composerInput.activeFocus ? Theme.primary : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5)
            }
        }
        IconButton {
            objectName: "chatSendButton"
            text: qsTr("Enviar")
            iconName: "send"
            iconColor: Theme.primary
            onClicked: sendTyped()
        }
    }
}
