import QtQuick

// A radial darkening over the whole item: transparent out to `innerStop` of
// the radius, then to `edgeColor` at the rim. `centreX`, `centreY` place the
// centre in -1..1 alignment coordinates; the radius is a fraction of the
// shorter side. Painted once per size; the bodies fade it with `opacity`.
Canvas {
    id: root
    property real centreX: 0
    property real centreY: 0
    property real radiusFactor: 1
    property real innerStop: 0.5
    property color edgeColor: Qt.rgba(0, 0, 0, 0.75)

    renderStrategy: Canvas.Immediate
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        if (width <= 0 || height <= 0)
            return
        const cx = width / 2 * (1 + centreX)
        const cy = height / 2 * (1 + centreY)
        const r = Math.max(1, radiusFactor * Math.min(width, height))
        const g = ctx.createRadialGradient(cx, cy, 0, cx, cy, r)
        g.addColorStop(0, "transparent")
        g.addColorStop(innerStop, "transparent")
        g.addColorStop(1, edgeColor)
        ctx.fillStyle = g
        ctx.fillRect(0, 0, width, height)
        // Past the radius the gradient pads: the rim colour reaches the corners.
    }
}
