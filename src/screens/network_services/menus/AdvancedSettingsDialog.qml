import QtQuick

// "Ajustes Avanzados": the three service flows, the release check and the connection debug window.
Item {
    id: root

    property real textScale: 1

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openMenu() { }
}
