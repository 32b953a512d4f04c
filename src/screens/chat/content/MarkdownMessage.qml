import QtQuick
import Wyrmlight

// A Markdown message laid out from its blocks (made in C++): paragraphs and
// headings as text in their own size, code in a frame holding the dark code
// box, quotes with one bar per level, list items with their marker, tables
// and rules. Not selectable; links are drawn as links and a tap on one does
// nothing (the blocks carry no address). Inline code is a dark run inside
// its line: a box cannot sit inside a line of text.
Column {
    id: root
    objectName: "markdownMessage"

    property string text
    property bool dark: false
    property color baseColor: Theme.textPrimary
    property real basePixelSize: 15
    // The message's plain text, author first: what a screen reader says
    // for the whole message (its blocks say nothing of their own).
    property string accessibleText

    Accessible.role: Accessible.StaticText
    Accessible.name: accessibleText

    readonly property var blocks: markdownState.blocks
    // What the blocks are laid out with (their decorations).
    readonly property MarkdownMessageState blockState: markdownState
    // Room taken by one quote level (its bar and gap) and one list level.
    readonly property real quoteStep: 12
    readonly property real listStep: 20
    readonly property real quoteBarWidth: 3

    spacing: 6

    MarkdownMessageState {
        id: markdownState
        text: root.text
        dark: root.dark
        baseColor: root.baseColor
        basePixelSize: root.basePixelSize
        primary: Theme.primary
    }

    Repeater {
        model: markdownState.blocks
        delegate: MarkdownBlockView { }
    }
}
