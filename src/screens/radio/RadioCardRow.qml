import QtQuick
import Wyrmlight.Timeline

// A radio robot's announcement in the message list: its card in place of
// the robot's row. The rows draw it for their "radio" look, which the
// radio registers with its card's values (radio_cards.h).
RowCard {
    id: row
    implicitHeight: announcement.implicitHeight + 4

    RadioAnnouncementCard {
        id: announcement
        width: parent.width
        y: 2
        card: row.card
        textScale: row.textScale
    }
}
