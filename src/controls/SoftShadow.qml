import QtQuick

// A soft shadow behind a rounded box, for want of a blur effect in this Qt:
// rings that grow by one step each and share the shadow's opacity, so the
// edge fades out over about `blur` pixels. Fill the box it shadows (as a
// sibling placed before it) and set the same radius.
Item {
    id: root

    property color color: Qt.rgba(0, 0, 0, 0.26)
    property real radius: 0
    property real blur: 8
    property real offsetX: 0
    property real offsetY: 0

    readonly property int _steps: Math.max(1, Math.round(blur / 2))
    // One entry per ring, innermost first: its margins to the box (negative:
    // it reaches past it), its corner radius and its colour. The rings follow the box's size
    // through their anchors, so a resize makes no new rings.
    readonly property var _rings: {
        const rings = []
        for (let i = 0; i < _steps; ++i) {
            const spread = (i + 1) * blur / (2 * _steps)
            rings.push({ left: offsetX - spread, right: -offsetX - spread,
                         top: offsetY - spread, bottom: -offsetY - spread, radius: radius + spread,
                         color: Qt.rgba(color.r, color.g, color.b, color.a / _steps) })
        }
        return rings
    }

    Repeater {
        model: root._rings
        Rectangle {
            id: ring
            required property var modelData
            // The parent is the shadow itself (a repeater's items go to its
            // parent).
            anchors.fill: parent
            anchors.leftMargin: ring.modelData.left
            anchors.rightMargin: ring.modelData.right
            anchors.topMargin: ring.modelData.top
            anchors.bottomMargin: ring.modelData.bottom
            radius: ring.modelData.radius
            color: ring.modelData.color
        }
    }
}
