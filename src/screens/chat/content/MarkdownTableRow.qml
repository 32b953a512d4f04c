import QtQuick
import Wyrmlight

// One row of a Markdown table: its cells side by side, each as high as the
// row's highest one.
Row {
    id: tableRow

    // The row (its cells), as the table's model gives it.
    required property var modelData
    required property int index
    // The table, through the parent: a delegate does not reach the ids
    // around it.
    readonly property MarkdownTableView table: parent as MarkdownTableView
    property real rowHeight: 0
    // The height each cell needs, by column.
    property var cellHeights: []

    // A cell tells the height its text needs; the row takes the highest.
    function measure(column, needed) {
        cellHeights[column] = needed
        let most = 0
        for (let i = 0; i < cellHeights.length; ++i)
            if (cellHeights[i] !== undefined)
                most = Math.max(most, cellHeights[i])
        rowHeight = most
    }

    Repeater {
        model: tableRow.modelData.cells
        delegate: Rectangle {
            id: cell
            required property var modelData
            required property int index
            readonly property MarkdownTableRow row: parent as MarkdownTableRow
            readonly property MarkdownTableView table: row ? row.table : null
            readonly property real textHeight: cellText.implicitHeight + 12
            onTextHeightChanged: if (row) row.measure(index, textHeight)
            Component.onCompleted: if (row) row.measure(index, textHeight)
            width: table ? table.cellWidth : 0
            height: row ? row.rowHeight : 0
            color: "transparent"
            border.width: 1
            border.color: table ? table.borderColor : "transparent"
            Text {
                id: cellText
                objectName: "markdownCell"
                x: 6
                y: 6
                width: parent.width - 12
                text: cell.modelData.styled
                textFormat: cell.modelData.rich ? Text.RichText : Text.StyledText
                wrapMode: Text.Wrap
                font.pixelSize: cell.table ? cell.table.basePixelSize : 15
                color: cell.table ? cell.table.baseColor : Theme.textPrimary
                horizontalAlignment: {
                    switch (cell.table ? cell.table.block.alignments[cell.index] : "") {
                    case "center": return Text.AlignHCenter
                    case "right": return Text.AlignRight
                    default: return Text.AlignLeft
                    }
                }
            }
        }
    }
}
