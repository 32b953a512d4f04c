import QtQuick
import Wyrmlight

// The NAMES, LIST and WHO windows of the chat screen, opened as their
// controller hands them out.
Item {
    id: root

    property ResultWindows windows
    property real textScale: 1

    signal toastRequested(string text, int durationMs)
    // A NAMES row: the user menu of `nick`.
    signal userMenuRequested(string nick)
    // A LIST row: join (or switch to) `name`.
    signal joinChannelRequested(string name)
}
