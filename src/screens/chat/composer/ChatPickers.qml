import QtQuick
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls
import Wyrmlight.Gifs
import Wyrmlight.Gifts

// The pickers under the composer, each while its flag is set and only with
// a conversation on screen: emoji, GIF, gift. What they choose goes through
// the message area's state (whose snack bars the message area shows).
ColumnLayout {
    id: root
    objectName: "chatPickers"

    property ChatScreenState chat
    readonly property MessageAreaState area: chat ? chat.messageArea : null
    readonly property bool hasConversation: chat !== null && chat.conversation !== ""

    // A picker's own snack bar (a gift the balance does not reach).
    signal snackBarRequested(string text, int durationMs)

    spacing: 0
    visible: hasConversation && (chat.showEmojiPicker || chat.showGifPicker || chat.showGiftPicker)

    EmojiPicker {
        visible: root.hasConversation && root.chat.showEmojiPicker
        Layout.fillWidth: true
        onEmojiChosen: (code) => root.chat.composer.insertPickedEmoji(code)
        // Closed from inside (a close button, Escape): the keyboard goes
        // back to the composer rather than staying in a hidden picker.
        onClosed: {
            root.chat.showEmojiPicker = false
            root.chat.composer.pickerDone()
        }
    }
    // Made each time it opens and dropped when it closes: a reopened GIF
    // picker starts afresh, and a search answering after it closed is lost
    // with it.
    Loader {
        id: gifLoader
        objectName: "gifPickerLoader"
        active: root.hasConversation && root.chat.showGifPicker
        visible: active
        Layout.fillWidth: true
        sourceComponent: GiphyPicker {
            onSelected: (address) => {
                root.area.sendGif(address)
                root.chat.showGifPicker = false
                root.chat.composer.pickerDone()
            }
        }
    }
    GiftPicker {
        visible: root.hasConversation && root.chat.showGiftPicker
        pointsService: root.chat.pointsService
        initialRecipient: root.chat.giftTargetNick
        Layout.fillWidth: true
        // Each opening starts from the preset recipient.
        onVisibleChanged: if (visible) resetRecipient()
        onGift: (giftId, giftName, recipient) => {
            if (root.area.giftChosen(giftId, giftName, recipient))
                root.chat.showGiftPicker = false
        }
        onSnackBarRequested: (text, durationMs) => root.snackBarRequested(text, durationMs)
    }
}
