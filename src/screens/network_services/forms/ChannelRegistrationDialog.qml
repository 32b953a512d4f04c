import QtQuick

// "Registro de Canal", behind the nick service's status gate; the registration itself is made on the network's web page.
Item {
    id: root

    property real textScale: 1

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openDialog() { }
}
