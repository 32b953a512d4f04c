import QtQuick
import QtQuick.Controls
import Wyrmlight

// The participants of a room as small chips, wrapped: purple for a
// streamer, amber for a raised hand, neutral otherwise. They do nothing
// when tapped; hovering one shows its tooltip.
Flow {
    id: flow

    // VoiceRoomChip values.
    property var chips: []
    property real textScale: 1

    spacing: 4

    Repeater {
        model: flow.chips
        delegate: Rectangle {
            id: chip
            required property voiceRoomChip modelData
            // The flow, through the parent: a delegate does not reach the
            // ids around it.
            readonly property VoiceRoomChipFlow host: chip.parent as VoiceRoomChipFlow
            readonly property real textScale: chip.host ? chip.host.textScale : 1
            readonly property color tint: chip.modelData.tint === "streamer" ? "#9C27B0"
                                        : chip.modelData.tint === "hand" ? "#FFA000"
                                        : Theme.textSecondary
            implicitWidth: Math.min(chipLabel.implicitWidth + 12, chip.host ? chip.host.width : 200)
            implicitHeight: Math.round(18 * chip.textScale)
            radius: height / 2
            color: Qt.rgba(chip.tint.r, chip.tint.g, chip.tint.b, 0.18)
            border.width: 1
            border.color: Qt.rgba(chip.tint.r, chip.tint.g, chip.tint.b, 0.6)
            Accessible.role: Accessible.StaticText
            Accessible.name: chip.modelData.tooltip
            Text {
                id: chipLabel
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 12)
                text: chip.modelData.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.pixelSize: Math.round(10 * chip.textScale)
                color: Theme.textPrimary
            }
            HoverHandler { id: chipHover }
            // Nicks are strangers' text: drawn as plain text, never as markup.
            ToolTip {
                visible: chipHover.hovered
                delay: 500
                contentItem: Text {
                    text: chip.modelData.tooltip
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 12
                }
                background: Rectangle {
                    radius: 4
                    color: "#E0303030"
                }
            }
        }
    }
}
