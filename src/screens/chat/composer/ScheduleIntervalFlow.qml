import QtQuick

// The recurrence intervals of "Programar mensaje" side by side, holding what
// their buttons draw by: a button reaches it through its parent, not through
// the ids around it.
Flow {
    // The chosen interval, or -1.
    property int selectedIndex: -1
    property real textScale: 1

    // The interval `index` was clicked.
    signal chosen(int index)
}
