import QtQuick
import Wyrmlight

// The OPER dialog.
Item {
    id: root

    property real textScale: 1

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openDialog() {}
}
