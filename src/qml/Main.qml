import QtQuick
import Wyrmlight

// Root item of the window. It fills the host's view.
Rectangle {
    id: root
    objectName: "wyrmlightRoot"
    implicitWidth: 1100
    implicitHeight: 720
    color: "#121212"

    // Starts the application when the window's content loads.
    MyApp {
        id: app
    }
}
