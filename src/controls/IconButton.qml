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
    // A button that leaves the window while its tip waits out the delay
    // (a row scrolled away, a sheet closing) must not open the tip nowhere.
    ToolTip.visible: hovered && text !== "" && root.Window.window !== null
    ToolTip.text: text
    ToolTip.delay: 500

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
