import QtQuick
import Wyrmlight.Gamma

Item {}
