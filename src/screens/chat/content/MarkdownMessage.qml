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
        delegate: Item {
            id: blockItem
            required property var modelData
            readonly property var block: modelData
            readonly property real indent: block.quoteDepth * root.quoteStep + block.listDepth * root.listStep
            objectName: "markdownBlock_" + block.kind
            width: root.width
            implicitHeight: body.height

            Repeater {
                model: blockItem.block.quoteDepth
                Rectangle {
                    required property int index
                    objectName: "markdownQuoteBar"
                    x: index * root.quoteStep
                    width: root.quoteBarWidth
                    height: blockItem.height
                    radius: 1
                    color: markdownState.quoteBar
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
                font.pixelSize: root.basePixelSize
                color: root.baseColor
            }

            Loader {
                id: body
                x: blockItem.indent
                width: Math.max(0, blockItem.width - blockItem.indent)
                readonly property var block: blockItem.block
                sourceComponent: {
                    switch (block.kind) {
                    case "code": return codeBlock
                    case "rule": return ruleBlock
                    case "table": return tableBlock
                    default: return textBlock
                    }
                }
            }
        }
    }

    Component {
        id: textBlock
        Text {
            readonly property var block: parent.block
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
            readonly property var block: parent.block
            objectName: "markdownCodeFrame"
            color: markdownState.codeBlockFrame
            radius: markdownState.codeBlockRadius
            implicitHeight: codeBox.height + 2 * markdownState.codeBlockPadding
            Rectangle {
                id: codeBox
                objectName: "markdownCodeBox"
                x: markdownState.codeBlockPadding
                y: markdownState.codeBlockPadding
                width: parent.width - 2 * markdownState.codeBlockPadding
                height: view.implicitHeight
                color: view.boxColor
                radius: view.boxRadius
                clip: true
                CodeHighlightView {
                    id: view
                    width: parent.width
                    height: implicitHeight
                    code: block.code
                    language: block.language
                }
            }
        }
    }

    Component {
        id: ruleBlock
        Item {
            objectName: "markdownRule"
            implicitHeight: 9
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 1
                color: markdownState.ruleColor
            }
        }
    }

    // Columns of equal width, each cell wrapping its text; a row is as
    // high as its highest cell.
    Component {
        id: tableBlock
        Column {
            id: table
            readonly property var block: parent.block
            readonly property int columns: Math.max(1, block.alignments.length)
            readonly property real cellWidth: Math.floor(width / columns)
            objectName: "markdownTable"
            Repeater {
                model: table.block.rows
                delegate: Row {
                    id: tableRow
                    required property var modelData
                    required property int index
                    property real rowHeight: 0
                    function measure() {
                        let most = 0
                        for (let i = 0; i < children.length; ++i)
                            if (children[i].textHeight !== undefined)
                                most = Math.max(most, children[i].textHeight)
                        rowHeight = most
                    }
                    Repeater {
                        model: tableRow.modelData.cells
                        delegate: Rectangle {
                            required property var modelData
                            required property int index
                            readonly property real textHeight: cellText.implicitHeight + 12
                            onTextHeightChanged: tableRow.measure()
                            Component.onCompleted: tableRow.measure()
                            width: table.cellWidth
                            height: tableRow.rowHeight
                            color: "transparent"
                            border.width: 1
                            border.color: markdownState.tableBorder
                            Text {
                                id: cellText
                                objectName: "markdownCell"
                                x: 6
                                y: 6
                                width: parent.width - 12
                                text: modelData.styled
                                textFormat: modelData.rich ? Text.RichText : Text.StyledText
                                wrapMode: Text.Wrap
                                font.pixelSize: root.basePixelSize
                                color: root.baseColor
                                horizontalAlignment: {
                                    switch (table.block.alignments[index]) {
                                    case "center": return Text.AlignHCenter
                                    case "right": return Text.AlignRight
                                    default: return Text.AlignLeft
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
