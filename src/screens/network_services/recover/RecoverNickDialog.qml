import QtQuick

// "Recover nick": the nick service's recover command for a nick held by someone else.
Item {
    id: root

    property real textScale: 1

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openDialog() { }
}
