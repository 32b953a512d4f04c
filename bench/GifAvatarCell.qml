import QtQuick
import Wyrmlight

// One GIF picker thumbnail of the GIF avatar scene: the picture at `url`, a
// paced GIF of `size` pixels on the shared picture tick, as the picker shows
// its results. (The scene's avatars are the real avatar views.)
Item {
    id: cell

    property string url
    property real size: 40
    // The picker's cells have small corners.
    property real radius: 8

    width: cell.size
    height: cell.size

    PacedGifImage {
        anchors.fill: parent
        size: cell.size
        // As the picker's cells: the pixels the cell shows, no more.
        decodeForBox: true
        radius: cell.radius
        url: cell.url
    }
}
