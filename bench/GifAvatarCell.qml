import QtQuick
import Wyrmlight

// One avatar of the GIF avatar scene: the picture at `url`, a round GIF of
// `size` pixels on the shared picture tick. It stands where a user's avatar
// showing an animated GIF stands, so the scene can measure that view
// instead once it plays GIFs.
Item {
    id: cell

    property string url
    property real size: 40
    // Round by default; the picker's thumbnails have small corners.
    property real radius: cell.size / 2

    width: cell.size
    height: cell.size

    PacedGifImage {
        anchors.fill: parent
        size: cell.size
        radius: cell.radius
        url: cell.url
    }
}
