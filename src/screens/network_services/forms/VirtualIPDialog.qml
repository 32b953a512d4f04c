import QtQuick

// "Solicitar IP Virtual", behind the nick service's status gate.
Item {
    id: root

    property real textScale: 1

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openDialog() { }
}
