import QtQuick
import Wyrmlight

// "Menú IRCop".
Item {
    id: root

    property real textScale: 1

    signal snackBarRequested(string text, int durationMs, string icon, string color)
    // A tile's command dialog (`id` of the menu's table) or results window.
    signal commandDialogRequested(string id)
    signal resultsRequested(string title)
    signal operDialogRequested()

    function openMenu() {}
}
