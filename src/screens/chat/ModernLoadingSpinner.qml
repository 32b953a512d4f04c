import QtQuick
import Wyrmlight
import Wyrmlight.Controls

// The loading screen's spinner: a circle of the theme's colours swept round
// it, with a chat bubble in the middle. It turns once every 2 s, slow at
// both ends of the turn, and swells to 1.2 times its size half-way. Still
// while animations are off.
Item {
    id: root

    readonly property int periodMs: 2000
    // 0 to 1 over one period, through the ease-in-out curve.
    readonly property real progress: Theme.reduceMotion ? 0 : _phase
    property real _phase: 0

    implicitWidth: 120
    implicitHeight: 120
    rotation: progress * 360
    scale: progress < 0.5 ? 1 + 0.4 * progress : 1.4 - 0.4 * progress

    NumberAnimation on _phase {
        running: !Theme.reduceMotion && root.visible
        from: 0
        to: 1
        duration: root.periodMs
        loops: Animation.Infinite
        easing.type: Easing.BezierSpline
        easing.bezierCurve: [0.42, 0.0, 0.58, 1.0, 1.0, 1.0]
    }

    // The sweep: primary, secondary, accent and primary again round the
    // circle, clockwise from the right.
    Canvas {
        id: sweep
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const c = width / 2
            // The canvas' conical gradient runs anticlockwise: the stops are
            // mirrored to run clockwise.
            const gradient = ctx.createConicalGradient(c, c, 0)
            gradient.addColorStop(0, Theme.primary)
            gradient.addColorStop(1 - 0.66, Theme.accent)
            gradient.addColorStop(1 - 0.33, Theme.secondary)
            gradient.addColorStop(1, Theme.primary)
            ctx.fillStyle = gradient
            ctx.beginPath()
            ctx.arc(c, c, c, 0, 2 * Math.PI)
            ctx.fill()
        }
        Connections {
            target: Theme
            function onThemeChanged() { sweep.requestPaint() }
        }
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 8
        radius: width / 2
        color: Theme.background

        Icon {
            anchors.centerIn: parent
            name: "chat_bubble_outline"
            size: 50
            color: Theme.primaryText
        }
    }
}
