import QtQuick

// A row of choices of the own-nick style sheet, holding what its repeated
// tiles draw by: a tile reaches it through its parent, not through the ids
// around it.
Flow {
    // The sheet's state (a NickStyleSheetState).
    property var sheet
    property real textScale: 1

    // A text size at the sheet's text scale.
    function px(size) {
        return Math.round(size * textScale)
    }
}
