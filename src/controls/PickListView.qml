import QtQuick

// A list whose rows report a choice. A delegate cannot see the ids around
// the list, so a row that is chosen tells the list through its view:
//     onClicked: (row.ListView.view as PickListView).picked(row.name)
// and the list's owner answers onPicked.
ListView {
    // `value`: what the row stands for (a name, an index).
    signal picked(var value)
}
