import QtQuick

// The rows of a completion pop-up, holding what its delegates draw by: a
// delegate reaches it through its view, not through the ids around it.
ListView {
    // Nicks (true) or slash commands.
    property bool nicks: false
    property color tint
    property real textScale: 1
    // The objectName prefix of a row, its index appended.
    property string rowName
    // The highlighted row, or -1.
    property int selected: -1

    // A row was clicked.
    signal chosen(int index)
}
