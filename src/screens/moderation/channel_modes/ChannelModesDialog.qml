import QtQuick
import Wyrmlight

// "Modos del canal" of one channel.
Item {
    id: root

    property real textScale: 1

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openFor(channel) { return channel.length > 0 && false }
}
