import QtQuick
import Wyrmlight
import Wyrmlight.Controls

// The thread's reply count under a message that has replies; a tap opens
// the thread. Nothing shows while the text is empty.
Rectangle {
    id: badge
    objectName: "threadBadge"

    property string text
    property real textScale: 1

    signal opened()

    function colorAt(c, alpha) { return Qt.rgba(c.r, c.g, c.b, c.a * alpha) }

    visible: text !== ""
    width: visible ? threadRow.implicitWidth + 16 : 0
    height: visible ? threadRow.implicitHeight + 8 : 0
    radius: 8
    color: colorAt(Theme.accent, 0.1)
    border.color: colorAt(Theme.accent, 0.3)
    Row {
        id: threadRow
        anchors.centerIn: parent
        spacing: 4
        Icon { name: "reply"; size: 14; color: Theme.accentText; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: badge.text
            textFormat: Text.PlainText
            font.pixelSize: 11 * badge.textScale
            color: Theme.accentText
        }
    }
    TapHandler { onTapped: badge.opened() }
}
