import QtQuick
import QtQuick.Controls
import Wyrmlight

// What every look of a message row shares: the row's values, handed down
// by MessageRow through `values`, and the parts several looks draw (the
// body with its translation line, the reply preview, the pinned mark, the
// action bar, the reactions, the pending line and the thread badge).
Item {
    id: row

    required property RowValues values

    // Between the row's margins, centred in its height.
    x: 16
    width: parent ? parent.width - 32 : 0
    y: parent ? (parent.height - height) / 2 : 0

    readonly property var model: values.model
    readonly property int index: values.index
    readonly property string rowKey: values.rowKey
    readonly property rowTile tile: values.tile
    readonly property rowTimes times: values.times
    readonly property rowHeader header: values.header
    readonly property bool pending: values.pending
    readonly property string kind: values.kind
    readonly property string look: values.look
    readonly property real textScale: values.textScale
    readonly property real textWidth: values.textWidth
    readonly property color secondary: values.secondary
    readonly property color amber: values.amber
    readonly property MessageAreaState area: values.area
    readonly property MessageRowActionsState controls: values.controls
    readonly property bool pooled: values.pooled
    readonly property rowActions actions: values.actions
    readonly property var listModel: values.listModel

    function colorAt(c, alpha) { return Qt.rgba(c.r, c.g, c.b, c.a * alpha) }
    function addressActivated(address) { values.addressActivated(address) }
    function conferenceRequested(url) { values.conferenceRequested(url) }

    // The parts a look makes only when they show get their values here
    // once made: a look's Loader calls the matching function from onLoaded.

    // The answered message, when this row answers one that is held.
    function wireReplyPreview(item) {
        const preview = item as ReplyPreview
        preview.preview = Qt.binding(() => row.model.replyPreview)
        preview.textScale = Qt.binding(() => row.textScale)
        preview.onOwnColour = Qt.binding(() => row.look === "bubble" && row.tile.own)
    }
    // Reply, react, edit, pin and more: under every bubble and plain row.
    function wireActionBar(item) {
        const bar = item as MessageActionBar
        bar.controls = Qt.binding(() => row.controls)
        bar.row = Qt.binding(() => row.index)
        bar.key = Qt.binding(() => row.rowKey)
        bar.rows = Qt.binding(() => row.listModel)
        bar.rowActions = Qt.binding(() => row.actions)
    }
    // A compact row's reactions.
    function wireReactions(item) {
        const reactions = item as MessageReactions
        reactions.compact = true
        reactions.controls = Qt.binding(() => row.controls)
        reactions.row = Qt.binding(() => row.index)
        reactions.key = Qt.binding(() => row.rowKey)
        reactions.rows = Qt.binding(() => row.listModel)
        reactions.rowActions = Qt.binding(() => row.actions)
        reactions.availableWidth = Qt.binding(() => row.textWidth)
    }
    // "Mensaje fijado por …" under a compact row pinned for everyone.
    function wirePinnedMark(item) {
        const mark = item as RowPinnedMark
        mark.pinnedBy = Qt.binding(() => row.tile.pinnedBy)
        mark.textScale = Qt.binding(() => row.textScale)
    }
    // The countdown and buttons under an own message waiting to be sent.
    function wirePending(item) {
        const pending = item as PendingMessageIndicator
        pending.label = Qt.binding(() => row.model.pendingLabel)
        pending.textScale = Qt.binding(() => row.textScale)
        pending.sendNow.connect(() => row.area.sendPendingNow(row.model.channel, row.model.pendingId))
        pending.remove.connect(() => row.area.removePending(row.model.channel, row.model.pendingId))
    }
    function openThread() {
        if (row.area)
            row.area.openThread(row.index)
    }
}
