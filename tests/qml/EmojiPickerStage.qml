import QtQuick
import Wyrmlight
import Wyrmlight.Controls

// The emoji picker as it opens under the composer, for the screenshots.
Rectangle {
    objectName: "emojiPickerStage"
    color: Theme.background

    EmojiPicker {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 300
    }
}
