import QtQuick
import Wyrmlight

// The values of one message row that its looks read, set once by
// MessageRow: its roles, its place, its look's values and the screen's
// operations. A look asks nothing of the row itself.
QtObject {
    // The row's roles, as the list hands them to the delegate.
    property var model: ({})
    property int index: -1
    // The message's stable key (the rows' rowKey).
    property string rowKey: ""
    // The look and its values (the rows' tile role), where the time goes.
    property rowTile tile
    property rowTimes times
    // Time, role icon and nick (the rows' header role).
    property rowHeader header
    property bool pending: false
    // "message", "action" or "system".
    property string kind: "message"
    // "compact", "plain", "bubble" or "pill".
    property string look: "compact"
    property real textScale: 1
    property real textWidth: 0
    property color secondary: "transparent"
    property color amber: "transparent"
    property MessageAreaState area: null
    property MessageRowActionsState controls: null
    // The row is kept for reuse, off screen.
    property bool pooled: false
    // What the row's controls offer (the rows' actions role).
    property rowActions actions
    // The list's model (rows or the frame batcher in front of them).
    property var listModel: null

    // A link, a video box: the address to open.
    signal addressActivated(string address)
    // A conference block's button: its link.
    signal conferenceRequested(string url)
}
