import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Wyrmlight
import Wyrmlight.Controls

// The channel sidebar's list: section headings, conversation entries, the
// two bulk-close buttons and the voice rooms, as the channel tree model
// lists them. Every decision is the model's; this only draws and forwards.
ListView {
    id: root

    // A ChannelTreeModel.
    required property var tree
    property real textScale: 1
    // The file a feature puts in the voice row.
    readonly property string voiceSource: shell.slotSource("channelTreeVoice")

    ChatShell {
        id: shell
    }

    model: root.tree
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    bottomMargin: 8
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Canales")
    // A screen reader reads the rows as they show, top to bottom.
    ReadingOrder { container: root.contentItem }
    ScrollBar.vertical: ScrollBar {
        policy: ScrollBar.AlwaysOn
    }
    // While the pointer is over the list its entries stay in place.
    HoverHandler {
        id: pointer
        onHoveredChanged: root.tree.orderHeld = pointer.hovered
    }
    onVisibleChanged: if (!visible) root.tree.orderHeld = false
    Component.onDestruction: if (root.tree) root.tree.orderHeld = false

    // Each kind of row has a delegate of its own holding the roles it draws;
    // a row reaches the list's text scale and model through its view.
    delegate: DelegateChooser {
        role: "kind"
        DelegateChoice {
            roleValue: "section"
            RowLayout {
                id: row
                required property string section
                required property string icon
                required property string title
                required property bool showIgnoreBadge
                readonly property ChannelTree view: ListView.view as ChannelTree
                width: ListView.view.width - 8
                x: 4
                objectName: "channelSection_" + row.section
                spacing: 6
                implicitHeight: Math.round(34 * row.view.textScale)
                Icon {
                    Layout.leftMargin: 8
                    name: row.icon
                    size: Math.round(16 * row.view.textScale)
                    color: row.section === "favorites" ? row.view.tree.favoriteStarColor : Theme.textSecondary
                }
                Label {
                    Layout.fillWidth: true
                    text: row.title
                    textFormat: Text.PlainText
                    font.pixelSize: Math.round(11 * row.view.textScale)
                    font.bold: true
                    font.letterSpacing: 0.8
                    color: Theme.textSecondary
                    elide: Text.ElideRight
                    Accessible.role: Accessible.Heading
                }
                IgnoreAllPrivatesBadge {
                    objectName: "ignoreAllPrivatesBadge"
                    visible: row.showIgnoreBadge
                    Layout.rightMargin: 8
                    on: row.view.tree.ignoreAllPrivates
                    label: row.view.tree.ignoreAllPrivatesText
                    tooltip: row.view.tree.ignoreAllPrivatesTooltip
                    textScale: row.view.textScale
                    onClicked: row.view.tree.toggleIgnoreAllPrivates()
                }
            }
        }
        DelegateChoice {
            roleValue: "entry"
            ItemDelegate {
                id: row
                required property string name
                required property bool isPrivate
                required property bool selected
                required property int unreadCount
                required property bool favorite
                required property string favoriteTooltip
                required property bool official
                required property real backgroundOpacity
                required property real borderOpacity
                required property int borderWidth
                required property string displayNick
                required property string avatarInitial
                required property color avatarColor
                required property bool isRobot
                required property string robotIcon
                required property string hashRun
                required property string nameRun
                readonly property ChannelTree view: ListView.view as ChannelTree
                width: ListView.view.width - 8
                x: 4
                objectName: "channelEntry_" + row.name
                padding: 4
                leftPadding: 6
                rightPadding: 2
                implicitHeight: Math.round(48 * row.view.textScale)
                Accessible.role: Accessible.ListItem
                Accessible.name: row.name + (row.unreadCount > 0 ? ", " + qsTr("%1 sin leer").arg(row.unreadCount) : "")
                Accessible.onPressAction: row.view.tree.activate(row.name)
                onClicked: row.view.tree.activate(row.name)
                onPressAndHold: row.view.tree.openNotificationSheet(row.name)

                background: Rectangle {
                    radius: 10
                    color: row.hovered && row.backgroundOpacity === 0
                           ? Theme.hoverColor
                           : Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, row.backgroundOpacity)
                    border.width: row.borderWidth
                    border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, row.borderOpacity)
                }

                contentItem: RowLayout {
                    spacing: 4

                    Rectangle {
                        visible: !row.isPrivate
                        Layout.preferredWidth: Math.round(32 * row.view.textScale)
                        Layout.preferredHeight: Layout.preferredWidth
                        radius: 8
                        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.18)
                        Icon {
                            anchors.centerIn: parent
                            name: "tag"
                            size: Math.round(18 * row.view.textScale)
                            color: Theme.primaryText
                        }
                    }
                    UserAvatar {
                        visible: row.isPrivate
                        size: Math.round(40 * row.view.textScale)
                        // Channels have no avatar to look up.
                        nick: row.isPrivate ? row.displayNick : ""
                        isRobot: row.isRobot
                        icon: row.robotIcon
                        gradientFrom: row.avatarColor
                        gradientTo: row.isRobot ? "#FFA500" : Qt.rgba(row.avatarColor.r, row.avatarColor.g, row.avatarColor.b, 0.7)
                        // Robots: gold; the others the usual white.
                        borderWidth: row.isRobot ? 1.5 : 2
                        borderColor: row.isRobot ? Qt.rgba(1, 0.843, 0, 0.6) : Qt.rgba(1, 1, 1, 0.9)
                        shadowColor: Qt.rgba(row.avatarColor.r, row.avatarColor.g, row.avatarColor.b, row.isRobot ? 0.5 : 0.4)
                        shadowOffsetY: 1
                        shadowBlur: 4
                    }

                    // The name, as stored, in one line; some themes draw a
                    // channel's "#" as a run of its own.
                    Row {
                        id: nameRow
                        Layout.fillWidth: true
                        Layout.minimumWidth: Math.min(hashText.implicitWidth + nameText.implicitWidth,
                                                      Math.round(48 * row.view.textScale))
                        clip: true
                        spacing: 0
                        Text {
                            id: hashText
                            visible: row.hashRun !== ""
                            text: row.hashRun
                            textFormat: Text.PlainText
                            font.pixelSize: Math.round(13 * row.view.textScale)
                            font.weight: row.selected ? Font.Bold : Font.Medium
                            color: Theme.textPrimary
                        }
                        Text {
                            id: nameText
                            width: parent.width - (hashText.visible ? hashText.width : 0)
                            text: row.nameRun
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.pixelSize: Math.round(13 * row.view.textScale)
                            font.weight: row.selected ? Font.Bold : Font.Medium
                            color: Theme.textPrimary
                        }
                    }

                    // Gives up its words before the name gives up its own.
                    Rectangle {
                        visible: row.official
                        Layout.fillWidth: true
                        Layout.preferredWidth: officialRow.implicitWidth + 8
                        Layout.maximumWidth: officialRow.implicitWidth + 8
                        Layout.minimumWidth: Math.round(22 * row.view.textScale)
                        implicitHeight: Math.round(18 * row.view.textScale)
                        radius: 6
                        clip: true
                        color: Qt.rgba(1, 0.627, 0, 0.18)
                        border.width: 1
                        border.color: "#FFA000"
                        RowLayout {
                            id: officialRow
                            anchors.fill: parent
                            anchors.leftMargin: 4
                            anchors.rightMargin: 4
                            spacing: 2
                            Icon {
                                name: "verified"
                                size: Math.round(11 * row.view.textScale)
                                color: Theme.readable("#FFA000")
                            }
                            Text {
                                Layout.fillWidth: true
                                text: qsTr("Canal Oficial")
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.pixelSize: Math.round(9 * row.view.textScale)
                                font.bold: true
                                color: Theme.readable("#FFA000")
                            }
                        }
                    }
                    Rectangle {
                        visible: row.isPrivate
                        implicitWidth: privLabel.implicitWidth + 8
                        implicitHeight: Math.round(16 * row.view.textScale)
                        radius: 4
                        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.2)
                        Text {
                            id: privLabel
                            anchors.centerIn: parent
                            text: "PRIV"
                            textFormat: Text.PlainText
                            font.pixelSize: Math.round(9 * row.view.textScale)
                            font.bold: true
                            color: Theme.textPrimary
                        }
                    }
                    // A private entry's count follows its tag; a channel's
                    // sits before the star.
                    UnreadBadgeView {
                        objectName: "unreadBadge_" + row.name
                        visible: row.unreadCount > 0
                        count: row.unreadCount
                        ticker: row.view.tree.ticker
                        textScale: row.view.textScale
                    }

                    IconButton {
                        objectName: "favoriteButton_" + row.name
                        text: row.favoriteTooltip
                        Accessible.name: row.favorite ? qsTr("Quitar %1 de favoritos").arg(row.name)
                                                      : qsTr("Marcar %1 como favorito").arg(row.name)
                        iconName: row.favorite ? "star" : "star_border"
                        iconColor: row.favorite ? row.view.tree.favoriteStarColor
                                                : Qt.rgba(Theme.textPrimary.r, Theme.textPrimary.g, Theme.textPrimary.b, 0.55)
                        iconSize: Math.round(18 * row.view.textScale)
                        implicitWidth: Math.round(26 * row.view.textScale)
                        implicitHeight: implicitWidth
                        onClicked: row.view.tree.toggleFavorite(row.name)
                    }
                    IconButton {
                        objectName: "closeButton_" + row.name
                        text: qsTr("Cerrar")
                        Accessible.name: qsTr("Cerrar %1").arg(row.name)
                        iconName: "close"
                        iconSize: Math.round(16 * row.view.textScale)
                        implicitWidth: Math.round(26 * row.view.textScale)
                        implicitHeight: implicitWidth
                        onClicked: row.view.tree.close(row.name)
                    }
                }
            }
        }
        // The voice row holds what a feature puts there (the voice rooms).
        DelegateChoice {
            roleValue: "voice"
            FeatureSlot {
                id: row
                readonly property ChannelTree view: ListView.view as ChannelTree
                width: ListView.view.width - 8
                x: 4
                file: row.view.voiceSource
                textScale: row.view.textScale
                onSnackBarRequested: (text, durationMs) => row.view.tree.snackBarRequested(text, durationMs)
            }
        }
        // The two bulk-close buttons.
        DelegateChoice {
            Button {
                id: row
                required property string kind
                required property string title
                readonly property ChannelTree view: ListView.view as ChannelTree
                width: ListView.view.width - 8
                x: 4
                objectName: row.kind === "closeChannels" ? "closeAllChannelsButton" : "closeAllPrivatesButton"
                text: row.title
                flat: true
                font.pixelSize: Math.round(12 * row.view.textScale)
                implicitHeight: Math.round(34 * row.view.textScale)
                icon.width: 0
                contentItem: RowLayout {
                    spacing: 6
                    Icon {
                        Layout.leftMargin: 4
                        name: "clear_all"
                        size: Math.round(16 * row.view.textScale)
                        color: Theme.errorText
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.title
                        textFormat: Text.PlainText
                        font.pixelSize: Math.round(12 * row.view.textScale)
                        color: Theme.errorText
                        elide: Text.ElideRight
                    }
                }
                onClicked: row.kind === "closeChannels" ? row.view.tree.closeAllChannels() : row.view.tree.closeAllPrivates()
            }
        }
    }
}
