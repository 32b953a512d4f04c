import QtQuick

// The root of a card a feature registers for the message list
// (views/timeline_cards.h): the row lays it out where a look goes, between
// the row's margins, and hands it the card's values.
Item {
    // The card's values: the feature's own Q_GADGET (the rows' `card` role).
    property var card
    property real textScale: 1
}
