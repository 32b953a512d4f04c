import QtQuick
import Wyrmlight

// A small progress ring: three quarters of a circle turning once a second
// while running (still when animations are reduced).
Canvas {
    id: root

    property color color: Theme.primary
    property bool running: true
    property real lineWidth: 1.5

    implicitWidth: 12
    implicitHeight: 12
    onColorChanged: requestPaint()
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.strokeStyle = root.color
        ctx.lineWidth = root.lineWidth
        ctx.lineCap = "round"
        ctx.beginPath()
        const r = Math.min(width, height) / 2 - root.lineWidth
        ctx.arc(width / 2, height / 2, Math.max(0, r), 0, Math.PI * 1.5)
        ctx.stroke()
    }

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 1000
        loops: Animation.Infinite
        running: root.running && root.visible && !Theme.reduceMotion
    }
    Accessible.ignored: true
}
