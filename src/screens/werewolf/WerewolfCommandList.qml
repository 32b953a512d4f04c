import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The werewolf sheet's groups, each a heading over its chips.
ColumnLayout {
    id: list

    // werewolfCommandGroup values, top to bottom.
    property var groups: []
    property real textScale: 1

    // A chip was used.
    signal chosen(string command)

    spacing: 14

    Repeater {
        model: list.groups
        delegate: ColumnLayout {
            id: group
            required property werewolfCommandGroup modelData
            // The list, through the parent: a delegate does not reach the
            // ids around it.
            readonly property WerewolfCommandList host: group.parent as WerewolfCommandList
            readonly property real textScale: group.host ? group.host.textScale : 1
            Layout.fillWidth: true
            spacing: 8
            Label {
                id: heading
                Layout.fillWidth: true
                text: group.modelData.heading
                textFormat: Text.PlainText
                font.pixelSize: 13 * group.textScale
                font.bold: true
                color: Theme.primaryText
                Accessible.role: Accessible.Heading
                Accessible.name: heading.text
            }
            WerewolfChipFlow {
                Layout.fillWidth: true
                commands: group.modelData.commands
                textScale: group.textScale
                onChosen: (command) => { if (group.host) group.host.chosen(command) }
            }
        }
    }
}
