pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The look of the settings pages' dialogs: a modal card over the window in
// the theme's surface colour, its title (after an optional icon) on top.
Dialog {
    id: root

    // A Material icon before the title, and its colour.
    property string titleIcon
    property color titleIconColor: Theme.primary

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 440, 440)
    modal: true
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: RowLayout {
        spacing: 8
        Item { implicitWidth: 12 }
        Icon {
            visible: root.titleIcon !== ""
            name: root.titleIcon
            size: 24
            color: root.titleIconColor
            Layout.topMargin: 20
        }
        Label {
            text: root.title
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 18
            color: Theme.textPrimary
            wrapMode: Text.Wrap
            topPadding: 20
            leftPadding: root.titleIcon !== "" ? 0 : 8
            rightPadding: 20
            Layout.fillWidth: true
        }
    }
    // The dialog's buttons, right-aligned in their order.
    property alias actions: actionsRow.data
    footer: Item {
        implicitHeight: actionsRow.implicitHeight + 20
        Row {
            id: actionsRow
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.top: parent.top
            spacing: 8
        }
    }
}
