import QtQuick
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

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
    // The pickers the features registered with the shell fill the GIF and
    // gift slots.
    ChatShell {
        id: shell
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
        // The picker's file, asked of the shell once.
        readonly property string picker: shell.pickerSource("gif")
        source: gifLoader.active && gifLoader.picker !== "" ? ShellTables.fileUrl(gifLoader.picker) : ""
    }
    Connections {
        target: gifLoader.item
        ignoreUnknownSignals: true
        function onSelected(address) {
            root.area.sendGif(address)
            root.pickers.showGifPicker = false
            root.pickers.composer.pickerDone()
        }
    }
    Loader {
        id: giftLoader
        visible: root.hasConversation && root.pickers.showGiftPicker
        Layout.fillWidth: true
        readonly property string picker: shell.pickerSource("gift")
        source: giftLoader.picker !== "" ? ShellTables.fileUrl(giftLoader.picker) : ""
        onLoaded: {
            item.pointsService = Qt.binding(() => root.pickers ? root.pickers.pointsService : null)
            item.initialRecipient = Qt.binding(() => root.pickers ? root.pickers.giftTargetNick : "")
        }
    }
    Connections {
        target: giftLoader.item
        ignoreUnknownSignals: true
        function onGift(giftId, giftName, recipient) {
            if (root.area.giftChosen(giftId, giftName, recipient))
                root.pickers.showGiftPicker = false
        }
        function onSnackBarRequested(text, durationMs) { root.snackBarRequested(text, durationMs) }
    }
}
