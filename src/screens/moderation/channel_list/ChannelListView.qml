import QtQuick

// The rows of the channel browser. What a row needs beyond its roles it
// reads here: the text size, and where a join goes.
ListView {
    id: root

    property real textScale: 1

    // A row or its "Unirse" was tapped.
    signal joinRequested(string name)
}
