import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

// A masked key field of the event dialogs; `revealable` adds the eye that
// shows or hides the text.
WebTextInput {
    id: root

    property bool revealable: false
    property bool revealed: false
    // Multiplies the text size.
    property real textScale: 1

    obscureText: !revealed
    implicitHeight: 46 * textScale
    leftPadding: 14
    rightPadding: revealable ? 48 : 14
    color: Theme.textPrimary
    placeholderTextColor: Theme.textSecondary
    selectionColor: Theme.primary
    selectedTextColor: Theme.onPrimary
    font.pixelSize: 15 * textScale

    background: Rectangle {
        radius: 10
        color: Theme.background
        border.width: root.activeFocus ? 2 : 1.5
        border.color: root.activeFocus ? Theme.primary : Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.6)
    }

    IconButton {
        objectName: root.objectName + "Eye"
        visible: root.revealable
        text: root.revealed ? qsTr("Ocultar contraseña") : qsTr("Mostrar contraseña")
        iconName: root.revealed ? "visibility_off" : "visibility"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        onClicked: root.revealed = !root.revealed
    }
}
