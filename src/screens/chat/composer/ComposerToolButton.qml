import QtQuick
import Wyrmlight
import Wyrmlight.Controls

// A control of the composer's toolbar: a compact icon button in the primary
// colour, at least 38 × 38 px.
IconButton {
    iconColor: Theme.primaryText
    iconSize: 22
    implicitWidth: 38
    implicitHeight: 38
}
