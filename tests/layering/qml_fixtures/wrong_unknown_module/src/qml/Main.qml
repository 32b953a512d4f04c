import QtQuick
import Wyrmlight.Alpha
import Wyrmlight.Beta

Item {
    AlphaPage {}
    BetaPage {}
}
