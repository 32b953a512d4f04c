import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// What the channel panel holds under its header: the channel tree, the
// radio bar, and the buttons "Peticiones", "Unirse a un canal" and
// "Unirse multisala".
ColumnLayout {
    id: root

    // A ChatSidebars.
    required property var sidebars
    property real textScale: 1
    // The conversation on screen is a channel.
    property bool channelConversation: false

    // "Unirse a un canal": the screen opens its channel list.
    signal joinChannelRequested()
    // The radio bar's snack bars.
    signal radioSnackBarRequested(string text, int durationMs, string color, string actionLabel)

    spacing: 0

    ChannelTree {
        objectName: "channelTree"
        Layout.fillWidth: true
        Layout.fillHeight: true
        tree: root.sidebars.channelTree
        textScale: root.textScale
    }

    // The bar a feature puts under the tree (the radio's), while a channel
    // is on screen. It is made anew for each stretch of channels, so its
    // start runs again after a private conversation.
    ChatShell {
        id: shell
    }
    FeatureSlot {
        id: panelBar
        objectName: "channelPanelBar"
        active: root.sidebars.radioEnabled && root.channelConversation
        visible: panelBar.active
        Layout.fillWidth: true
        file: shell.slotSource("channelPanelBar")
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, color, actionLabel) =>
                             root.radioSnackBarRequested(text, durationMs, color, actionLabel)
    }

    component PanelButton: Button {
        id: panelButton
        property string iconName
        property bool raised: false
        property real textScale: 1
        Layout.fillWidth: true
        implicitHeight: Math.round(40 * panelButton.textScale)
        font.pixelSize: Math.round(13 * panelButton.textScale)
        Accessible.name: text
        contentItem: RowLayout {
            spacing: 6
            Item { Layout.fillWidth: true }
            Icon {
                name: panelButton.iconName
                size: Math.round(18 * panelButton.textScale)
                color: panelButton.raised ? Theme.onPrimary : Theme.primaryText
            }
            Label {
                text: panelButton.text
                textFormat: Text.PlainText
                font: panelButton.font
                color: panelButton.raised ? Theme.onPrimary : Theme.primaryText
                elide: Text.ElideRight
                Layout.maximumWidth: panelButton.availableWidth - 30
            }
            Item { Layout.fillWidth: true }
        }
        background: Rectangle {
            radius: 10
            color: panelButton.raised ? (panelButton.down ? Qt.darker(Theme.primary, 1.15) : Theme.primary)
                                      : (panelButton.down ? Theme.focusColor : panelButton.hovered ? Theme.hoverColor : "transparent")
            border.width: panelButton.raised ? 0 : 1
            border.color: Theme.primary
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.margins: 8
        spacing: 8

        PanelButton {
            objectName: "songRequestsButton"
            visible: root.sidebars.radioEnabled
            text: qsTr("Peticiones")
            iconName: "queue_music"
            textScale: root.textScale
            onClicked: root.sidebars.openSongRequests()
        }
        PanelButton {
            objectName: "joinChannelButton"
            text: qsTr("Unirse a un canal")
            iconName: "add"
            textScale: root.textScale
            raised: true
            onClicked: root.joinChannelRequested()
        }
        PanelButton {
            objectName: "multisalaButton"
            text: qsTr("Unirse multisala")
            iconName: "group_add"
            textScale: root.textScale
            onClicked: root.sidebars.openMultisala()
        }
    }
}
