import QtQuick
import Wyrmlight

Item {
    property betaCard card
}
