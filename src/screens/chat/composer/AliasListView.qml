import QtQuick

// The rows of the alias list; a row's delete button asks through the view,
// since a delegate does not reach the ids around it.
ListView {
    // The delete button of the alias `name` was clicked.
    signal removeRequested(string name)
}
