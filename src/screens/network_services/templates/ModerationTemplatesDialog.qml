import QtQuick

// "Plantillas de moderación": four warnings for a channel, put into the composer to edit and send.
Item {
    id: root

    property real textScale: 1

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openFor(channel) { }
}
