import QtQuick
import Wyrmlight

// The login screen's picture: the theme's colours in a diagonal sweep with
// soft rings. Drawn, not loaded, so it follows every theme.
Item {
    id: root
    clip: true
    Accessible.ignored: true

    readonly property real diagonal: Math.sqrt(width * width + height * height)

    Rectangle {
        width: root.diagonal
        height: root.diagonal
        anchors.centerIn: parent
        rotation: -45
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.darker(Theme.primary, 1.4) }
            GradientStop { position: 0.55; color: Qt.darker(Theme.secondary, 2.2) }
            GradientStop { position: 1.0; color: Qt.darker(Theme.background, 1.2) }
        }
    }

    // The rings: centre and diameter as parts of the picture's size and
    // diagonal, and the ring's opacity.
    readonly property var _ringShapes: [
        { x: 0.12, y: 0.2, r: 0.35, o: 0.18 },
        { x: 0.85, y: 0.75, r: 0.5, o: 0.12 },
        { x: 0.45, y: 0.95, r: 0.22, o: 0.15 },
    ]
    readonly property var _rings: _ringShapes.map(shape => ({
        size: diagonal * shape.r,
        centerX: width * shape.x,
        centerY: height * shape.y,
        opacity: shape.o,
    }))

    Repeater {
        model: root._rings
        delegate: Rectangle {
            id: ring
            required property var modelData
            width: ring.modelData.size
            height: width
            radius: width / 2
            x: ring.modelData.centerX - width / 2
            y: ring.modelData.centerY - height / 2
            color: "transparent"
            border.width: Math.max(2, width * 0.06)
            border.color: Qt.rgba(1, 1, 1, ring.modelData.opacity)
        }
    }
}
