import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// One row of a services menu: the icon in front, the title as text. It sees
// nothing outside itself: its menu ties it up as it is made.
ItemDelegate {
    id: row

    required property string iconName
    required property string title
    required property string actionKey
    property real textScale: 1
    // The start of the objectName; the action key follows.
    property string namePrefix

    // The row was tapped.
    signal chosen(string actionKey)

    objectName: row.namePrefix + row.actionKey
    leftPadding: 24
    rightPadding: 24
    text: row.title
    Accessible.name: row.title
    onClicked: row.chosen(row.actionKey)

    contentItem: RowLayout {
        spacing: 16
        Icon {
            name: row.iconName
            size: 24
            color: Theme.primaryText
        }
        Label {
            Layout.fillWidth: true
            text: row.title
            textFormat: Text.PlainText
            font.pixelSize: 15 * row.textScale
            color: Theme.textPrimary
            wrapMode: Text.Wrap
        }
    }
}
