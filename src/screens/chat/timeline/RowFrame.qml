import QtQuick
import QtQuick.Controls
import Wyrmlight

// What every row of the message list shares, whatever its look (see
// MessageRow): the row's values read from its roles, its background (amber
// for the jumped-to row, a tint and a bar along the left edge for a row
// naming the user, the primary colour under an own message waiting to be
// sent) and the compact row's gestures. The look is the row's one child,
// `body`; nothing is drawn for an earlier member of a collapsed run.
Item {
    id: row
    objectName: "messageRow"

    required property var model
    required property int index
    // The typed roles.
    required property rowRecord record
    required property rowHeader header
    required property rowTile tile
    required property rowActions actions
    required property string rowKey
    required property string rowKind
    required property string highlight
    required property bool pending
    // "hidden", "pill", "bubble", "plain", "compact" or a card's kind.
    required property string look

    // The look drawn in the row, whose height the row takes.
    property Item body: null

    // The view the row is in, and what the row reads from it: where the
    // pending message's buttons go, the per-message controls' operations,
    // the text scale.
    readonly property MessageListView list: ListView.view as MessageListView
    readonly property MessageAreaState area: list ? list.area : null
    readonly property MessageRowActionsState controls: list ? list.controls : null
    readonly property real textScale: list ? list.textScale : 1
    // A row the list keeps for reuse is off screen: what it asked for
    // (its translation line) is no longer wanted.
    property bool pooled: false
    ListView.onPooled: pooled = true
    ListView.onReused: pooled = false

    readonly property bool hidden: record.hidden
    readonly property bool continuation: record.continuation
    // The message a jump brought into view, for a few seconds.
    readonly property bool jumpedTo: highlight === "deepLink"

    readonly property color amber: "#FFC107"

    width: ListView.view ? ListView.view.width : 0
    implicitHeight: hidden || !body ? 0 : body.implicitHeight + 8
    height: implicitHeight
    visible: !hidden

    Rectangle {
        objectName: "rowBackground"
        anchors.fill: parent
        anchors.leftMargin: row.pending ? 8 : 0
        anchors.rightMargin: row.pending ? 8 : 0
        radius: row.pending ? 8 : 0
        color: row.pending ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.85)
             : row.highlight === "deepLink" ? Qt.rgba(row.amber.r, row.amber.g, row.amber.b, 0.18)
             : row.highlight === "mention" ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.1)
             : "transparent"
    }
    Rectangle {
        objectName: "mentionBar"
        visible: row.highlight === "mention" && !row.pending
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 3
        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.75)
    }

    // The row's kind for what reads rows from outside: "message",
    // "action" or "system".
    readonly property string kind: rowKind

    // The look this delegate was chosen for; "" for the card one, which
    // draws every look that has no delegate of its own (the cards). A view
    // keeps a row's delegate when the row's look changes: a row whose look
    // no longer matches asks its list to make it again.
    property string chosenFor: ""
    readonly property bool stale: chosenFor !== "" ? look !== chosenFor
                                                   : look === "hidden" || look === "pill" || look === "bubble"
                                                     || look === "plain" || look === "compact"
    onStaleChanged: if (stale && !pooled && list) list.reshowRow(row)
    readonly property color secondary: row.pending ? Theme.onPrimary : Theme.textSecondary
    readonly property real textWidth: width - 32

    // Double tap and long press ask for the compact menu at its fixed
    // place, a right click at the pointer (the window's coordinates).
    function askCompactMenu(x, y, atPointer) {
        if (list)
            list.compactMenuRequested(index, x, y, atPointer, actions)
    }
    readonly property point compactMenuPlace: Qt.point(100, 200)

    // Compact rows open their menu by gestures on the whole row: double
    // tap and long press at the menu's fixed place (under the row's texts,
    // so their links still answer), a right click at the pointer (over
    // them, so a text's own menu does not open as well, unless the click
    // is on a text being selected, whose "Copiar" takes the selection).
    MouseArea {
        objectName: "compactGestures"
        anchors.fill: parent
        enabled: row.look === "compact" && !row.hidden
        acceptedButtons: Qt.LeftButton
        onDoubleClicked: row.askCompactMenu(row.compactMenuPlace.x, row.compactMenuPlace.y, false)
        onPressAndHold: row.askCompactMenu(row.compactMenuPlace.x, row.compactMenuPlace.y, false)
    }
    MouseArea {
        objectName: "compactRightClick"
        anchors.fill: parent
        z: 1
        enabled: row.look === "compact" && !row.hidden
        acceptedButtons: Qt.RightButton
        function onSelectedText(x, y) {
            let item = row.body
            let p = mapToItem(item, x, y)
            while (item) {
                if (item.objectName === "messageTextEditor")
                    return true
                const next = item.childAt(p.x, p.y)
                if (!next)
                    return false
                p = item.mapToItem(next, p.x, p.y)
                item = next
            }
            return false
        }
        onPressed: mouse => { mouse.accepted = !onSelectedText(mouse.x, mouse.y) }
        onClicked: mouse => {
            const p = mapToItem(null, mouse.x, mouse.y)
            row.askCompactMenu(p.x, p.y, true)
        }
    }

    // The row's values as each look reads them.
    readonly property RowValues values: RowValues {
        model: row.model
        index: row.index
        rowKey: row.rowKey
        tile: row.tile
        times: row.tile.times
        header: row.header
        pending: row.pending
        kind: row.rowKind
        look: row.look
        textScale: row.textScale
        textWidth: row.textWidth
        secondary: row.secondary
        amber: row.amber
        area: row.area
        controls: row.controls
        pooled: row.pooled
        actions: row.actions
        listModel: row.list ? row.list.model : null
        onAddressActivated: address => { if (row.list) row.list.addressActivated(address) }
        onConferenceRequested: url => { if (row.list) row.list.conferenceRequested(url) }
    }
}
