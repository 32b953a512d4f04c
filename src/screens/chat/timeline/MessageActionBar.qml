import QtQml.Models
import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

// The action bar under a bubble or a plain row: reply, react (seven emoji
// and the reaction strip), edit, pin and "Más opciones". Which controls
// show comes from the row's actions (else `controls.messageActions(row)`); the choices go back to the
// chat screen. Menus keep their message and find its row again when a
// choice is made, since rows shift as messages arrive.
Item {
    id: root

    property MessageRowActionsState controls
    // Row of controls.rows.
    property int row: -1
    property bool dark: Theme.isDark

    // The row's stable key (the rows' rowKey), when the control sits in a
    // row of the list: a line arriving shifts every row's index, and the
    // same message needs nothing read again.
    property string key: ""
    // What the controls show, read again when the message or the chat
    // screen's answers change, not on every shift of the row's index.
    property var actions: ({})
    property string shownKey: ""
    // The list the row sits in, when it tells arriving lines late
    // (FrameBatchedRows): a refresh between two frames reads the screen's
    // row that the list's row stands for at that moment.
    property var rows: null
    function screenRow() { return rows && rows.sourceRow ? rows.sourceRow(row) : row }
    // What the row's `actions` role says, when the control sits in a row
    // of the list (or in a bar that read them): nothing is asked here.
    property var rowActions: null
    function refresh() {
        shownKey = key
        actions = rowActions !== null ? rowActions : controls ? controls.messageActions(screenRow()) : ({})
    }
    onRowActionsChanged: refresh()
    onKeyChanged: Qt.callLater(refresh)
    onRowChanged: {
        if (key === "")
            refresh()
        else if (key !== shownKey)
            Qt.callLater(refresh)
    }
    onControlsChanged: refresh()
    Component.onCompleted: refresh()
    Connections {
        target: root.rowActions === null ? root.controls : null
        function onChanged() { Qt.callLater(root.refresh) }
    }
    readonly property color iconColor: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.6)

    // The row of the message a menu was opened on; -1 when it is gone.
    function rowOf(key) { return controls ? controls.rowOfMessage(key) : -1 }

    visible: actions.valid === true
    implicitWidth: bar.implicitWidth
    implicitHeight: bar.implicitHeight + 8

    component BarButton: ToolButton {
        id: button
        property string iconName
        property color iconColor: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.6)
        padding: 0
        implicitWidth: 24
        implicitHeight: 24
        display: AbstractButton.IconOnly
        Accessible.name: text
        // The tip's delay is this button's own timer (see IconButton): a bar
        // unloaded while it runs never opens the shared tip with no window.
        property bool tipDue: false
        onHoveredChanged: if (!hovered) tipDue = false
        Timer {
            interval: 500
            running: button.hovered && button.text !== ""
            onTriggered: button.tipDue = true
        }
        ToolTip.visible: tipDue && hovered && button.Window.window !== null
        ToolTip.text: text
        contentItem: Icon { name: button.iconName; size: 16; color: button.iconColor }
        background: Rectangle {
            radius: width / 2
            color: button.down ? Theme.focusColor : (button.hovered ? Theme.hoverColor : "transparent")
        }
    }

    component OptionItem: MenuItem {
        id: option
        property var entry
        objectName: "messageOption_" + entry.value
        text: entry.label
        implicitHeight: 48
        leftPadding: 16
        rightPadding: 16
        background: Rectangle { color: option.highlighted ? Theme.hoverColor : "transparent" }
        contentItem: Row {
            spacing: 8
            Icon {
                name: option.entry.icon
                size: 18
                anchors.verticalCenter: parent.verticalCenter
                color: option.entry.amber ? "#FFC107" : Theme.textPrimary
            }
            Label {
                text: option.text
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.pixelSize: 14
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Row {
        id: bar
        y: 8

        BarButton {
            objectName: "actionReply"
            text: "Responder"
            iconName: "reply"
            onClicked: root.controls.chooseMessageOption(root.row, "responder")
        }
        Item { width: 4; height: 1; visible: root.actions.showReact === true }
        BarButton {
            id: reactButton
            objectName: "actionReact"
            visible: root.actions.showReact === true
            text: "Reaccionar"
            iconName: "add_reaction"
            property string messageKey
            // Made the first time it opens: most rows never open it.
            property Menu menu: null
            onClicked: {
                messageKey = root.controls.messageKey(root.row)
                if (!menu) {
                    menu = reactMenuComponent.createObject(reactButton)
                    menu.emojis = Qt.binding(() => root.actions.showReact === true ? root.actions.barEmoji : [])
                }
                menu.popup(reactButton, 0, reactButton.height)
            }
            Component {
                id: reactMenuComponent
                Menu {
                    id: reactMenu
                    objectName: "actionReactMenu"
                    // The row's emoji, while it offers reactions.
                    property var emojis: []
                    width: 72
                    topPadding: 6
                    bottomPadding: 6
                    background: Rectangle {
                        implicitWidth: 72
                        radius: 8
                        color: Theme.surface
                        border.width: 1
                        border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
                    }
                    Instantiator {
                        model: reactMenu.emojis
                        delegate: MenuItem {
                            id: emojiItem
                            required property string modelData
                            required property int index
                            objectName: "actionReactEmoji_" + index
                            implicitHeight: 40
                            Accessible.name: modelData
                            background: Rectangle { color: emojiItem.highlighted ? Theme.hoverColor : "transparent" }
                            contentItem: Item {
                                implicitWidth: 22
                                implicitHeight: 22
                                EmojiImage { anchors.centerIn: parent; emoji: emojiItem.modelData; size: 22 }
                            }
                            onTriggered: {
                                const at = root.rowOf(reactButton.messageKey)
                                if (at >= 0)
                                    root.controls.toggleMessageReaction(at, modelData)
                            }
                        }
                        onObjectAdded: (index, object) => reactMenu.insertItem(index, object)
                        onObjectRemoved: (index, object) => reactMenu.removeItem(object)
                    }
                }
            }
        }
        Item { width: 8; height: 1; visible: root.actions.showReact === true }
        MessageReactions {
            objectName: "actionReactions"
            visible: root.actions.showReact === true
            rowActions: root.actions
            controls: root.controls
            row: root.row
            key: root.key
            rows: root.rows
            dark: root.dark
        }
        Item { width: 4; height: 1; visible: root.actions.showEdit === true }
        BarButton {
            objectName: "actionEdit"
            visible: root.actions.showEdit === true
            text: "Editar"
            iconName: "edit"
            onClicked: root.controls.chooseMessageOption(root.row, "editar")
        }
        Item { width: 4; height: 1; visible: root.actions.showPin === true }
        BarButton {
            objectName: "actionPin"
            visible: root.actions.showPin === true
            text: root.actions.pinned === true ? "Desfijar mensaje" : "Fijar mensaje"
            iconName: "push_pin"
            iconColor: root.actions.pinned === true ? Theme.primary : root.iconColor
            onClicked: root.controls.toggleMessagePin(root.row)
        }
        Item { width: 4; height: 1 }
        BarButton {
            id: moreButton
            objectName: "actionMore"
            text: "Más opciones"
            iconName: "more_vert"
            property string messageKey
            // Made the first time it opens; its items each time.
            property Menu menu: null
            onClicked: {
                messageKey = root.controls.messageKey(root.row)
                if (!menu)
                    menu = moreMenuComponent.createObject(moreButton)
                menu.items = root.actions.moreItems
                menu.popup(moreButton, 0, moreButton.height)
            }
            Component {
                id: moreMenuComponent
                Menu {
                    id: moreMenu
                    objectName: "actionMoreMenu"
                    property var items: []
                    width: 240
                    topPadding: 6
                    bottomPadding: 6
                    background: Rectangle {
                        implicitWidth: 240
                        radius: 8
                        color: Theme.surface
                        border.width: 1
                        border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
                    }
                    Instantiator {
                        model: moreMenu.items
                        delegate: OptionItem {
                            required property var modelData
                            entry: modelData
                            onTriggered: {
                                const at = root.rowOf(moreButton.messageKey)
                                if (at >= 0)
                                    root.controls.chooseMessageOption(at, modelData.value)
                            }
                        }
                        onObjectAdded: (index, object) => moreMenu.insertItem(index, object)
                        onObjectRemoved: (index, object) => moreMenu.removeItem(object)
                    }
                }
            }
        }
    }
}
