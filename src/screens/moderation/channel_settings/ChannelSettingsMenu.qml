import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Configuración del Canal": the sheet from the bottom edge with what the
// own user may do in one channel, and the mode dialog it opens. openFor
// reads the own rights once (ChannelSettingsMenuState decides; a channel
// without a conversation opens nothing). A tile closes the sheet, then what
// it opens comes; what the screen must do goes out as signals.
Item {
    id: root
    objectName: "channelSettingsMenu"
    anchors.fill: parent

    property real textScale: 1
    readonly property ChannelSettingsMenuState menuState: menu

    signal snackBarRequested(string text, int durationMs, string icon, string color)
    signal topicDialogRequested(string channel)
    signal clearChannelHistoryRequested(string channel)
    // The gift picker under the composer; "" for no recipient.
    signal giftPickerRequested(string nick)

    function openFor(channel) {
        sheet._afterClose = null
        if (!menu.open(channel))
            return false
        sheet.open()
        return true
    }

    ChannelSettingsMenuState {
        id: menu
        onCloseRequested: sheet.close()
        onTopicDialogRequested: (channel) => sheet._afterClose = () => root.topicDialogRequested(channel)
        onModeDialogRequested: sheet._afterClose = () => modeDialog.open()
        onClearChannelHistoryRequested: (channel) => sheet._afterClose = () => root.clearChannelHistoryRequested(channel)
        onGiftPickerRequested: (nick) => root.giftPickerRequested(nick)
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }

    ChannelModeDialog {
        id: modeDialog
        menuState: menu
        textScale: root.textScale
    }

    // One tile: an icon on a box of its colour, a title and a subtitle.
    component Tile: ItemDelegate {
        id: tile
        property string iconName
        property string detail
        property color iconColor
        property real textScale: 1
        Layout.fillWidth: true
        leftPadding: 16
        rightPadding: 16
        Accessible.name: text
        Accessible.description: detail
        contentItem: RowLayout {
            spacing: 12
            Rectangle {
                implicitWidth: 40
                implicitHeight: 40
                radius: 8
                color: Qt.rgba(tile.iconColor.r, tile.iconColor.g, tile.iconColor.b, 0.2)
                Icon {
                    anchors.centerIn: parent
                    name: tile.iconName
                    size: 24
                    color: tile.iconColor
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    text: tile.text
                    textFormat: Text.PlainText
                    font.pixelSize: Math.round(15 * tile.textScale)
                    font.weight: Font.Medium
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    text: tile.detail
                    textFormat: Text.PlainText
                    font.pixelSize: Math.round(12 * tile.textScale)
                    color: Theme.textSecondary
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 4
        Layout.bottomMargin: 4
        implicitHeight: 1
        color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
    }

    Drawer {
        id: sheet
        objectName: "channelSettingsSheet"
        Component.onCompleted: sheet.contentItem.parent.Accessible.name = qsTr("Configuración del Canal")

        // The dialog a tile opens comes once the sheet has gone.
        property var _afterClose: null
        onClosed: {
            const next = _afterClose
            _afterClose = null
            if (next)
                next()
        }

        edge: Qt.BottomEdge
        modal: true
        width: root.width > 0 ? root.width : 560
        height: Math.min(content.implicitHeight, root.height > 0 ? root.height : 720)
        padding: 0

        background: Item {
            Rectangle {
                width: Math.min(parent.width, 560)
                height: parent.height + radius
                anchors.horizontalCenter: parent.horizontalCenter
                radius: 24
                gradient: Gradient {
                    GradientStop { position: 0.0; color: Theme.surface }
                    GradientStop { position: 1.0; color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.95) }
                }
            }
        }

        Flickable {
            objectName: "channelSettingsScroll"
            width: Math.min(parent.width, 560)
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            contentHeight: content.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }
            Accessible.role: Accessible.Pane
            Accessible.name: qsTr("Configuración del Canal")

            ColumnLayout {
                id: content
                width: parent.width
                spacing: 0

                // The header band: settings icon, title, channel.
                Item {
                    objectName: "channelSettingsHeader"
                    Layout.fillWidth: true
                    implicitHeight: headerRow.implicitHeight + 40
                    clip: true

                    // Rounded at the top only: the lower corners fall outside.
                    Rectangle {
                        width: parent.width
                        height: parent.height + radius
                        radius: 24
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0.0; color: Theme.primary }
                            GradientStop { position: 1.0; color: Theme.secondary }
                        }
                    }

                    RowLayout {
                        id: headerRow
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.leftMargin: 20
                        anchors.rightMargin: 20
                        spacing: 12
                        Rectangle {
                            implicitWidth: 40
                            implicitHeight: 40
                            radius: 10
                            color: Qt.rgba(1, 1, 1, 0.2)
                            Icon {
                                anchors.centerIn: parent
                                name: "settings"
                                size: 24
                                color: Theme.onBand
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label {
                                Layout.fillWidth: true
                                text: qsTr("Configuración del Canal")
                                textFormat: Text.PlainText
                                font.pixelSize: Math.round(18 * root.textScale)
                                font.weight: Font.Bold
                                color: Theme.onBand
                                elide: Text.ElideRight
                                Accessible.role: Accessible.Heading
                            }
                            Label {
                                objectName: "channelSettingsChannel"
                                Layout.fillWidth: true
                                text: menu.channel
                                textFormat: Text.PlainText
                                font.pixelSize: Math.round(14 * root.textScale)
                                color: Theme.onBand
                                opacity: 0.9
                                elide: Text.ElideRight
                            }
                        }
                    }
                }

                Item { implicitHeight: 8 }

                Tile {
                    objectName: "channelSettingsTopic"
                    visible: menu.canChangeTopic
                    text: qsTr("Cambiar Topic")
                    detail: qsTr("Modificar el topic del canal")
                    iconName: "edit"
                    iconColor: "#009688"
                    textScale: root.textScale
                    onClicked: menu.choose(ChannelSettingsMenuState.ChangeTopic)
                }

                // The moderation section: half-operators and above, and IRC
                // operators.
                ColumnLayout {
                    objectName: "channelSettingsModeration"
                    Layout.fillWidth: true
                    visible: menu.canManageModes
                    spacing: 0

                    Divider { }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        Layout.topMargin: 4
                        Layout.bottomMargin: 4
                        spacing: 8
                        Icon {
                            name: "shield"
                            size: 16
                            color: Theme.primaryText
                        }
                        Label {
                            Layout.fillWidth: true
                            text: qsTr("Opciones de Moderación")
                            textFormat: Text.PlainText
                            font.pixelSize: Math.round(12 * root.textScale)
                            font.weight: Font.Bold
                            color: Theme.primaryText
                            elide: Text.ElideRight
                            Accessible.role: Accessible.Heading
                        }
                    }
                    Tile {
                        objectName: "channelSettingsModes"
                        text: qsTr("Modos del Canal")
                        detail: qsTr("Cambiar modos del canal (ej: +n, +t, +s)")
                        iconName: "tune"
                        iconColor: "#2196F3"
                        textScale: root.textScale
                        onClicked: menu.choose(ChannelSettingsMenuState.ChannelModes)
                    }
                }

                Divider { }
                Tile {
                    objectName: "channelSettingsClearHistory"
                    text: qsTr("Borrar Historial del Canal")
                    detail: qsTr("Eliminar todos los mensajes guardados de este canal")
                    iconName: "delete_sweep"
                    iconColor: "#F44336"
                    textScale: root.textScale
                    onClicked: menu.choose(ChannelSettingsMenuState.ClearHistory)
                }
                Tile {
                    objectName: "channelSettingsGift"
                    text: qsTr("Enviar Regalo al Canal")
                    detail: qsTr("Enviar un regalo virtual a todos los usuarios del canal")
                    iconName: "card_giftcard"
                    iconColor: "#FFC107"
                    textScale: root.textScale
                    onClicked: menu.choose(ChannelSettingsMenuState.SendGift)
                }

                Item { implicitHeight: 8 }
            }
        }
    }
}
