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
    // The blocks' colours and sizes, for the parts loaded for them.
    readonly property alias blockState: markdownState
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

    function componentFor(kind) {
        switch (kind) {
        case "code": return codeBlock
        case "rule": return ruleBlock
        case "table": return tableBlock
        default: return textBlock
        }
    }

    Repeater {
        model: markdownState.blocks
        delegate: Item {
            id: blockItem
            required property var modelData
            readonly property var block: modelData
            // The message, through the parent: a delegate does not reach
            // the ids around it. Kept once the block leaves the message, so
            // that nothing is laid out again while it goes.
            property MarkdownMessage host: null
            Binding on host {
                when: blockItem.parent !== null
                value: blockItem.parent as MarkdownMessage
                restoreMode: Binding.RestoreNone
            }
            readonly property real indent: blockItem.host
                                           ? block.quoteDepth * blockItem.host.quoteStep + block.listDepth * blockItem.host.listStep : 0
            objectName: "markdownBlock_" + block.kind
            width: blockItem.host ? blockItem.host.width : 0
            implicitHeight: body.height

            Repeater {
                model: blockItem.block.quoteDepth
                Rectangle {
                    id: quoteBar
                    required property int index
                    readonly property MarkdownMessage host: parent && parent.parent ? parent.parent as MarkdownMessage : null
                    objectName: "markdownQuoteBar"
                    x: quoteBar.host ? index * quoteBar.host.quoteStep : 0
                    width: quoteBar.host ? quoteBar.host.quoteBarWidth : 0
                    height: parent ? parent.height : 0
                    radius: 1
                    color: quoteBar.host ? quoteBar.host.blockState.quoteBar : "transparent"
                }
            }

            Text {
                objectName: "markdownListMarker"
                visible: blockItem.block.marker !== ""
                anchors.right: body.left
                anchors.rightMargin: 6
                y: 0
                text: blockItem.block.task >= 0 ? (blockItem.block.task === 1 ? "☑" : "☐") : blockItem.block.marker
                textFormat: Text.PlainText
                font.pixelSize: blockItem.host ? blockItem.host.basePixelSize : 15
                color: blockItem.host ? blockItem.host.baseColor : Theme.textPrimary
            }

            MarkdownBlockLoader {
                id: body
                x: blockItem.indent
                width: Math.max(0, blockItem.width - blockItem.indent)
                block: blockItem.block
                blockState: blockItem.host ? blockItem.host.blockState : null
                basePixelSize: blockItem.host ? blockItem.host.basePixelSize : 15
                baseColor: blockItem.host ? blockItem.host.baseColor : Theme.textPrimary
                sourceComponent: blockItem.host ? blockItem.host.componentFor(blockItem.block.kind) : null
            }
        }
    }

    // The loaded parts read their block and the message's colours and sizes
    // through the loader: a loaded item does not reach the ids around it.
    Component {
        id: textBlock
        Text {
            readonly property MarkdownBlockLoader slot: parent as MarkdownBlockLoader
            readonly property var block: slot ? slot.block : ({})
            objectName: "markdownText"
            text: block.styled
            textFormat: block.rich ? Text.RichText : Text.StyledText
            wrapMode: Text.Wrap
            font.pixelSize: block.pixelSize
            font.weight: block.weight
            font.italic: block.italic
            color: block.color
            Accessible.ignored: true
        }
    }

    // The frame of a fenced block around the code element's dark box.
    Component {
        id: codeBlock
        Rectangle {
            id: frame
            readonly property MarkdownBlockLoader slot: parent as MarkdownBlockLoader
            readonly property var block: slot ? slot.block : ({})
            readonly property MarkdownMessageState sheet: slot ? slot.blockState : null
            readonly property real padding: frame.sheet ? frame.sheet.codeBlockPadding : 0
            objectName: "markdownCodeFrame"
            color: frame.sheet ? frame.sheet.codeBlockFrame : "transparent"
            radius: frame.sheet ? frame.sheet.codeBlockRadius : 0
            implicitHeight: codeBox.height + 2 * frame.padding
            Rectangle {
                id: codeBox
                objectName: "markdownCodeBox"
                x: frame.padding
                y: frame.padding
                width: parent.width - 2 * frame.padding
                height: view.implicitHeight
                color: view.boxColor
                radius: view.boxRadius
                clip: true
                CodeHighlightView {
                    id: view
                    width: parent.width
                    height: implicitHeight
                    code: frame.block.code
                    language: frame.block.language
                }
            }
        }
    }

    Component {
        id: ruleBlock
        Item {
            id: rule
            readonly property MarkdownBlockLoader slot: parent as MarkdownBlockLoader
            objectName: "markdownRule"
            implicitHeight: 9
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 1
                color: rule.slot && rule.slot.blockState ? rule.slot.blockState.ruleColor : "transparent"
            }
        }
    }

    // Columns of equal width, each cell wrapping its text; a row is as
    // high as its highest cell.
    Component {
        id: tableBlock
        Column {
            id: table
            readonly property MarkdownBlockLoader slot: parent as MarkdownBlockLoader
            readonly property var block: slot ? slot.block : ({})
            readonly property int columns: Math.max(1, block.alignments ? block.alignments.length : 0)
            readonly property real cellWidth: Math.floor(width / columns)
            objectName: "markdownTable"
            Repeater {
                model: table.block.rows
                delegate: MarkdownTableRow {}
                // A delegate does not reach the table's ids: each row is
                // given the table's sizes and colours as it is added.
                onItemAdded: (index, item) => {
                    const row = item as MarkdownTableRow
                    row.cellWidth = Qt.binding(() => table.cellWidth)
                    row.alignments = Qt.binding(() => table.block.alignments)
                    row.pixelSize = Qt.binding(() => table.slot ? table.slot.basePixelSize : 15)
                    row.textColor = Qt.binding(() => table.slot ? table.slot.baseColor : Theme.textPrimary)
                    row.borderColor = Qt.binding(() => table.slot && table.slot.blockState ? table.slot.blockState.tableBorder : "transparent")
                }
            }
        }
    }
}
