import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

// The round button that jumps to the newest message: a white disc with a
// down arrow inside a ring of `color`, the number of messages that arrived
// meanwhile in a red pill on its upper right, and a gentle pulse (a small
// bounce, a breathing glow, a fading disc) on the interface's shared tick.
// The badge pulses from the moment it is made until it is destroyed, so the
// frame makes it only while it is shown; with animations reduced it stands
// still.
AbstractButton {
    id: root

    // Messages that arrived below the visible part; no pill at 0.
    property int unseenCount
    // The ring's colour and the colour of its glow.
    property color color: Theme.primary

    readonly property alias pulse: pulse
    readonly property color redAccent: "#FFFF5252"

    NewMessagesBadgeState {
        id: pulse
        unseenCount: root.unseenCount
    }

    implicitWidth: ring.width
    implicitHeight: ring.height
    text: qsTr("Ir a los mensajes nuevos")
    Accessible.name: pulse.countText === "" ? text : text + ", " + pulse.countText
    ToolTip.visible: hovered && Window.window !== null
    ToolTip.text: text
    ToolTip.delay: 500
    transform: Translate { y: pulse.offset }

    // A soft glow around a rounded shape of `shapeWidth` × `shapeHeight`
    // grown by `spread`: like a blurred shadow, half of `strength` at that
    // edge, fading out over `blur` pixels beyond. Drawn as a few nested
    // rounded layers rather than an offscreen blur, which keeps a redraw per
    // tick cheap.
    component SoftGlow: Item {
        id: glow

        property real shapeWidth
        property real shapeHeight
        property real shapeRadius
        property color glowColor
        property real strength
        property real spread
        property real blur
        property real dy

        readonly property int layers: 8
        // Each layer's alpha, so that all of them over one another make half
        // of `strength`.
        readonly property real layerAlpha: 1 - Math.pow(1 - Math.min(1, Math.max(0, strength)) / 2, 1 / layers)

        width: shapeWidth
        height: shapeHeight

        readonly property color layerColor: Qt.rgba(glowColor.r, glowColor.g, glowColor.b, layerAlpha)
        // Each layer's outline, innermost first. They change with the
        // shape only: the colour, which follows the pulse, is bound to each
        // layer as it is made, so a tick repaints and rebuilds nothing.
        readonly property var outlines: {
            const shapes = []
            for (let i = 0; i < layers; ++i) {
                const grow = spread + blur * (i + 1) / layers
                shapes.push({ x: -grow, y: -grow + dy, width: shapeWidth + 2 * grow,
                              height: shapeHeight + 2 * grow, radius: shapeRadius + grow })
            }
            return shapes
        }
        Repeater {
            model: glow.outlines
            Rectangle {
                required property var modelData
                x: modelData.x
                y: modelData.y
                width: modelData.width
                height: modelData.height
                radius: modelData.radius
            }
            onItemAdded: (index, item) => { (item as Rectangle).color = Qt.binding(() => glow.layerColor) }
        }
    }

    background: Item {
        // The ring's drop shadow and coloured glow, under everything.
        SoftGlow {
            x: ring.x
            y: ring.y
            shapeWidth: ring.width
            shapeHeight: ring.height
            shapeRadius: ring.radius
            glowColor: "black"
            strength: 0.35
            blur: 8
            dy: 4
        }
        SoftGlow {
            x: ring.x
            y: ring.y
            shapeWidth: ring.width
            shapeHeight: ring.height
            shapeRadius: ring.radius
            glowColor: root.color
            strength: 0.7 * pulse.glow
            spread: 2
            blur: 18
        }
    }

    contentItem: Item {
        Rectangle {
            id: ring
            width: disc.width + 2 * 10
            height: width
            radius: width / 2
            color: root.color
            border.width: 1.5
            border.color: Qt.rgba(1, 1, 1, 0x3D / 255)

            Item {
                id: discLayer
                anchors.fill: parent
                opacity: pulse.discOpacity

                SoftGlow {
                    x: disc.x
                    y: disc.y
                    shapeWidth: disc.width
                    shapeHeight: disc.height
                    shapeRadius: disc.radius
                    glowColor: "white"
                    strength: 0.9 * pulse.glow
                    spread: 1
                    blur: 12
                }
                Rectangle {
                    id: disc
                    objectName: "newMessagesDisc"
                    anchors.centerIn: parent
                    width: 40
                    height: 40
                    radius: 20
                    color: "white"

                    Icon {
                        anchors.centerIn: parent
                        name: "arrow_downward"
                        size: 30
                        color: Qt.rgba(0, 0, 0, 0.87)
                    }
                }
            }
        }

        // The count pill, outside the ring's top right corner.
        SoftGlow {
            visible: pill.visible
            x: pill.x
            y: pill.y
            shapeWidth: pill.width
            shapeHeight: pill.height
            shapeRadius: pill.radius
            glowColor: root.redAccent
            strength: 0.6
            spread: 1
            blur: 8
        }
        Rectangle {
            id: pill
            objectName: "newMessagesCount"
            visible: pulse.countText !== ""
            anchors.top: ring.top
            anchors.topMargin: -6
            anchors.right: ring.right
            anchors.rightMargin: -6
            width: Math.max(22, countLabel.implicitWidth + 2 * 7 + 2 * border.width)
            height: countLabel.implicitHeight + 2 * 3 + 2 * border.width
            radius: Math.min(12, height / 2)
            color: root.redAccent
            border.width: 1.5
            border.color: "white"

            Label {
                id: countLabel
                objectName: "newMessagesCountText"
                anchors.centerIn: parent
                text: pulse.countText
                textFormat: Text.PlainText
                color: Theme.contrastOn(root.redAccent)
                font.pixelSize: 11
                font.weight: 800
                lineHeight: 1.1
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
