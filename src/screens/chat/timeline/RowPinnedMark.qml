import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

// "Mensaje fijado por …" under a compact row pinned for everyone. It is the
// row's last line and compact rows follow each other without a gap: the
// mark keeps some room below itself, so it reads as part of its own row and
// not as a label of the next message's header.
Item {
    id: mark

    property string pinnedBy
    property real textScale: 1
    // Room above the badge and below it, before the next row.
    readonly property int spaceAbove: 2
    readonly property int spaceBelow: 6

    function colorAt(c, alpha) { return Qt.rgba(c.r, c.g, c.b, c.a * alpha) }

    implicitWidth: badge.width
    implicitHeight: spaceAbove + badge.height + spaceBelow

    Rectangle {
        id: badge
        objectName: "pinnedBadge"
        y: mark.spaceAbove
        width: markRow.implicitWidth + 16
        height: markRow.implicitHeight + 8
        radius: 8
        color: mark.colorAt(Theme.primary, 0.1)
        border.color: mark.colorAt(Theme.primary, 0.3)
        Row {
            id: markRow
            anchors.centerIn: parent
            spacing: 4
            Icon { name: "push_pin"; size: 12; color: Theme.primaryText; anchors.verticalCenter: parent.verticalCenter }
            Label {
                text: qsTr("Mensaje fijado")
                textFormat: Text.PlainText
                font.pixelSize: 11 * mark.textScale
                font.weight: Font.Medium
                color: Theme.primaryText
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
}
