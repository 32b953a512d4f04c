import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The channel panel: its header, the channel tree and the buttons under it.
ChatSidePanel {
    id: panel

    // The panels of the chat screen.
    required property ChatPanelsState panels
    signal radioSnackBarRequested(string text, int durationMs, string color, string actionLabel)

    objectName: "channelPanel"
    visible: panels.showChannelSidebar
    panelWidth: panels.channelSidebarWidth
    color: panels.sidebarColor
    title: qsTr("Canales y Mensajes")

    headerTools: IconButton {
        objectName: "hideChannelsButton"
        text: qsTr("Ocultar canales")
        iconName: "chevron_left"
        iconColor: Theme.onPrimary
        onClicked: panel.panels.showChannelSidebar = false
    }

    ChannelSidebarBody {
        anchors.fill: parent
        sidebars: panel.panels.sidebars
        textScale: panel.textScale
        channelConversation: panel.panels.isChannelConversation
        onRadioSnackBarRequested: (text, durationMs, color, actionLabel) =>
                                  panel.radioSnackBarRequested(text, durationMs, color, actionLabel)
        onJoinChannelRequested: panel.panels.openChannelList()
    }
}
