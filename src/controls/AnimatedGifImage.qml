import QtQuick
import Wyrmlight

// A GIF shown in a message: the picture at `url` (a web address or a
// "data:image/gif;base64,…" address) played on the shared picture tick,
// covering the box; a picture that is no GIF is shown still. When nothing
// can be shown, `errorView` takes its place.
Item {
    id: root

    property string url
    // Shown instead of the picture when it fails.
    property Component errorView
    // Nothing can be shown for `url`.
    readonly property bool failed: root.url.length === 0 || frames.broken

    implicitWidth: 300
    implicitHeight: 300
    clip: true

    PacedGifImage {
        id: frames
        objectName: "animatedGifFrames"
        anchors.centerIn: parent
        // Cover: a square on the longer side, cut by the box.
        width: size
        height: size
        size: Math.max(root.width, root.height)
        url: root.url
        visible: !root.failed
    }

    Loader {
        objectName: "animatedGifError"
        anchors.fill: parent
        active: root.failed && root.errorView !== null
        sourceComponent: root.errorView
    }
}
