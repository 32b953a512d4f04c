import QtQuick
import QtQuick.Controls
import Wyrmlight

// "Mensaje fijado por …" under a compact row pinned for everyone.
Rectangle {
    id: mark
    objectName: "pinnedBadge"

    property string pinnedBy
    property real textScale: 1

    function colorAt(c, alpha) { return Qt.rgba(c.r, c.g, c.b, c.a * alpha) }

    width: markRow.implicitWidth + 16
    height: markRow.implicitHeight + 8
    radius: 8
    color: colorAt(Theme.primary, 0.1)
    border.color: colorAt(Theme.primary, 0.3)
    Row {
        id: markRow
        anchors.centerIn: parent
        spacing: 4
        Icon { name: "push_pin"; size: 12; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
        Label {
            text: qsTr("Mensaje fijado")
            textFormat: Text.PlainText
            font.pixelSize: 11 * mark.textScale
            font.weight: Font.Medium
            color: Theme.primary
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            visible: mark.pinnedBy !== ""
            text: qsTr("por %1").arg(mark.pinnedBy)
            textFormat: Text.PlainText
            font.pixelSize: 10 * mark.textScale
            font.italic: true
            color: mark.colorAt(Theme.textSecondary, 0.7)
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
