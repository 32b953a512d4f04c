pragma ComponentBehavior: Bound

import QtQuick
import Wyrmlight

// The aura burst: the new aura's emoji glittering over the screen for four
// seconds. Each particle rises, grows and glows along its own cycle and the
// swarm fades at the end; all of it runs on animators over curves made in
// C++. It takes no input.
Item {
    id: root

    required property EffectsLayerState layerState
    readonly property int entry: layerState.auraEntry

    visible: entry !== 0
    enabled: false
    // A new burst starts its fade afresh.
    onEntryChanged: {
        fade.stop()
        swarm.opacity = 1
        if (entry !== 0)
            fade.start()
    }

    Item {
        id: swarm
        objectName: "auraBurst"
        anchors.fill: parent
        opacity: 1

        Repeater {
            model: root.layerState.auraParticles
            delegate: Item {
                id: spot
                required property burstParticle modelData
                x: modelData.x * swarm.width
                y: modelData.y * swarm.height

                Text {
                    id: glyph
                    text: spot.modelData.emoji
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: spot.modelData.size
                    transformOrigin: Item.TopLeft
                    opacity: 0
                    scale: 0.5
                }
                ParallelAnimation {
                    running: root.entry !== 0
                    YAnimator {
                        target: glyph
                        from: 0
                        to: -80
                        duration: root.layerState.auraBurstMs
                        easing: spot.modelData.cycleCurve
                    }
                    ScaleAnimator {
                        target: glyph
                        from: 0.5
                        to: 1
                        duration: root.layerState.auraBurstMs
                        easing: spot.modelData.cycleCurve
                    }
                    OpacityAnimator {
                        target: glyph
                        from: 0
                        to: 1
                        duration: root.layerState.auraBurstMs
                        easing: spot.modelData.glowCurve
                    }
                }
            }
        }
    }

    // The swarm fades over the burst's last 0.6 s and is gone after it.
    SequentialAnimation {
        id: fade
        PauseAnimation { duration: root.layerState.auraBurstMs * 0.85 }
        OpacityAnimator { target: swarm; from: 1; to: 0; duration: root.layerState.auraBurstMs * 0.15 }
    }
}
