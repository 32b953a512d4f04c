import QtQuick
import Wyrmlight

// The theme's drawn layer behind the messages ("lumenfall", "corvane" or
// "ascii"). The brand themes' logos are not drawn yet; every other theme
// shows the network's name as an ASCII-art banner.
Item {
    id: root
    property string kind
    Accessible.ignored: true

    AsciiBackgroundPainter {
        objectName: "asciiBackground"
        anchors.fill: parent
        visible: root.kind === "ascii"
    }
}
