import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// One command of the werewolf sheet: the bot's word in small even-width
// type, then what it does; the whole chip is the button.
Button {
    id: root

    property string command
    property string label
    property real textScale: 1

    Accessible.name: qsTr("%1 (.%2)").arg(root.label).arg(root.command)
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8

    contentItem: RowLayout {
        spacing: 8
        Label {
            text: root.command
            textFormat: Text.PlainText
            font.family: "monospace"
            font.pixelSize: 11 * root.textScale
            color: Theme.textSecondary
            Layout.alignment: Qt.AlignVCenter
        }
        Label {
            text: root.label
            textFormat: Text.PlainText
            font.pixelSize: 14 * root.textScale
            font.weight: Font.Medium
            color: Theme.textPrimary
            Layout.alignment: Qt.AlignVCenter
        }
    }
    background: Rectangle {
        radius: 18
        color: root.down ? Theme.focusColor : (root.hovered ? Theme.hoverColor
                                                            : Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.10))
        border.width: root.visualFocus ? 2 : 1
        border.color: root.visualFocus ? Theme.focusColor
                                       : Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.35)
    }
}
