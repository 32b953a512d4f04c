import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight.Controls

// Inside an own message that waits to be sent: the countdown, "Enviar
// inmediatamente" and "Eliminar mensaje". Translucent white: it sits on the
// own bubble.
RowLayout {
    id: root
    objectName: "pendingIndicator"

    // "Enviando en 3s..." or "Enviando...".
    property string label
    property real textScale: 1
    property color tint: Qt.rgba(1, 1, 1, 0.8)

    signal sendNow()
    signal remove()

    spacing: 6

    SmallSpinner {
        color: root.tint
        running: root.visible
        Layout.alignment: Qt.AlignVCenter
    }
    Label {
        objectName: "pendingLabel"
        text: root.label
        textFormat: Text.PlainText
        font.pixelSize: 11 * root.textScale
        font.italic: true
        color: root.tint
    }
    Item { Layout.fillWidth: true }
    IconButton {
        objectName: "pendingSendNow"
        implicitWidth: 28
        implicitHeight: 28
        iconSize: 16
        iconColor: root.tint
        text: qsTr("Enviar inmediatamente")
        iconName: "send"
        onClicked: root.sendNow()
    }
    IconButton {
        objectName: "pendingRemove"
        implicitWidth: 28
        implicitHeight: 28
        iconSize: 16
        iconColor: root.tint
        text: qsTr("Eliminar mensaje")
        iconName: "close"
        onClicked: root.remove()
    }
}
