import QtQuick
import Wyrmlight

// The body of one Markdown block, loaded with the component its message
// chooses for the block's kind. The loaded item reads the block here: it
// does not reach the ids around the message.
Loader {
    property var block: ({})
    // The message's colours and sizes.
    property MarkdownMessageState blockState: null
    property real basePixelSize: 15
    property color baseColor: Theme.textPrimary
}
