pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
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

    // Over everything while an overlay is up; it takes no focus, so typing
    // goes on in the composer.
    Popup {
        objectName: "effectOverlays"
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0
        modal: false
        focus: false
        closePolicy: Popup.NoAutoClose
        visible: root.showing
        background: null
        enter: null
        exit: null
        contentItem: Item {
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
}
