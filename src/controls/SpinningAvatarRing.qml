import QtQuick
import Wyrmlight

// A coloured ring around an avatar of `size`, 5 px wider than it. While
// `spinning` (and reduce motion is off) it turns once every 3 s on the
// render thread, starting from the angle its state keeps; a still ring is
// drawn unrotated. Children are centred inside it.
Item {
    id: root

    property real size: 40
    property real strokeWidth: 2.5
    property bool spinning: false
    property color color: "#FFD700"
    default property alias content: holder.data

    readonly property real outerDiameter: ringState.outerDiameter
    readonly property bool animating: ringState.animating

    implicitWidth: outerDiameter
    implicitHeight: outerDiameter
    width: outerDiameter
    height: outerDiameter
    Accessible.ignored: true

    SpinningRingState {
        id: ringState
        spinning: root.spinning
        size: root.size
    }

    SpinningRingPainter {
        id: painter
        objectName: "spinningRingPainter"
        anchors.fill: parent
        color: root.color
        strokeWidth: root.strokeWidth
    }

    RotationAnimator {
        id: turning
        target: painter
        from: ringState.angle * 360
        to: ringState.angle * 360 + 360
        duration: 3000
        loops: Animation.Infinite
        running: ringState.animating
        onStopped: painter.rotation = 0
    }

    Item {
        id: holder
        anchors.centerIn: parent
        width: root.size
        height: root.size
    }
}
