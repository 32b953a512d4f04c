import QtQuick
import Wyrmlight
import Wyrmlight.Controls

// A 56 by 56 picture of an avatar value: a "data:image/gif;base64," address
// decoded from its text, or an image address loaded from the network. What
// cannot be decoded or loaded shows the broken-image icon instead.
Item {
    id: root

    // The avatar value ("" shows the broken-image icon).
    property string value
    property real radius: 0
    property real edge: 56
    readonly property bool broken: root.value.length === 0 || frames.broken

    implicitWidth: edge
    implicitHeight: edge
    Accessible.role: Accessible.Graphic
    Accessible.name: root.broken ? qsTr("Avatar no disponible") : qsTr("Vista previa del avatar")

    PacedGifImage {
        id: frames
        objectName: "avatarPreviewFrames"
        anchors.fill: parent
        size: root.edge
        radius: root.radius
        url: root.value
        visible: !root.broken
    }

    Icon {
        objectName: "avatarPreviewBroken"
        anchors.centerIn: parent
        visible: root.broken
        name: "broken_image"
        size: root.edge
        color: Theme.textSecondary
    }
}
