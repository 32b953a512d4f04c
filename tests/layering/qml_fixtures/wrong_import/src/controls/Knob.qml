import QtQuick
import Wyrmlight

Item {
    property KnobState state: KnobState {}
}
