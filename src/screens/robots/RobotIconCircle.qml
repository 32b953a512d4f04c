import QtQuick
import QtQuick.Controls
import Wyrmlight.Controls

// A robot's icon on the gold robot circle: the robot picture for "🤖" or a
// blank icon (when `showsRobotPicture`), a loaded picture for an address or
// a packaged picture (the robot picture when it cannot be loaded), else the
// icon as text.
Item {
    id: root
    property real size: 50
    property real textSize: 24
    property string icon
    property url picture
    property bool showsRobotPicture: false

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        visible: !robotPicture.visible
        // Turned so the top-to-bottom gradient runs from the top left.
        rotation: -45
        gradient: Gradient {
            GradientStop { position: 0; color: "#FFD700" }
            GradientStop { position: 1; color: "#FFA500" }
        }
    }
    Label {
        anchors.centerIn: parent
        visible: !robotPicture.visible && String(root.picture) === ""
        text: root.icon
        textFormat: Text.PlainText
        font.pixelSize: root.textSize
    }
    Image {
        id: picture
        anchors.fill: parent
        anchors.margins: 0.1 * root.size
        visible: String(root.picture) !== "" && status === Image.Ready
        source: root.picture
        sourceSize.width: 2 * root.size
        fillMode: Image.PreserveAspectFit
        asynchronous: true
    }
    RobotAvatar {
        id: robotPicture
        size: root.size
        visible: root.showsRobotPicture || picture.status === Image.Error
    }
}
