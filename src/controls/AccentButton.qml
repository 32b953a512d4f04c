import QtQuick
import QtQuick.Controls
import Wyrmlight

// The screen's main action: filled with the theme's primary colour.
Button {
    id: root

    implicitHeight: 48
    font.pixelSize: 16
    font.bold: true

    contentItem: Label {
        text: root.text
        font: root.font
        color: root.enabled ? Theme.onPrimary : Qt.rgba(Theme.onPrimary.r, Theme.onPrimary.g, Theme.onPrimary.b, 0.6)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: 10
        color: root.enabled ? (root.down ? Qt.darker(Theme.primary, 1.15) : Theme.primary)
                            : Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.35)
        Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: 13
            color: "transparent"
            border.width: 2
            border.color: Theme.focusColor
            visible: root.visualFocus
        }
    }
}
