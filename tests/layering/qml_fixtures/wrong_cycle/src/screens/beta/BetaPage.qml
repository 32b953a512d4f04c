import QtQuick
import Wyrmlight.Alpha

Item {
    AlphaPage {}
}
