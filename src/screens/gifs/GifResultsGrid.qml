import QtQuick

// The GIF picker's grid. A cell cannot see the ids around the grid, so it
// reads its size from the grid and reports a tap through it:
//     onClicked: (cell.GridView.view as GifResultsGrid).picked(cell.index)
GridView {
    // Between cells, in both directions.
    property int gap: 4
    // A cell's width over its height.
    property real aspect: 1.2
    // The drawn cell, without the gap each cell carries on its right and
    // below.
    readonly property real tileWidth: cellWidth - gap
    readonly property real tileHeight: cellHeight - gap

    signal picked(int index)

    // Whole pixels, so three cells always fit in a row.
    cellWidth: Math.floor(width / 3)
    cellHeight: Math.round((cellWidth - gap) / aspect) + gap
}
