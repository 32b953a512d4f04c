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

    Repeater {
        model: root._steps
        Rectangle {
            required property int index
            readonly property real spread: (index + 1) * root.blur / (2 * root._steps)
            x: root.offsetX - spread
            y: root.offsetY - spread
            width: root.width + 2 * spread
            height: root.height + 2 * spread
            radius: root.radius + spread
            color: Qt.rgba(root.color.r, root.color.g, root.color.b, root.color.a / root._steps)
        }
    }
}
