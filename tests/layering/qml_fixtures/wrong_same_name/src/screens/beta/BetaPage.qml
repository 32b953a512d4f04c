import QtQuick
import Wyrmlight
import Wyrmlight.Controls

Item {
    BetaState {}
    Knob {}
}
