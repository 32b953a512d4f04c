import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// One row of a profile section: the icon at the left, the label in small
// secondary text above the value.
RowLayout {
    id: row

    property string label
    property string value
    property string iconName

    spacing: 12
    Layout.fillWidth: true
    Layout.bottomMargin: 12

    Icon {
        name: row.iconName
        size: 20
        color: Theme.primaryText
        Layout.alignment: Qt.AlignTop
    }
    ColumnLayout {
        spacing: 2
        Layout.fillWidth: true
        Label {
            text: row.label
            color: Theme.textSecondary
            font.pixelSize: 12
            Layout.fillWidth: true
        }
        Label {
            text: row.value
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.pixelSize: 14
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Accessible.name: row.label + ": " + row.value
        }
    }
}
