import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

// The reaction picker's emoji side by side; a tap on one chooses it.
Flow {
    id: flow

    property ReactionPickerState pickerState

    spacing: 12

    Repeater {
        model: flow.pickerState ? flow.pickerState.emojis : []
        delegate: AbstractButton {
            id: emojiButton
            required property string modelData
            // The picker's emoji, through the parent: a delegate does not
            // reach the ids around it.
            readonly property ReactionPickerEmojis host: emojiButton.parent as ReactionPickerEmojis
            objectName: "reactionEmoji"
            readonly property real glyphSize: host && host.pickerState ? host.pickerState.emojiPixelSize : 28
            implicitWidth: glyphSize + 8
            implicitHeight: glyphSize + 8
            Accessible.name: modelData
            contentItem: Item {
                EmojiImage {
                    anchors.centerIn: parent
                    emoji: emojiButton.modelData
                    size: emojiButton.glyphSize
                }
            }
            background: Rectangle {
                radius: 8
                color: emojiButton.down ? Theme.focusColor : (emojiButton.hovered ? Theme.hoverColor : "transparent")
            }
            onClicked: if (host && host.pickerState) host.pickerState.choose(modelData)
        }
    }
}
