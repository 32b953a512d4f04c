import QtQuick
import Wyrmlight

// One row of a Markdown table: columns of equal width, each cell wrapping
// its text; the row is as high as its highest cell. The table binds the
// sizes and colours in as the row is added.
Row {
    id: tableRow

    required property var modelData
    required property int index
    property real cellWidth: 0
    property var alignments: []
    property real pixelSize: 15
    property color textColor: Theme.textPrimary
    property color borderColor: "transparent"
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
            id: cell
            required property var modelData
            required property int index
            // The row, through the parent: a delegate does not reach the
            // ids around it.
            readonly property MarkdownTableRow row: parent as MarkdownTableRow
            readonly property real textHeight: cellText.implicitHeight + 12
            onTextHeightChanged: if (cell.row) cell.row.measure()
            Component.onCompleted: if (cell.row) cell.row.measure()
            width: cell.row ? cell.row.cellWidth : 0
            height: cell.row ? cell.row.rowHeight : 0
            color: "transparent"
            border.width: 1
            border.color: cell.row ? cell.row.borderColor : "transparent"
            Text {
                id: cellText
                objectName: "markdownCell"
                x: 6
                y: 6
                width: parent.width - 12
                text: cell.modelData.styled
                textFormat: cell.modelData.rich ? Text.RichText : Text.StyledText
                wrapMode: Text.Wrap
                font.pixelSize: cell.row ? cell.row.pixelSize : 15
                color: cell.row ? cell.row.textColor : Theme.textPrimary
                horizontalAlignment: {
                    switch (cell.row ? cell.row.alignments[cell.index] : "") {
                    case "center": return Text.AlignHCenter
                    case "right": return Text.AlignRight
                    default: return Text.AlignLeft
                    }
                }
            }
        }
    }
}
