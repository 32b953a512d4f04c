import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The rows of the room menu, as the section state lists them; the danger
// row in red.
ColumnLayout {
    id: list

    property VoiceChannelsSectionState section
    property real textScale: 1

    spacing: 0

    Repeater {
        model: list.section ? list.section.menuEntries : []
        delegate: ItemDelegate {
            id: row
            required property voiceRoomMenuEntry modelData
            // The list, through the parent: a delegate does not reach the
            // ids around it.
            readonly property VoiceRoomMenuList host: row.parent as VoiceRoomMenuList
            readonly property real textScale: row.host ? row.host.textScale : 1
            Layout.fillWidth: true
            objectName: "voiceRoomMenu_" + row.modelData.action
            text: row.modelData.label
            Accessible.name: row.modelData.label
            onClicked: if (row.host && row.host.section) row.host.section.chooseMenuEntry(row.modelData.action)
            contentItem: RowLayout {
                spacing: 12
                Icon {
                    name: row.modelData.icon
                    size: Math.round(22 * row.textScale)
                    color: row.modelData.danger ? Theme.errorText : Theme.textSecondary
                }
                Label {
                    Layout.fillWidth: true
                    text: row.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.pixelSize: Math.round(14 * row.textScale)
                    color: row.modelData.danger ? Theme.errorText : Theme.textPrimary
                }
            }
        }
    }
}
