import QtQuick
import Wyrmlight

// A Markdown table: columns of equal width, each cell wrapping its text;
// a row is as high as its highest cell.
Column {
    id: table

    // The table's block (a MarkdownMessageState block of kind "table").
    property var block
    property color borderColor
    property real basePixelSize: 15
    property color baseColor: Theme.textPrimary

    readonly property int columns: Math.max(1, block ? block.alignments.length : 0)
    readonly property real cellWidth: Math.floor(width / columns)

    objectName: "markdownTable"

    Repeater {
        model: table.block ? table.block.rows : []
        delegate: MarkdownTableRow { }
    }
}
