import QtQuick
import QtQuick.Controls
import Wyrmlight

// One row of the message list, as the rows' roles describe it: nothing
// for an earlier member of a collapsed run; else the header (time, role
// icon and nick) unless the message continues its group, then the
// content's pieces or the action line, and under an own message waiting
// to be sent its countdown and buttons. System lines are text. The
// jumped-to row has an amber background, a row naming the user a tint and
// a bar along its left edge.
Item {
    id: row
    objectName: "messageRow"

    required property var model
    required property int index

    // Where the pending message's buttons go.
    property MessageAreaState area: null
    // The per-message controls' operations.
    property ChatScreenState chat: null
    // What the row's controls offer, read once for the row (the rows'
    // `actions` role); null in a list without it, where each control asks.
    readonly property var actions: model.actions !== undefined ? model.actions : null
    property real textScale: 1
    // A row the list keeps for reuse is off screen: what it asked for
    // (its translation line) is no longer wanted.
    property bool pooled: false
    ListView.onPooled: pooled = true
    ListView.onReused: pooled = false

    // A link, a video box: the address to open.
    signal addressActivated(string address)
    // A conference block's button: its link.
    signal conferenceRequested(string url)

    readonly property var record: model.record !== undefined ? model.record : ({})
    readonly property bool hidden: record.hidden === true
    readonly property bool continuation: record.continuation === true
    readonly property string kind: model.rowKind !== undefined ? model.rowKind : "message"
    readonly property var header: model.header !== undefined ? model.header : ({})
    readonly property string highlight: model.highlight !== undefined ? model.highlight : ""
    readonly property bool pending: model.pending === true
    readonly property bool hasHeader: !continuation && kind !== "system"
    // The message a jump brought into view, for a few seconds.
    readonly property bool jumpedTo: highlight === "deepLink"

    readonly property color amber: "#FFC107"

    width: ListView.view ? ListView.view.width : 0
    implicitHeight: hidden || !body.item ? 0 : body.item.implicitHeight + 8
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

    // The row's look: nothing, a pill, a bubble, a plain box or a compact
    // line; rows of a list without a plan are compact.
    // Rows of a list without a plan show the header role's time, icon and
    // nick on one line.
    readonly property bool planned: model.tile !== undefined
    readonly property var tile: planned ? model.tile
                                        : ({ kind: "compact", header: hasHeader, times: { afterNick: true },
                                             time: header.time, nick: header.nick })
    readonly property string look: tile.kind !== undefined ? tile.kind : "compact"
    readonly property var times: tile.times !== undefined ? tile.times : ({ secondLine: true })
    readonly property color secondary: row.pending ? Theme.onPrimary : Theme.textSecondary
    readonly property real textWidth: width - 32

    // Double tap and long press ask for the compact menu at its fixed
    // place, a right click at the pointer (the window's coordinates).
    signal compactMenuRequested(int row, real x, real y, bool atPointer)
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
        onDoubleClicked: row.compactMenuRequested(row.index, row.compactMenuPlace.x, row.compactMenuPlace.y, false)
        onPressAndHold: row.compactMenuRequested(row.index, row.compactMenuPlace.x, row.compactMenuPlace.y, false)
    }
    MouseArea {
        objectName: "compactRightClick"
        anchors.fill: parent
        z: 1
        enabled: row.look === "compact" && !row.hidden
        acceptedButtons: Qt.RightButton
        function onSelectedText(x, y) {
            let item = body.item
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
            row.compactMenuRequested(row.index, p.x, p.y, true)
        }
    }

    // The row's values as each look reads them.
    RowValues {
        id: rowValues
        model: row.model
        index: row.index
        rowKey: row.model.rowKey !== undefined ? row.model.rowKey : ""
        tile: row.tile
        times: row.times
        header: row.header
        planned: row.planned
        pending: row.pending
        kind: row.kind
        look: row.look
        textScale: row.textScale
        textWidth: row.textWidth
        secondary: row.secondary
        amber: row.amber
        area: row.area
        chat: row.chat
        pooled: row.pooled
        actions: row.actions
        listModel: row.ListView.view ? row.ListView.view.model : null
        onAddressActivated: address => row.addressActivated(address)
        onConferenceRequested: url => row.conferenceRequested(url)
    }

    // One delegate per look, chosen by the tile's kind.
    Loader {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        active: !row.hidden
        sourceComponent: row.look === "pill" ? pillLook
                       : row.look === "bubble" ? bubbleLook
                       : row.look === "plain" ? plainLook
                       : compactLook
    }
    Component {
        id: compactLook
        CompactRowLook { values: rowValues }
    }
    Component {
        id: plainLook
        PlainRowLook { values: rowValues }
    }
    Component {
        id: bubbleLook
        BubbleRowLook { values: rowValues }
    }
    Component {
        id: pillLook
        PillRowLook { values: rowValues }
    }
}
