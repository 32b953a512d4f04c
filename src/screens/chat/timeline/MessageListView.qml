import QtQuick
import Wyrmlight

// The message list's view: what its rows (MessageRow) read from it and what
// they tell it. A row reaches its view through `ListView.view`, so the rows
// take nothing from the file that makes the list.
ListView {
    // Where the pending message's buttons go.
    property MessageAreaState area: null
    // The per-message controls' operations.
    property ChatScreenState chat: null
    property real textScale: 1

    // A link, a video box: the address to open.
    signal addressActivated(string address)
    // A conference block's button: its link.
    signal conferenceRequested(string url)
    // Double tap and long press ask for the compact menu at its fixed
    // place, a right click at the pointer (the window's coordinates), with
    // what the row's controls offer.
    signal compactMenuRequested(int row, real x, real y, bool atPointer, var actions)
}
