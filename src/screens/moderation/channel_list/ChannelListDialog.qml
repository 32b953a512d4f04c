import QtQuick
import Wyrmlight

// The channel browser.
Item {
    id: root

    property real textScale: 1

    // Join (or switch to) the channel `name`.
    signal joinChannelRequested(string name)

    function openDialog() {}
}
