import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The chat screen's top bar: the own avatar with the count of other
// conversations holding unread messages, the conversation's name over the
// own nick, the lag and version, the tool buttons and the main menu. It
// draws what it is given and reports what is pressed.
Rectangle {
    id: root
    objectName: "chatHeaderBar"

    // The own nick ("" while unknown: no avatar, no second line).
    property string nick
    // The own avatar's colour (the nick's colour).
    property color avatarColor: Theme.primary
    // The first line: the conversation, or "Cliente IRC".
    property string title
    // A private conversation is on screen: the title gets a close button.
    property bool isPrivateConversation: false
    // The avatar's badge ("" hides it).
    property string unreadBadgeText
    property string lagText
    property color lagColor
    property string appVersionLabel
    // The main menu's rows (ChatMenuEntry values: kind "item" or "divider",
    // label, subtitle, value, icon, danger).
    property var menuItems: []
    // Multiplies every text size.
    property real textScale: 1

    signal closePrivateRequested()
    signal channelListRequested()
    signal searchRequested()
    signal favoritesRequested()
    signal menuItemChosen(string value)
    // A tap on the own avatar.
    signal ownAvatarTapped()

    readonly property color foreground: Theme.contrastOn(Theme.primary)
    readonly property color dangerColor: "#F44336"

    implicitHeight: Math.max(56, titleColumn.implicitHeight + 12)
    color: Theme.primary
    Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }

    RowLayout {
        id: bar
        anchors.fill: parent
        anchors.leftMargin: root.nick !== "" ? 0 : 16
        anchors.rightMargin: 4
        spacing: 0

        // Leading slot: the own avatar and its badge.
        Item {
            id: leadingSlot
            objectName: "chatHeaderAvatar"
            visible: root.nick !== ""
            Layout.preferredWidth: 56
            Layout.fillHeight: true
            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Mi perfil: ") + root.nick
            Accessible.onPressAction: root.ownAvatarTapped()

            TapHandler {
                onTapped: root.ownAvatarTapped()
            }
            UserAvatar {
                id: avatar
                anchors.centerIn: parent
                size: 40
                nick: root.nick
                gradientFrom: root.avatarColor
                gradientTo: Qt.rgba(root.avatarColor.r, root.avatarColor.g, root.avatarColor.b, 0.7)
                shadowColor: Qt.rgba(root.avatarColor.r, root.avatarColor.g, root.avatarColor.b, 0.4)
                shadowOffsetY: 1
                shadowBlur: 4
            }
            Rectangle {
                objectName: "chatUnreadBadge"
                visible: root.unreadBadgeText !== ""
                anchors.right: parent.right
                anchors.rightMargin: 10 - width / 2
                y: avatar.y - 4
                width: Math.max(height, badgeText.implicitWidth + 8)
                height: badgeText.implicitHeight + 4
                radius: height / 2
                color: root.dangerColor
                border.width: 1.5
                border.color: Theme.primary
                Label {
                    id: badgeText
                    anchors.centerIn: parent
                    text: root.unreadBadgeText
                    color: Theme.contrastOn(root.dangerColor)
                    font.pixelSize: 10 * root.textScale
                    font.bold: true
                }
                Accessible.role: Accessible.StaticText
                Accessible.name: qsTr("Conversaciones con mensajes sin leer: ") + root.unreadBadgeText
            }
        }

        // Title: the conversation (with the private close button) over the nick.
        ColumnLayout {
            id: titleColumn
            spacing: 0
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            // The width W the bar gives the title: what the avatar and the
            // actions leave of the bar (not the column's own width, which
            // follows its content and would only ever shrink the title).
            readonly property real available: {
                const w = bar.width - (leadingSlot.visible ? leadingSlot.Layout.preferredWidth : 0)
                        - lagRow.implicitWidth - lagRow.Layout.leftMargin
                        - channelListButton.implicitWidth - searchButton.implicitWidth
                        - favoritesButton.implicitWidth - menuButton.implicitWidth
                return w > 0 ? w : 200
            }
            readonly property real closeWidth: root.isPrivateConversation ? closeButton.implicitWidth : 0

            RowLayout {
                spacing: 0
                Layout.fillWidth: true
                Label {
                    objectName: "chatHeaderTitle"
                    text: root.title
                    textFormat: Text.PlainText
                    color: root.foreground
                    font.pixelSize: 20 * root.textScale
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                    // In a box W - 100 wide (a narrow bar still keeps room
                    // for the name), cut with an ellipsis beyond it.
                    Layout.preferredWidth: Math.min(implicitWidth,
                                                    Math.max(titleColumn.available - 100,
                                                             Math.min(titleColumn.available - titleColumn.closeWidth, 100)))
                    Accessible.role: Accessible.Heading
                }
                IconButton {
                    id: closeButton
                    objectName: "chatClosePrivateButton"
                    visible: root.isPrivateConversation
                    text: qsTr("Cerrar mensaje privado")
                    iconName: "close"
                    iconSize: 18
                    iconColor: root.foreground
                    implicitWidth: 30
                    implicitHeight: 30
                    onClicked: root.closePrivateRequested()
                }
                Item { Layout.fillWidth: true }
            }
            Label {
                objectName: "chatHeaderNick"
                visible: root.nick !== ""
                text: root.nick
                textFormat: Text.PlainText
                color: root.foreground
                font.pixelSize: 12 * root.textScale
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.maximumWidth: titleColumn.available
            }
        }

        // Lag and version.
        RowLayout {
            id: lagRow
            spacing: 0
            Layout.alignment: Qt.AlignVCenter
            Layout.leftMargin: 8
            Rectangle {
                objectName: "chatLagDot"
                width: 8
                height: 8
                radius: 4
                color: root.lagColor
            }
            Label {
                objectName: "chatLagText"
                text: root.lagText
                color: root.foreground
                font.pixelSize: 12 * root.textScale
                font.weight: Font.DemiBold
                Layout.leftMargin: 4
                Accessible.role: Accessible.StaticText
                Accessible.name: qsTr("Latencia: ") + text
            }
            Label {
                objectName: "chatVersionText"
                visible: root.appVersionLabel !== ""
                text: root.appVersionLabel
                color: Qt.rgba(root.foreground.r, root.foreground.g, root.foreground.b, 0.7)
                font.pixelSize: 12 * root.textScale
                Layout.leftMargin: 10
            }
            Item { implicitWidth: 8 }
        }

        IconButton {
            id: channelListButton
            objectName: "chatChannelListButton"
            text: qsTr("Lista de canales")
            iconName: "format_list_bulleted"
            iconColor: root.foreground
            onClicked: root.channelListRequested()
        }
        IconButton {
            id: searchButton
            objectName: "chatSearchButton"
            text: qsTr("Buscar mensajes")
            iconName: "search"
            iconColor: root.foreground
            onClicked: root.searchRequested()
        }
        IconButton {
            id: favoritesButton
            objectName: "chatFavoritesButton"
            text: qsTr("Mis favoritos")
            iconName: "star"
            iconColor: root.foreground
            onClicked: root.favoritesRequested()
        }
        IconButton {
            id: menuButton
            objectName: "chatMenuButton"
            text: qsTr("Configuración")
            iconName: "more_vert"
            iconColor: root.foreground
            // Below the bar, its right edge on the button's.
            onClicked: mainMenu.popup(menuButton, menuButton.width - mainMenu.width, root.height - menuButton.y)
        }
    }

    // --- main menu --------------------------------------------------------
    Menu {
        id: mainMenu
        objectName: "chatMainMenu"
        width: 260
        topPadding: 6
        bottomPadding: 6
        background: Rectangle {
            implicitWidth: 260
            radius: 8
            color: Theme.surface
            border.width: 1
            border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
        }
    }

    // One row of the main menu.
    Component {
        id: menuRowComponent
        MenuItem {
            id: row
            // A ChatMenuEntry (or an object with its fields).
            required property var entry
            required property real textScale
            signal chosen(string value)
            objectName: "chatMenuItem_" + entry.value
            text: entry.label
            implicitHeight: Math.max(40, rowContent.implicitHeight + 8)
            leftPadding: 16
            rightPadding: 16
            Accessible.name: entry.subtitle ? entry.label + ", " + entry.subtitle : entry.label
            onTriggered: row.chosen(row.entry.value)
            contentItem: RowLayout {
                id: rowContent
                spacing: 14
                Icon {
                    name: row.entry.icon || ""
                    size: 20
                    color: row.entry.danger ? root.dangerColor : Theme.textSecondary
                }
                ColumnLayout {
                    spacing: 0
                    Layout.fillWidth: true
                    Label {
                        text: row.entry.label
                        color: Theme.textPrimary
                        font.pixelSize: 13 * row.textScale
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        visible: !!row.entry.subtitle
                        text: row.entry.subtitle || ""
                        color: Theme.textSecondary
                        font.pixelSize: 11 * row.textScale
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
            }
            background: Rectangle {
                color: row.highlighted || row.down ? Theme.hoverColor : "transparent"
            }
        }
    }
    Component {
        id: menuDividerComponent
        MenuSeparator {
            topPadding: 1.5
            bottomPadding: 1.5
            contentItem: Rectangle {
                implicitHeight: 1
                color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.3)
            }
        }
    }

    // The menu follows `menuItems` (the rows change with the own nick).
    function _rebuildMenu() {
        while (mainMenu.count > 0) {
            const old = mainMenu.takeItem(0)
            if (old)
                old.destroy()
        }
        for (const entry of root.menuItems || []) {
            const item = entry.kind === "divider"
                ? menuDividerComponent.createObject(root)
                : menuRowComponent.createObject(root, { entry: entry, textScale: Qt.binding(() => root.textScale) })
            if (!item)
                continue
            if (entry.kind !== "divider")
                item.chosen.connect(value => root.menuItemChosen(value))
            mainMenu.addItem(item)
        }
    }
    onMenuItemsChanged: _rebuildMenu()
    Component.onCompleted: _rebuildMenu()
}
