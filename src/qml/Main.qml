import QtQuick
import Wyrmlight

// Root item of the window. It fills the host's view.
Rectangle {
    id: root
    objectName: "wyrmlightRoot"
    implicitWidth: 1100
    implicitHeight: 720
    color: Theme.background

    // Starts the application when the window's content loads.
    MyApp {
        id: app
    }

    // The edition's theme takes over once the first frame is on screen.
    Component.onCompleted: Theme.applyThemeParamAfterFirstFrame(root)
}
