import QtQuick
import Wyrmlight

// One emoji as a square picture of `size` pixels: drawn from the colour
// font, replaced by the image host's picture once it has arrived; the text
// (a known emoji's shortcode, or the text as given) when there is no
// picture. An emoji of our own plays its packaged GIF, and a host's
// animated GIF plays too, on the shared picture tick, over its still until
// the first frame is up; a GIF that cannot be played leaves the still.
// EmojiImageState decides which.
Item {
    id: root

    // The emoji's characters or a ":code:" shortcode.
    property string emoji
    property real size: 24
    // Colour of the text form.
    property color fallbackColor: Theme.textPrimary

    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: emoji

    // What the loaded animation reads: it does not reach the ids here.
    readonly property alias emojiState: decision

    EmojiImageState {
        id: decision
        emoji: root.emoji
        size: root.size
    }

    Image {
        objectName: "emojiPicture"
        anchors.fill: parent
        // The still: under the animation until its first frame is up.
        visible: String(decision.source).length > 0 && !animationLoader.framed
        source: decision.source
        sourceSize.width: Math.ceil(root.size * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(root.size * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectFit
        smooth: true
        // Drawn by the provider at once: a replacement never leaves a gap.
        asynchronous: false
        onStatusChanged: if (status === Image.Error) decision.imageFailed()
    }

    Loader {
        id: animationLoader
        objectName: "emojiAnimation"
        // The animation's first frame is on screen.
        readonly property bool framed: item ? (item as PacedGifImage).hasFrame : false
        anchors.fill: parent
        // Only while shown: a hidden view (a closed picker's tiles) leaves
        // the shared picture tick alone.
        active: decision.showsAnimation && root.visible
        sourceComponent: PacedGifImage {
            readonly property EmojiImage host: parent ? parent.parent as EmojiImage : null
            bytes: host ? host.emojiState.animation : ""
            size: host ? host.size : 0
            onFailedChanged: if (failed && host) host.emojiState.animationFailed()
        }
    }

    Text {
        objectName: "emojiText"
        anchors.fill: parent
        visible: decision.showsText
        text: decision.showsText ? decision.text : ""
        color: root.fallbackColor
        font.pixelSize: Math.max(1, root.size)
        fontSizeMode: Text.Fit
        minimumPixelSize: 6
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        textFormat: Text.PlainText
    }
}
