import QtQuick
import QtQuick.Controls
import Wyrmlight

// A round button that shows only an icon. Its `text` is what screen readers
// say and what the tooltip shows.
ToolButton {
    id: root

    property string iconName
    property color iconColor: Theme.textSecondary
    property real iconSize: 22

    display: AbstractButton.IconOnly
    implicitWidth: 40
    implicitHeight: 40
    Accessible.name: text
    // The tip's delay is this button's own timer, not the shared tip's: a
    // button that leaves the window while the delay runs (a row scrolled
    // away and its bar unloaded, a sheet closing) stops its timer with it,
    // and the shared tip never opens with no window to open in.
    property bool tipDue: false
    onHoveredChanged: if (!hovered) tipDue = false
    Timer {
        interval: 500
        running: root.hovered && root.text !== ""
        onTriggered: root.tipDue = true
    }
    ToolTip.visible: tipDue && hovered && root.Window.window !== null
    ToolTip.text: text

    contentItem: Icon {
        name: root.iconName
        size: root.iconSize
        color: root.enabled ? root.iconColor : Qt.rgba(root.iconColor.r, root.iconColor.g, root.iconColor.b, 0.4)
    }
    background: Rectangle {
        radius: width / 2
        color: root.down ? Theme.focusColor : (root.hovered || root.visualFocus ? Theme.hoverColor : "transparent")
        // Reached with the keyboard: a ring in the icon's colour, which
        // stands out on whatever bar the button sits (a tinted header too).
        border.width: root.visualFocus ? 2 : 0
        border.color: root.iconColor
    }
}
