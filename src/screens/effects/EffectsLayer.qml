pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Window
import Wyrmlight

// The poke, action and kick overlays over the chat screen, each kind in its
// own slot, the kick lowest and the poke on top. The chat screen holds one;
// its state puts itself behind the effects tools while it lives.
Item {
    id: root
    objectName: "effectsLayer"

    readonly property EffectsLayerState effectsState: effects
    // An overlay is on screen.
    readonly property bool showing: effects.kickEntry !== 0 || effects.actionEntry !== 0 || effects.pokeEntry !== 0
                                    || effects.auraEntry !== 0

    EffectsLayerState {
        id: effects
    }

    // Over every screen, dialog and popup while an overlay is up: in the
    // window's own content item, above the popup overlay (z 1000001 there)
    // and below the scare bodies. It is no popup: a popup takes the wheel
    // and every click over its area. Here the aura burst takes no input at
    // all, and the poke, action and kick take only the tap that closes
    // them; the wheel and keys always reach the screen below, and nothing
    // takes the focus, so typing goes on in the composer.
    Item {
        id: overlays
        objectName: "effectOverlays"
        parent: root.Window.window ? root.Window.window.contentItem : root
        anchors.fill: parent
        z: 1000050
        visible: root.showing

        AuraBurstOverlay {
            anchors.fill: parent
            layerState: effects
        }
        KickAnimation {
            anchors.fill: parent
            layerState: effects
        }
        ActionAnimation {
            anchors.fill: parent
            layerState: effects
        }
        PokeAnimation {
            anchors.fill: parent
            layerState: effects
        }
    }
}
