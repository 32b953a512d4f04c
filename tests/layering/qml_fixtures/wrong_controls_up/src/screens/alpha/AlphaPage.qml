import QtQuick
import Wyrmlight
import Wyrmlight.Controls

// BetaPage in a comment is no use.
Item {
    property string label: "BetaPage"
    AlphaState {}
    Knob {}
}
