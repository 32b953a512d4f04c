pragma ComponentBehavior: Bound

import QtQuick
import Wyrmlight
import Wyrmlight.Controls

// The 50 by 50 thumbnail of a channel background: the picture covering the
// square, or a square tinted with the primary colour and an image icon when
// there is none or it does not load.
Item {
    id: root

    // What to load; empty for the tinted square.
    property url source

    implicitWidth: 50
    implicitHeight: 50
    clip: true

    Rectangle {
        anchors.fill: parent
        radius: 8
        visible: picture.status !== Image.Ready
        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.1)
        Icon {
            anchors.centerIn: parent
            name: "image"
            color: Theme.primaryText
        }
    }
    Image {
        id: picture
        anchors.fill: parent
        source: root.source
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: 100
        sourceSize.height: 100
        asynchronous: true
        cache: true
    }
}
