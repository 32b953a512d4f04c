import QtQuick
import Wyrmlight
import Wyrmlight.Controls

// The reactions of one message as pills (emoji and count), a toggle and a
// quick panel of eight emoji. A tap on a pill or a quick emoji toggles the
// own reaction through the chat screen. Without reactions and with the
// panel closed only a small icon shows, and only a long press opens the
// panel. The row's message is read through the row's actions (else
// `controls.messageActions(row)`).
Item {
    id: root

    property MessageRowActionsState controls
    // Row of controls.rows.
    property int row: -1
    // In a compact row the strip is there only while the message has reactions.
    property bool compact: false
    property bool dark: Theme.isDark
    // The quick panel is open.
    property bool showPicker: false
    // The strip wraps at this width.
    property real availableWidth: 320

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
    readonly property var pills: actions.valid ? actions.reactions : []
    readonly property bool lone: pills.length === 0 && !showPicker

    // The own reaction `emoji` is toggled.
    function tap(emoji) {
        if (controls && emoji.length > 0)
            controls.toggleMessageReaction(row, emoji)
    }

    function faded(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    // The strip's items side by side, hidden ones left out.
    function naturalWidth() {
        let total = 0
        let shown = 0
        for (let i = 0; i < strip.children.length; ++i) {
            const item = strip.children[i]
            if (item.visible && item.width > 0) {
                total += item.width
                ++shown
            }
        }
        return total + Math.max(0, shown - 1) * strip.spacing
    }

    visible: !(compact && lone)
    // As wide as what it shows, up to the width it wraps at.
    implicitWidth: lone ? loneIcon.width : Math.min(availableWidth, naturalWidth())
    implicitHeight: lone ? loneIcon.height : strip.implicitHeight

    Icon {
        id: loneIcon
        objectName: "reactionsLoneIcon"
        visible: root.lone
        name: "add_reaction"
        size: 16
        color: root.faded(Theme.textSecondary, 0.5)
        TapHandler {
            // A plain tap does nothing.
            onLongPressed: root.showPicker = true
        }
    }

    Flow {
        id: strip
        objectName: "reactionsStrip"
        visible: !root.lone
        width: root.availableWidth
        spacing: 4

        Repeater {
            // Most messages have no reactions: a row reused for another
            // such message leaves the (empty) strip as it is instead of
            // handing it a new empty list.
            model: root.pills.length > 0 ? root.pills : 0
            delegate: Rectangle {
                id: pill
                required property var modelData
                required property int index
                // The reactions, through the strip's parent: a delegate
                // does not reach the ids around it.
                readonly property MessageReactions host: pill.parent ? pill.parent.parent as MessageReactions : null
                objectName: "reactionPill_" + index
                implicitWidth: pillRow.implicitWidth + 16
                implicitHeight: pillRow.implicitHeight + 6
                radius: 12
                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.2)
                border.width: 1
                border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.4)
                Accessible.role: Accessible.Button
                Accessible.name: modelData.emoji + " " + modelData.count

                Row {
                    id: pillRow
                    anchors.centerIn: parent
                    spacing: 4
                    EmojiImage {
                        visible: pill.modelData.emoji.length > 0
                        emoji: pill.modelData.emoji
                        size: 14
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        // The pill that sums what is not drawn.
                        text: pill.modelData.emoji.length > 0 ? pill.modelData.count : "+" + pill.modelData.count
                        color: Theme.primaryText
                        font.pixelSize: 12
                        font.weight: Font.Medium
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                TapHandler { onTapped: if (pill.host) pill.host.tap(pill.modelData.emoji) }
            }
        }

        Rectangle {
            objectName: "reactionsToggle"
            implicitWidth: 14 + 16
            implicitHeight: 14 + 6
            radius: 12
            color: Theme.surface
            border.width: 1
            border.color: root.faded(Theme.textSecondary, 0.2)
            Accessible.role: Accessible.Button
            Accessible.name: root.showPicker ? qsTr("Cerrar reacciones") : qsTr("Reaccionar")
            Icon {
                anchors.centerIn: parent
                name: root.showPicker ? "close" : "add_reaction"
                size: 14
                color: Theme.textSecondary
            }
            TapHandler { onTapped: root.showPicker = !root.showPicker }
        }

        // Made only while open: every row has one, few ever open it.
        Loader {
            id: quickPanel
            objectName: "reactionsQuickPanel"
            active: root.showPicker
            visible: active
            sourceComponent: QuickReactionPanel { }
            onLoaded: {
                const panel = quickPanel.item as QuickReactionPanel
                panel.emojis = Qt.binding(() => root.controls ? root.controls.quickReactionEmoji() : [])
                panel.chosen.connect((emoji) => {
                    root.tap(emoji)
                    root.showPicker = false
                })
            }
        }
    }
}
