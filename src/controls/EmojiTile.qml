import QtQuick
import Wyrmlight

// One emoji of the picker: a 40 × 40 tile with its 32-pixel image; an
// animated one has a thin accent border and an accent dot at its corner.
Item {
    id: root

    property string code
    property string emoji
    property bool animated
    signal chosen(string code)

    objectName: "emojiTile_" + code
    width: 40
    height: 40
    Accessible.role: Accessible.Button
    // The emoji itself: a screen reader says its name in the reader's
    // language. A picture with no character (a local or animated one) is
    // named by its shortcode's words.
    Accessible.name: root.emoji !== "" && root.emoji !== root.code
                     ? root.emoji
                     : qsTr("Emoji %1").arg(root.code.replace(/:/g, "").replace(/[_-]+/g, " ").trim())
    Accessible.onPressAction: root.chosen(root.code)

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: tap.pressed ? Theme.focusColor : (hover.hovered ? Theme.hoverColor : "transparent")
        border.width: root.animated ? 1 : 0
        border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.3)
    }
    EmojiImage {
        anchors.centerIn: parent
        emoji: root.emoji
        size: 32
    }
    Rectangle {
        visible: root.animated
        width: 8
        height: 8
        radius: 4
        anchors.top: parent.top
        anchors.right: parent.right
        color: Theme.accent
        border.width: 1
        border.color: Theme.surface
    }
    HoverHandler {
        id: hover
    }
    TapHandler {
        id: tap
        // The press is this tile's alone: a keystroke in the search rebuilds
        // the rows, and the rows it replaced stay under the new ones until
        // they are deleted; a shared press would pick the emoji once per
        // stale tile under the pointer.
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: root.chosen(root.code)
    }
}
