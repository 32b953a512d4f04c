import QtQuick
import Wyrmlight

// The command chips of one group of the werewolf sheet, wrapping as the
// width asks.
Flow {
    id: flow

    // werewolfCommand values, in order.
    property var commands: []
    property real textScale: 1

    // A chip was used.
    signal chosen(string command)

    spacing: 8

    Repeater {
        model: flow.commands
        delegate: WerewolfChip {
            id: chip
            required property werewolfCommand modelData
            // The flow, through the parent: a delegate does not reach the
            // ids around it.
            readonly property WerewolfChipFlow host: chip.parent as WerewolfChipFlow
            objectName: "werewolfChip_" + chip.modelData.command
            command: chip.modelData.command
            label: chip.modelData.label
            textScale: chip.host ? chip.host.textScale : 1
            onClicked: if (chip.host) chip.host.chosen(chip.command)
        }
    }
}
