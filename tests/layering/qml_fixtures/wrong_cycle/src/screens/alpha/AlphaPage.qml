import QtQuick
import Wyrmlight.Beta

Item {
    BetaPage {}
}
