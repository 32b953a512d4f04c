import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// A rounded button floating over the conversation that brings a hidden
// side panel back: an icon and a short text on the primary colour.
AbstractButton {
    id: root

    property string iconName
    // Multiplies the text size.
    property real textScale: 1

    leftPadding: 12
    rightPadding: 14
    topPadding: 8
    bottomPadding: 8
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.name: text
    HoverHandler { cursorShape: Qt.PointingHandCursor }

    contentItem: RowLayout {
        spacing: 6
        Icon {
            name: root.iconName
            size: 18 * root.textScale
            color: Theme.onPrimary
        }
        Label {
            text: root.text
            color: Theme.onPrimary
            font.pixelSize: 13 * root.textScale
            font.weight: Font.Medium
        }
    }
    background: Item {
        SoftShadow {
            anchors.fill: parent
            radius: height / 2
            color: Qt.rgba(0, 0, 0, 0.3)
            offsetY: 2
            blur: 6
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: root.down ? Qt.darker(Theme.primary, 1.15) : (root.hovered ? Qt.lighter(Theme.primary, 1.1) : Theme.primary)
            border.width: root.visualFocus ? 2 : 0
            border.color: Theme.focusColor
        }
    }
}
