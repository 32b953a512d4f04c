import QtQuick

// A list view that carries the text scale its rows draw by: a row reads it
// through `ListView.view`, as a row's component sees nothing outside it.
ListView {
    property real textScale: 1
}
