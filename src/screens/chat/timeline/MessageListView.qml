import QtQuick
import Wyrmlight

// The message list's view: what its rows (MessageRow) read from it and what
// they tell it. A row reaches its view through `ListView.view`, so the rows
// take nothing from the file that makes the list.
ListView {
    // Where the pending message's buttons go.
    property MessageAreaState area: null
    // The per-message controls' operations.
    property MessageRowActionsState controls: null
    property real textScale: 1

    // A link, a video box: the address to open.
    signal addressActivated(string address)
    // A conference block's button: its link.
    signal conferenceRequested(string url)
    // Double tap and long press ask for the compact menu at its fixed
    // place, a right click at the pointer (the window's coordinates), with
    // what the row's controls offer.
    signal compactMenuRequested(int row, real x, real y, bool atPointer, var actions)

    // A view keeps the delegate it made a row with when the row's look
    // changes (a format setting, a collapsed run opening). Such rows ask
    // here; once the change that made them stale is over, the model makes
    // them again (`reshowRow`, told as taken out and put back), and the
    // lowest row in sight stays where it was, so a reader's place holds.
    // The rows (RowFrames) that asked, until then.
    property var staleRows: []
    function reshowRow(row) {
        staleRows.push(row)
        Qt.callLater(reshowStaleRows)
    }
    function reshowStaleRows() {
        // A row may have been put aside for reuse, or have its old look
        // back, since it asked.
        const asked = staleRows.filter(row => row && row.stale && !row.pooled)
        staleRows = []
        if (!model || asked.length === 0)
            return
        const anchor = indexAt(width / 2, contentY + height - bottomMargin - 1)
        const before = anchor >= 0 ? itemAtIndex(anchor) : null
        // How far the anchor's lower edge sits above the view's.
        const gap = before ? contentY + height - (before.y + before.height) : 0
        const rows = asked.map(row => row.index).filter((row, at, all) => row >= 0 && all.indexOf(row) === at)
        rows.sort((a, b) => b - a)
        for (const row of rows)
            model.reshowRow(row)
        if (!before)
            return
        positionViewAtIndex(anchor, ListView.End)
        const after = itemAtIndex(anchor)
        if (after)
            contentY = after.y + after.height + gap - height
    }
}
