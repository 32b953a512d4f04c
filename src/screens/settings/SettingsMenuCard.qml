pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// One card of the settings menu: the icon in the primary colour, the title,
// a subtitle of at most two lines, and at the end the card's own element
// (a chevron unless given). Clicking it, or Space or Enter while it has the
// focus, runs `activated`.
ItemDelegate {
    id: root

    property string iconName
    property string subtitle
    // What stands at the end instead of the chevron.
    property alias trailing: trailingSlot.data
    property bool hasTrailing: false

    signal activated()

    focusPolicy: Qt.StrongFocus
    padding: 16
    Accessible.role: Accessible.Button
    Accessible.name: root.text
    Accessible.description: root.subtitle
    onClicked: root.activated()
    Keys.onReturnPressed: root.activated()
    Keys.onEnterPressed: root.activated()

    // A slight elevation: a soft shadow under the surface-coloured card.
    background: Item {
        SoftShadow {
            anchors.fill: parent
            radius: 12
            blur: 4
            offsetY: 1
            color: Qt.rgba(0, 0, 0, Theme.isDark ? 0.35 : 0.14)
        }
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: Theme.surface
            border.width: root.visualFocus ? 2 : 0
            border.color: Theme.primary
            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: root.down ? Theme.focusColor : (root.hovered ? Theme.hoverColor : "transparent")
            }
        }
    }

    contentItem: RowLayout {
        spacing: 16
        Icon {
            name: root.iconName
            size: 24
            color: Theme.primaryText
            Layout.alignment: Qt.AlignVCenter
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label {
                text: root.text
                color: Theme.textPrimary
                font.pixelSize: 16
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                text: root.subtitle
                color: Theme.textSecondary
                font.pixelSize: 12
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Item {
            id: trailingSlot
            visible: root.hasTrailing
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
            Layout.alignment: Qt.AlignVCenter
        }
        Icon {
            visible: !root.hasTrailing
            name: "chevron_right"
            size: 24
            color: Theme.textSecondary
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
