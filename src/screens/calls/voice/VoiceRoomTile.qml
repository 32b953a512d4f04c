import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// One room of the voice rooms section: its mode, name, lock, "EN VIVO"
// badge, head count and action on one line, and a chip per participant
// under it. A tap leaves the current room or joins another; a long press
// asks for the room menu.
ItemDelegate {
    id: tile

    required property int index
    required property string roomId
    required property string name
    required property bool isStream
    required property bool hasPassword
    required property bool live
    required property int participantCount
    required property string participantsText
    required property bool isCurrent
    required property var chips
    property VoiceChannelsSectionState section
    property real textScale: 1

    readonly property color currentGreen: Theme.isDark ? "#69F0AE" : "#00873C"

    objectName: "voiceRoom_" + tile.index
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    Accessible.role: Accessible.ListItem
    Accessible.name: (tile.isStream ? qsTr("Stream %1") : qsTr("Sala de voz %1")).arg(tile.name)
                     + (tile.hasPassword ? ", " + qsTr("con contraseña") : "")
                     + (tile.live ? ", " + qsTr("en vivo") : "")
                     + ", " + tile.participantsText
                     + (tile.isCurrent ? ", " + qsTr("pulsa para salir") : "")
    Accessible.onPressAction: if (tile.section) tile.section.tapRoom(tile.index)
    onClicked: if (tile.section) tile.section.tapRoom(tile.index)
    onPressAndHold: if (tile.section) tile.section.longPressRoom(tile.index)

    background: Rectangle {
        radius: 8
        color: tile.isCurrent ? Qt.rgba(tile.currentGreen.r, tile.currentGreen.g, tile.currentGreen.b, 0.12)
                              : (tile.down ? Theme.focusColor : tile.hovered ? Theme.hoverColor : "transparent")
    }

    contentItem: ColumnLayout {
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Icon {
                name: tile.isStream ? "tv" : "graphic_eq"
                size: Math.round(16 * tile.textScale)
                color: tile.isCurrent ? tile.currentGreen : Theme.textSecondary
            }
            Label {
                objectName: "voiceRoomName"
                Layout.fillWidth: true
                text: tile.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: Math.round(13 * tile.textScale)
                font.weight: tile.isCurrent ? Font.DemiBold : Font.Normal
                color: Theme.textPrimary
            }
            Icon {
                visible: tile.hasPassword
                name: "lock"
                size: Math.round(14 * tile.textScale)
                color: Theme.textSecondary
            }
            Label {
                objectName: "voiceRoomLive"
                visible: tile.live
                text: qsTr("EN VIVO")
                textFormat: Text.PlainText
                font.pixelSize: Math.round(9 * tile.textScale)
                font.bold: true
                color: "white"
                leftPadding: 4
                rightPadding: 4
                topPadding: 1
                bottomPadding: 1
                background: Rectangle {
                    radius: 4
                    color: "#D32F2F"
                }
            }
            Label {
                text: tile.participantCount
                textFormat: Text.PlainText
                font.pixelSize: Math.round(12 * tile.textScale)
                color: Theme.textSecondary
            }
            Icon {
                name: tile.isCurrent ? "call_end" : "login"
                size: Math.round(16 * tile.textScale)
                color: tile.isCurrent ? "#E53935" : Theme.textSecondary
            }
        }

        VoiceRoomChipFlow {
            visible: tile.chips.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: Math.round(22 * tile.textScale)
            chips: tile.chips
            textScale: tile.textScale
        }
    }
}
