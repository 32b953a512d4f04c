import QtQuick
import QtQuick.Controls
import Wyrmlight

// A selectable gender pill: icon and label; primary-tinted when chosen.
AbstractButton {
    id: root

    property string iconName
    property bool selected: false

    implicitHeight: 36
    implicitWidth: row.implicitWidth + 24
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: root.clicked()

    background: Rectangle {
        radius: height / 2
        color: root.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.2)
                             : (root.hovered ? Theme.hoverColor : "transparent")
        border.width: root.selected ? 2 : 1
        border.color: root.selected ? Theme.primary
                                    : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.4)
        Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }
        Behavior on border.color { ColorAnimation { duration: Theme.transitionDuration } }

        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: height / 2
            color: "transparent"
            border.width: 2
            border.color: Theme.focusColor
            visible: root.visualFocus
        }
    }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6
            Icon {
                name: root.iconName
                size: 18
                color: root.selected ? Theme.primaryText : Theme.textSecondary
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                text: root.text
                font.pixelSize: 13
                font.bold: root.selected
                color: root.selected ? Theme.primaryText : Theme.textSecondary
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
