import QtQuick

// "Servicios": nick registration, channel registration, virtual host.
Item {
    id: root

    property real textScale: 1

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openMenu() { }
}
