pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Wyrmlight

// The gifts over the chat screen: the confirmation of a chosen gift and the
// gift cards, which stack, the newest on top. The chat screen holds one;
// what they ask of the screen goes out as signals.
Item {
    id: root
    objectName: "giftsLayer"

    property GlobalPointsService pointsService
    property real textScale: 1

    // A snack bar: its text, how long it stays, a Material icon name ("" for
    // none) and its background colour ("" for the usual one).
    signal snackBarRequested(string text, int durationMs, string icon, string color)
    // The gift went out: the picker closes.
    signal giftSent()

    readonly property GiftsLayerState giftsState: layerState

    GiftsLayerState {
        id: layerState
        pointsService: root.pointsService
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
        onGiftSent: root.giftSent()
    }

    GiftConfirmationDialog {
        id: confirmationDialog
        confirmation: layerState.confirmation
        textScale: root.textScale
    }
    Connections {
        target: layerState
        function onConfirmationChanged() {
            if (layerState.confirmation)
                confirmationDialog.open()
            else
                confirmationDialog.close()
        }
    }

    // Over everything while a card is up; it takes no focus, so typing goes
    // on in the composer.
    Popup {
        id: giftCards
        objectName: "giftCards"
        // Named for a screen reader (a popup has no title: its item carries
        // the name); still nothing to focus.
        Component.onCompleted: giftCards.contentItem.parent.Accessible.name = qsTr("Regalos recibidos")
        parent: Overlay.overlay
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0
        modal: false
        focus: false
        closePolicy: Popup.NoAutoClose
        visible: layerState.cards.count > 0
        background: null
        enter: null
        exit: null
        contentItem: Item {
            Repeater {
                model: layerState.cards
                delegate: GiftPopup {
                    required property int cardId
                    required senderNick
                    required cardLine
                    required emoji
                    required giftName
                    required animated
                    width: parent ? parent.width : 0
                    height: parent ? parent.height : 0
                    onComplete: layerState.cardFinished(cardId)
                }
            }
        }
    }
}
