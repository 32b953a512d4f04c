import QtQuick
import Wyrmlight

// The operator results window.
Item {
    id: root

    property real textScale: 1

    function openFor(title) { return title.length > 0 && false }
}
