import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls
import Wyrmlight.Moderation

// "Opciones de usuario": the sheet from the bottom edge with what can be
// done to one nick. openFor(nick) reads everything once (UserMenuState
// decides; the own nick opens no sheet). A row closes the sheet and acts;
// "Acciones" opens its group in place and the gavel opens the ban list over
// the sheet. What a row asks of the screen goes out as signals.
Drawer {
    id: root
    objectName: "userMenuSheet"
    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    onAboutToShow: root.contentItem.parent.Accessible.name = qsTr("Opciones de %1").arg(menu.nick)

    property real textScale: 1
    readonly property UserMenuState menuState: menu

    signal snackBarRequested(string text, int durationMs, string icon, string color)
    signal giftPickerRequested(string nick)
    signal privateConversationRequested(string nick)
    signal kickDialogRequested(string channel, string nick)
    signal banDialogRequested(string channel, string nick)
    signal topicDialogRequested(string channel)
    signal customActionDialogRequested(string nick)
    // A snack bar carrying "Ver bans" for the ban list of `channel`.
    signal banListSnackBarRequested(string text, string channel)

    function openFor(nick) {
        _afterClose = null
        if (menu.open(nick))
            root.open()
    }

    function _wire(row) {
        row.textScale = Qt.binding(() => root.textScale)
        row.expanded = Qt.binding(() => menu.actionsExpanded)
        row.actionRows = menu.actionRows
        row.activated.connect(menu.activate)
        row.actionChosen.connect(menu.activateActionRow)
    }

    // A dialog a row opens comes once the sheet has gone.
    property var _afterClose: null
    onClosed: {
        const next = _afterClose
        _afterClose = null
        if (next)
            next()
    }

    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 560
    height: Math.min(content.implicitHeight, parent ? parent.height : 720)
    padding: 0

    UserMenuState {
        id: menu
        onCloseRequested: root.close()
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
        onGiftPickerRequested: (nick) => root.giftPickerRequested(nick)
        onPrivateConversationRequested: (nick) => root.privateConversationRequested(nick)
        onKickDialogRequested: (channel, nick) => root._afterClose = () => root.kickDialogRequested(channel, nick)
        onBanDialogRequested: (channel, nick) => root._afterClose = () => root.banDialogRequested(channel, nick)
        onTopicDialogRequested: (channel) => root._afterClose = () => root.topicDialogRequested(channel)
        onCustomActionDialogRequested: (nick) => root._afterClose = () => root.customActionDialogRequested(nick)
    }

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

    // One option: an icon on a tinted rounded box, a title and a subtitle.
    component MenuRow: ItemDelegate {
        id: menuRow
        property string iconName
        property string detail
        property color iconColor
        property color boxColor: iconColor
        property real textScale: 1
        Layout.fillWidth: true
        leftPadding: 16
        rightPadding: 16
        Accessible.name: text
        Accessible.description: detail
        contentItem: RowLayout {
            spacing: 12
            Rectangle {
                implicitWidth: 36
                implicitHeight: 36
                radius: 8
                color: Qt.rgba(menuRow.boxColor.r, menuRow.boxColor.g, menuRow.boxColor.b, 0.2)
                Icon {
                    anchors.centerIn: parent
                    name: menuRow.iconName
                    size: 20
                    color: menuRow.iconColor
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    text: menuRow.text
                    textFormat: Text.PlainText
                    font.pixelSize: Math.round(15 * menuRow.textScale)
                    font.weight: Font.Medium
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    text: menuRow.detail
                    textFormat: Text.PlainText
                    font.pixelSize: Math.round(12 * menuRow.textScale)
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

    // One row of the options or of the moderation block; under "Acciones",
    // the actions group while it is open. The sheet wires it when the
    // Repeater adds it.
    component OptionRow: ColumnLayout {
        id: option
        required property int index
        required property string title
        required property string subtitle
        required property string icon
        required property color color
        required property bool primaryTint
        required property int action
        required property string key
        property real textScale: 1
        property bool expanded: false
        // The actions group's rows (only the "Acciones" row has them).
        property UserMenuRows actionRows: null
        signal activated(int action)
        signal actionChosen(int row)
        readonly property bool isActions: action === UserMenuState.Actions
        function wireAction(row, index) {
            row.textScale = Qt.binding(() => option.textScale)
            row.clicked.connect(() => option.actionChosen(index))
        }
        Layout.fillWidth: true
        spacing: 0

        MenuRow {
            objectName: "userMenuRow_" + option.key
            text: option.title
            detail: option.subtitle
            iconName: option.icon
            iconColor: option.color
            boxColor: option.primaryTint ? Theme.primary : option.color
            textScale: option.textScale
            Accessible.checkable: option.isActions
            Accessible.checked: option.isActions && option.expanded
            onClicked: option.activated(option.action)
        }

        ColumnLayout {
            objectName: "userMenuActionsGroup"
            Layout.fillWidth: true
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            visible: option.isActions && option.expanded
            spacing: 0
            Repeater {
                model: option.isActions ? option.actionRows : null
                delegate: ActionItem { }
                onItemAdded: (index, item) => option.wireAction(item, index)
            }
        }
    }

    // A row of the actions group: an emoji (or an icon) and a text; the
    // divider between the built-in and the custom actions is a bare line.
    component ActionItem: Item {
        id: actionItem
        required property string title
        required property string emoji
        required property string icon
        required property int action
        required property string key
        property real textScale: 1
        readonly property bool isDivider: action === UserMenuState.Divider
        signal clicked()
        Layout.fillWidth: true
        implicitHeight: isDivider ? 9 : button.implicitHeight

        Rectangle {
            visible: actionItem.isDivider
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 1
            color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
        }
        ItemDelegate {
            id: button
            objectName: "userMenuRow_" + actionItem.key
            visible: !actionItem.isDivider
            anchors.fill: parent
            text: actionItem.title
            topPadding: 6
            bottomPadding: 6
            leftPadding: 8
            rightPadding: 8
            Accessible.name: actionItem.title
            onClicked: actionItem.clicked()
            contentItem: RowLayout {
                spacing: 12
                Text {
                    visible: actionItem.emoji !== ""
                    Layout.preferredWidth: 28
                    horizontalAlignment: Text.AlignHCenter
                    text: actionItem.emoji
                    textFormat: Text.PlainText
                    font.pixelSize: 20
                    // An emoji drawn as a text glyph (☕) takes the text colour.
                    color: Theme.textPrimary
                    Accessible.ignored: true
                }
                Icon {
                    visible: actionItem.emoji === ""
                    Layout.preferredWidth: 28
                    name: actionItem.icon
                    size: 20
                    color: Theme.primaryText
                }
                Label {
                    Layout.fillWidth: true
                    text: actionItem.title
                    textFormat: Text.PlainText
                    font.pixelSize: Math.round(14 * actionItem.textScale)
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                }
            }
        }
    }

    Flickable {
        objectName: "userMenuScroll"
        width: Math.min(parent.width, 560)
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { }
        Accessible.role: Accessible.Pane
        Accessible.name: qsTr("Opciones de usuario")

        ColumnLayout {
            id: content
            width: parent.width
            spacing: 0

            // The header band: avatar, nick, "Opciones de usuario".
            Item {
                objectName: "userMenuHeader"
                Layout.fillWidth: true
                implicitHeight: headerRow.implicitHeight + 32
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
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 12
                    Item {
                        implicitWidth: 60
                        implicitHeight: 60
                        UserAvatar {
                            anchors.centerIn: parent
                            size: 48
                            nick: menu.nick
                            icon: menu.robotIcon
                            isRobot: menu.robot
                            gradientFrom: menu.nickColor
                            gradientTo: Qt.rgba(menu.nickColor.r, menu.nickColor.g, menu.nickColor.b, 0.7)
                            showRing: true
                            ringColor: menu.nickColor
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "userMenuNick"
                            Layout.fillWidth: true
                            text: menu.nick
                            textFormat: Text.PlainText
                            font.pixelSize: Math.round(20 * root.textScale)
                            font.bold: true
                            color: Theme.onBand
                            elide: Text.ElideRight
                        }
                        Label {
                            Layout.fillWidth: true
                            text: qsTr("Opciones de usuario")
                            textFormat: Text.PlainText
                            font.pixelSize: Math.round(14 * root.textScale)
                            color: Theme.onBand
                            opacity: 0.85
                            elide: Text.ElideRight
                        }
                    }
                }
            }

            Item { implicitHeight: 8 }

            Repeater {
                model: menu.rows
                delegate: OptionRow { }
                onItemAdded: (index, item) => root._wire(item)
            }

            // The moderation block: for moderators of the channel on screen
            // and IRC operators.
            ColumnLayout {
                objectName: "userMenuModeration"
                Layout.fillWidth: true
                visible: menu.showModeration
                spacing: 0

                Divider { }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 8
                    spacing: 8
                    Icon {
                        name: "shield"
                        size: 16
                        color: Theme.primaryText
                    }
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("ACCIONES DE MODERACIÓN")
                        textFormat: Text.PlainText
                        font.pixelSize: Math.round(12 * root.textScale)
                        font.bold: true
                        font.letterSpacing: 1.2
                        color: Theme.primaryText
                        elide: Text.ElideRight
                    }
                    IconButton {
                        objectName: "userMenuBanList"
                        text: qsTr("Lista de baneados del canal")
                        iconName: "gavel"
                        iconSize: 20
                        iconColor: "#FF5252"
                        onClicked: menu.openBanList()
                    }
                    Item { implicitWidth: 4 }
                    ModeratorMenu {
                        channel: menu.channel
                        targetNick: menu.nick
                        textScale: root.textScale
                        onSnackBarRequested: (text, durationMs) => root.snackBarRequested(text, durationMs, "", "")
                        onBanListSnackBarRequested: (text, channel) => root.banListSnackBarRequested(text, channel)
                        onBanListRequested: menu.openBanList()
                    }
                }
                Repeater {
                    model: menu.moderationRows
                    delegate: OptionRow { }
                    onItemAdded: (index, item) => root._wire(item)
                }
            }

            Item { implicitHeight: 8 }
        }
    }
}
