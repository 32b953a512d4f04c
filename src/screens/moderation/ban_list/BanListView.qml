import QtQuick
import QtQuick.Controls

// The rows of the ban list. What a row needs beyond its roles it reads
// here: the text size, and where its remove button goes.
ListView {
    id: root

    property real textScale: 1

    // A row's remove button was pressed.
    signal unbanRequested(string mask)
}
