import QtQuick
import Wyrmlight

Item {
    BetaState {}
}
