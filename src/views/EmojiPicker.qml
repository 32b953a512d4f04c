import QtQuick
import Wyrmlight

// The emoji picker (stand-in until built): chooses nothing.
UnavailablePicker {
    objectName: "emojiPicker"
    title: qsTr("Emojis")

    // A code chosen; the picker was closed.
    signal emojiChosen(string code)
    signal closed()

    onCloseRequested: closed()
}
