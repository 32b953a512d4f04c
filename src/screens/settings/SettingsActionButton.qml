pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// An outlined button with an icon before its text, in the primary colour
// (or `tint`).
Button {
    id: root

    property string iconName
    property color tint: Theme.primary

    implicitHeight: 44
    Accessible.name: text
    background: Rectangle {
        radius: 10
        color: root.down ? Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.15)
                         : (root.hovered ? Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.07) : "transparent")
        border.width: root.visualFocus ? 2 : 1
        border.color: root.tint
    }
    contentItem: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Icon { name: root.iconName; size: 20; color: root.tint; visible: root.iconName !== "" }
        Label { text: root.text; color: root.tint; font.weight: Font.Medium; elide: Text.ElideRight }
        Item { Layout.fillWidth: true }
    }
}
