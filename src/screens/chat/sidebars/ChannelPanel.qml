import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The channel panel: its header, the channel tree and the buttons under it.
ChatSidePanel {
    id: panel

    // The screen's state.
    required property ChatScreenState chat
    signal radioSnackBarRequested(string text, int durationMs, string color, string actionLabel)

    objectName: "channelPanel"
    visible: chat.showChannelSidebar
    panelWidth: chat.channelSidebarWidth
    color: chat.sidebarColor
    title: qsTr("Canales y Mensajes")

    headerTools: IconButton {
        objectName: "hideChannelsButton"
        text: qsTr("Ocultar canales")
        iconName: "chevron_left"
        iconColor: Theme.onPrimary
        onClicked: panel.chat.showChannelSidebar = false
    }

    ChannelSidebarBody {
        anchors.fill: parent
        sidebars: panel.chat.sidebars
        textScale: panel.textScale
        channelConversation: panel.chat.isChannelConversation
        onRadioSnackBarRequested: (text, durationMs, color, actionLabel) =>
                                  panel.radioSnackBarRequested(text, durationMs, color, actionLabel)
        onJoinChannelRequested: panel.chat.openChannelList()
    }
}
