import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Robots

// The robots page on a page stack of its own, as the settings screen pushes
// it, for the screenshots.
Rectangle {
    color: Theme.background
    StackView {
        objectName: "robotsStack"
        anchors.fill: parent
        initialItem: RobotsSettingsScreen {}
    }
}
