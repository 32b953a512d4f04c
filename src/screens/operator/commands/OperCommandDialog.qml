import QtQuick
import Wyrmlight

// One operator command dialog, built from the command table.
Item {
    id: root

    property real textScale: 1

    signal snackBarRequested(string text, int durationMs, string icon, string color)
    // The command's results window.
    signal resultsRequested(string title)

    function openFor(id) { return id.length > 0 && false }
}
