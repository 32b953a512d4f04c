import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The room menu, a sheet from the bottom edge: join, and for the owner the
// streamer switch of the own entry and the room's deletion. Every row closes
// the sheet first.
Drawer {
    id: root

    required property VoiceChannelsSectionState section
    property real textScale: 1

    objectName: "voiceRoomMenu"
    // The room it is about, named as the heading shows it.
    onAboutToShow: root.contentItem.parent.Accessible.name = root.section.menuRoomName
    parent: Overlay.overlay
    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 560
    height: Math.min(content.implicitHeight + 24, parent ? parent.height * 0.9 : 500)
    padding: 0

    Connections {
        target: root.section
        function onMenuChanged() {
            if (root.section.menuOpen)
                root.open()
            else
                root.close()
        }
    }
    onClosed: root.section.closeMenu()

    background: Item {
        Rectangle {
            width: Math.min(parent.width, 560)
            height: parent.height + radius
            anchors.horizontalCenter: parent.horizontalCenter
            color: Theme.surface
            radius: 16
        }
    }

    ColumnLayout {
        id: content
        width: Math.min(parent.width, 560)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 12
        spacing: 0

        Label {
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 4
            text: root.section.menuRoomName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: Math.round(16 * root.textScale)
            font.bold: true
            color: Theme.textPrimary
            Accessible.role: Accessible.Heading
        }
        VoiceRoomMenuList {
            Layout.fillWidth: true
            section: root.section
            textScale: root.textScale
        }
    }
}
