import QtQuick
import QtQuick.Layouts
import Wyrmlight

// The pickers under the composer, each while its flag is set and only with
// a conversation on screen: emoji, GIF, gift. What they choose goes through
// the message area's state (whose snack bars the message area shows).
ColumnLayout {
    id: root
    objectName: "chatPickers"

    property ChatPickersState pickers
    readonly property MessageAreaState area: pickers ? pickers.area : null
    readonly property bool hasConversation: pickers !== null && pickers.hasConversation

    // A picker's own snack bar (a gift the balance does not reach).
    signal snackBarRequested(string text, int durationMs)

    spacing: 0
    visible: hasConversation && (pickers.showEmojiPicker || pickers.showGifPicker || pickers.showGiftPicker)

    EmojiPicker {
        visible: root.hasConversation && root.pickers.showEmojiPicker
        Layout.fillWidth: true
        onEmojiChosen: (code) => root.pickers.composer.insertPickedEmoji(code)
        // Closed from inside (a close button, Escape): the keyboard goes
        // back to the composer rather than staying in a hidden picker.
        onClosed: {
            root.pickers.showEmojiPicker = false
            root.pickers.composer.pickerDone()
        }
    }
    // Made each time it opens and dropped when it closes: a reopened GIF
    // picker starts afresh, and a search answering after it closed is lost
    // with it.
    Loader {
        id: gifLoader
        objectName: "gifPickerLoader"
        active: root.hasConversation && root.pickers.showGifPicker
        visible: active
        Layout.fillWidth: true
        sourceComponent: GiphyPicker {
            onSelected: (address) => {
                root.area.sendGif(address)
                root.pickers.showGifPicker = false
                root.pickers.composer.pickerDone()
            }
        }
    }
    GiftPicker {
        visible: root.hasConversation && root.pickers.showGiftPicker
        pointsService: root.pickers.pointsService
        initialRecipient: root.pickers.giftTargetNick
        Layout.fillWidth: true
        // Each opening starts from the preset recipient.
        onVisibleChanged: if (visible) resetRecipient()
        onGift: (giftId, giftName, recipient) => {
            if (root.area.giftChosen(giftId, giftName, recipient))
                root.pickers.showGiftPicker = false
        }
        onSnackBarRequested: (text, durationMs) => root.snackBarRequested(text, durationMs)
    }
}
