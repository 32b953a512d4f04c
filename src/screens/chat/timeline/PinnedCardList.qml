import QtQuick
import Wyrmlight

// The pinned strip's row of cards: what each card reads from its view
// through `ListView.view`.
ListView {
    property PinnedStripModel pins: null
    property real textScale: 1

    model: pins
}
