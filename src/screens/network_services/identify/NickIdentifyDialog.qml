import QtQuick

// "Identificar Nick": the password form, the wait for the nick service, success and failure.
Item {
    id: root

    property real textScale: 1

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openDialog() { }
}
