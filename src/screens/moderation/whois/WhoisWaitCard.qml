import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

// The card shown while a WHOIS answer is awaited. A tap outside closes it;
// the wait itself goes on.
Dialog {
    id: root
    objectName: "whoisWaitCard"

    property string nick
    property real textScale: 1

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(360, parent ? parent.width - 32 : 360)
    padding: 20
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // The title names the dialog to screen readers; the card draws its own.
    title: qsTr("Consultando WHOIS de %1...").arg(root.nick)
    header: null
    footer: null

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }

    background: Item {
        SoftShadow {
            anchors.fill: parent
            radius: 16
            blur: 12
            offsetY: 4
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Theme.surface
        }
    }

    contentItem: Row {
        spacing: 16
        SmallSpinner {
            width: 22
            height: 22
            lineWidth: 3
            color: Theme.accent
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            objectName: "whoisWaitText"
            width: root.availableWidth - 22 - 16
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Consultando WHOIS de %1...").arg(root.nick)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15 * root.textScale
            font.weight: Font.DemiBold
            color: Theme.textPrimary
        }
    }
}
