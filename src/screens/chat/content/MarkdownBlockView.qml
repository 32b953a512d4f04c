import QtQuick
import Wyrmlight

// One block of a Markdown message (a MarkdownMessageState block): text in
// its own size, code in a frame holding the dark code box, a rule or a
// table, indented by its quote and list levels, with one bar per quote
// level and its list marker.
Item {
    id: blockItem

    required property var modelData
    readonly property var block: modelData
    // The message, through the parent: a delegate does not reach the ids
    // around it.
    readonly property MarkdownMessage view: parent as MarkdownMessage
    readonly property MarkdownMessageState blockState: view ? view.blockState : null
    readonly property real basePixelSize: view ? view.basePixelSize : 15
    readonly property color baseColor: view ? view.baseColor : Theme.textPrimary
    readonly property real indent: view ? block.quoteDepth * view.quoteStep + block.listDepth * view.listStep : 0

    objectName: "markdownBlock_" + block.kind
    width: view ? view.width : 0
    implicitHeight: body.height

    Repeater {
        model: blockItem.block.quoteDepth
        Rectangle {
            id: quoteBar
            required property int index
            readonly property MarkdownBlockView owner: parent as MarkdownBlockView
            objectName: "markdownQuoteBar"
            x: owner && owner.view ? index * owner.view.quoteStep : 0
            width: owner && owner.view ? owner.view.quoteBarWidth : 0
            height: owner ? owner.height : 0
            radius: 1
            color: owner && owner.blockState ? owner.blockState.quoteBar : "transparent"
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
        font.pixelSize: blockItem.basePixelSize
        color: blockItem.baseColor
    }

    Loader {
        id: body
        x: blockItem.indent
        width: Math.max(0, blockItem.width - blockItem.indent)
        sourceComponent: {
            switch (blockItem.block.kind) {
            case "code": return codeBlock
            case "rule": return ruleBlock
            case "table": return tableBlock
            default: return textBlock
            }
        }
    }

    // The loaded parts read the block through the loader's parent: a
    // loaded item does not reach the ids around it.
    Component {
        id: textBlock
        Text {
            readonly property MarkdownBlockView owner: parent ? parent.parent as MarkdownBlockView : null
            readonly property var block: owner ? owner.block : null
            objectName: "markdownText"
            text: block ? block.styled : ""
            textFormat: block && block.rich ? Text.RichText : Text.StyledText
            wrapMode: Text.Wrap
            font.pixelSize: block ? block.pixelSize : 15
            font.weight: block ? block.weight : Font.Normal
            font.italic: block ? block.italic : false
            color: block ? block.color : Theme.textPrimary
            Accessible.ignored: true
        }
    }

    // The frame of a fenced block around the code element's dark box.
    Component {
        id: codeBlock
        Rectangle {
            id: frame
            readonly property MarkdownBlockView owner: parent ? parent.parent as MarkdownBlockView : null
            readonly property MarkdownMessageState sheet: owner ? owner.blockState : null
            readonly property real padding: sheet ? sheet.codeBlockPadding : 0
            objectName: "markdownCodeFrame"
            color: sheet ? sheet.codeBlockFrame : "transparent"
            radius: sheet ? sheet.codeBlockRadius : 0
            implicitHeight: codeBox.height + 2 * padding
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
                    code: frame.owner ? frame.owner.block.code : ""
                    language: frame.owner ? frame.owner.block.language : ""
                }
            }
        }
    }

    Component {
        id: ruleBlock
        Item {
            id: rule
            readonly property MarkdownBlockView owner: parent ? parent.parent as MarkdownBlockView : null
            objectName: "markdownRule"
            implicitHeight: 9
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 1
                color: rule.owner && rule.owner.blockState ? rule.owner.blockState.ruleColor : "transparent"
            }
        }
    }

    // Columns of equal width, each cell wrapping its text; a row is as
    // high as its highest cell.
    Component {
        id: tableBlock
        MarkdownTableView {
            readonly property MarkdownBlockView owner: parent ? parent.parent as MarkdownBlockView : null
            block: owner ? owner.block : null
            borderColor: owner && owner.blockState ? owner.blockState.tableBorder : "transparent"
            basePixelSize: owner ? owner.basePixelSize : 15
            baseColor: owner ? owner.baseColor : Theme.textPrimary
        }
    }
}
