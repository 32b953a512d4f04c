import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The frame the chat screen's event dialogs share: modal, centred over the
// window, closed by a tap outside or Escape, with the title on top.
Dialog {
    id: root

    // Multiplies every text size.
    property real textScale: 1

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 440, 440)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 20
    topPadding: 12

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }

    background: Rectangle {
        radius: 16
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.25)
    }

    header: Label {
        visible: text !== ""
        text: root.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        padding: 20
        bottomPadding: 0
        font.pixelSize: 19 * root.textScale
        font.bold: true
        color: Theme.textPrimary
        Accessible.role: Accessible.Heading
    }
}
