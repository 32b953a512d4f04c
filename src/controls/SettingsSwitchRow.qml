pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// One switch of a settings page: icon, title, subtitle and the switch. The
// row changes nothing itself: `toggled` carries the value asked for, and the
// switch shows `checked`, which follows the stored entry.
Item {
    id: root

    property string iconName
    property string title
    property string subtitle
    property bool checked

    signal toggled(bool requested)

    implicitHeight: row.implicitHeight + 16
    Layout.fillWidth: true

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16
        Icon {
            name: root.iconName
            size: 22
            color: Theme.primaryText
            Layout.alignment: Qt.AlignVCenter
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Label {
                text: root.title
                color: Theme.textPrimary
                font.pixelSize: 16
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            Label {
                text: root.subtitle
                color: Theme.textSecondary
                font.pixelSize: 12
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
        }
        Switch {
            id: toggle
            objectName: "settingsSwitch"
            checked: root.checked
            Accessible.name: root.title
            palette.highlight: Theme.primary
            Layout.alignment: Qt.AlignVCenter
            // The switch moves by itself when used; it is put back to the
            // entry's value, which moves it again if the entry changed.
            onToggled: {
                const requested = checked
                checked = Qt.binding(() => root.checked)
                root.toggled(requested)
            }
        }
    }
}
