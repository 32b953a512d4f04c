import QtQuick

// "Nueva multisala": a new room, its key, and the invitations.
Item {
    id: root

    property real textScale: 1

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openFor(channel) { }
}
