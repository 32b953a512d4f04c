import QtQuick
import QtQuick.Controls
import Wyrmlight

// A dialog's action: a text button in the primary colour, or, with
// `filledColor`, a filled one.
Button {
    id: root

    // The fill; transparent for a plain text button.
    property color filledColor: "transparent"
    // On a fill, white or black, whichever reads on it.
    property color textColor: _filled ? Theme.contrastOn(filledColor) : Theme.primaryText
    // Multiplies the text size.
    property real textScale: 1

    readonly property bool _filled: filledColor.a > 0

    implicitHeight: 40
    leftPadding: 16
    rightPadding: 16
    font.pixelSize: 14 * textScale
    font.weight: Font.Medium
    Accessible.name: text

    contentItem: Label {
        text: root.text
        font: root.font
        color: root.enabled ? root.textColor : Qt.rgba(root.textColor.r, root.textColor.g, root.textColor.b, 0.4)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 8
        color: root._filled ? (root.down ? Qt.darker(root.filledColor, 1.15) : root.filledColor)
                            : (root.down ? Theme.focusColor : (root.hovered ? Theme.hoverColor : "transparent"))
        opacity: root.enabled ? 1 : 0.5
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: 11
            color: "transparent"
            border.width: 2
            border.color: Theme.focusColor
            visible: root.visualFocus
        }
    }
}
