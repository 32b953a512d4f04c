import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "CANALES DE VOZ" in the channel panel: the heading with its create
// buttons and chevron, then, while expanded, one tile per voice or stream
// room (or a hint when there is none). The room menu, the password dialog
// and the create dialog open over the window. Every decision is the
// section state's; this only draws and forwards.
ColumnLayout {
    id: root

    property real textScale: 1
    // For the tiles, which reach it through their parent.
    readonly property VoiceChannelsSectionState sectionState: section
    // The section's messages; shown by the screen while the section lives.
    signal snackBarRequested(string text, int durationMs)

    objectName: "voiceChannelsSection"
    spacing: 2
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Canales de voz")

    VoiceChannelsSectionState {
        id: section
        onSnackBarRequested: (text, durationMs) => root.snackBarRequested(text, durationMs)
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 8
        spacing: 2

        Icon {
            name: "spatial_audio"
            size: Math.round(16 * root.textScale)
            color: Theme.textSecondary
        }
        AbstractButton {
            id: heading
            objectName: "voiceSectionHeading"
            Layout.fillWidth: true
            Layout.leftMargin: 4
            implicitHeight: Math.round(30 * root.textScale)
            text: qsTr("CANALES DE VOZ")
            Accessible.role: Accessible.Button
            Accessible.name: section.expanded ? qsTr("Canales de voz, contraer") : qsTr("Canales de voz, expandir")
            onClicked: section.toggleExpanded()
            contentItem: Label {
                text: heading.text
                textFormat: Text.PlainText
                font.pixelSize: Math.round(11 * root.textScale)
                font.bold: true
                font.letterSpacing: 0.8
                color: Theme.textSecondary
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
        }
        IconButton {
            objectName: "createVoiceRoomButton"
            text: qsTr("Crear sala de voz")
            iconName: "graphic_eq"
            iconSize: Math.round(18 * root.textScale)
            implicitWidth: Math.round(28 * root.textScale)
            implicitHeight: implicitWidth
            onClicked: section.openCreateDialog("voz")
        }
        IconButton {
            objectName: "createStreamButton"
            text: qsTr("Crear stream")
            iconName: "tv"
            iconSize: Math.round(18 * root.textScale)
            implicitWidth: Math.round(28 * root.textScale)
            implicitHeight: implicitWidth
            onClicked: section.openCreateDialog("stream")
        }
        IconButton {
            objectName: "voiceSectionChevron"
            text: section.expanded ? qsTr("Contraer canales de voz") : qsTr("Expandir canales de voz")
            iconName: section.expanded ? "expand_less" : "expand_more"
            iconSize: Math.round(18 * root.textScale)
            implicitWidth: Math.round(28 * root.textScale)
            implicitHeight: implicitWidth
            onClicked: section.toggleExpanded()
        }
    }

    Label {
        objectName: "voiceRoomsHint"
        visible: section.expanded && section.rooms.count === 0
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 8
        Layout.bottomMargin: 4
        text: qsTr("Sin salas todavía. Crea una con los botones +")
        textFormat: Text.PlainText
        font.pixelSize: Math.round(11 * root.textScale)
        font.italic: true
        color: Theme.textSecondary
        wrapMode: Text.Wrap
    }

    Repeater {
        model: section.expanded ? section.rooms : null
        delegate: VoiceRoomTile {
            id: roomTile
            // The section, through the parent: a delegate does not reach
            // the ids around it.
            readonly property VoiceChannelsSection host: roomTile.parent as VoiceChannelsSection
            section: roomTile.host ? roomTile.host.sectionState : null
            textScale: roomTile.host ? roomTile.host.textScale : 1
            Layout.fillWidth: true
        }
    }

    VoiceRoomMenu {
        section: section
        textScale: root.textScale
    }
    VoicePasswordDialog {
        section: section
        textScale: root.textScale
    }
    VoiceCreateDialog {
        section: section
        textScale: root.textScale
    }
}
