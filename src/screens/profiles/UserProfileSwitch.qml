import QtQuick
import QtQuick.Controls
import Wyrmlight

// The switch of a profile tile, in the tile's colour when on. It changes
// nothing itself: `requested` carries the value asked for, and the switch
// shows `value`, which follows the stored entry.
Switch {
    id: root

    property bool value
    property color tint: Theme.accent

    signal requested(bool on)

    checked: value
    padding: 4
    onToggled: {
        const asked = checked
        checked = Qt.binding(() => root.value)
        root.requested(asked)
    }

    indicator: Rectangle {
        implicitWidth: 44
        implicitHeight: 24
        x: root.width - width - root.rightPadding
        y: (root.height - height) / 2
        radius: height / 2
        color: root.checked ? root.tint : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.35)
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.focusColor
        Rectangle {
            width: 20
            height: 20
            radius: 10
            y: 2
            x: root.checked ? parent.width - width - 2 : 2
            color: root.down ? "#E0E0E0" : "#FFFFFF"
            Behavior on x {
                enabled: !Theme.reduceMotion
                NumberAnimation { duration: 120 }
            }
        }
    }
    contentItem: Item {}
}
