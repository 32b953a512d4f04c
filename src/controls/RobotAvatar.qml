import QtQuick
import Wyrmlight

// The picture that stands for a robot: the program's robot on a circle of
// the theme's primary-to-secondary gradient; the robot icon in the theme's
// text colour when the picture cannot be loaded.
Item {
    id: root
    objectName: "robotAvatar"

    property real size: 40
    // The packaged robot drawing.
    property url source: "qrc:/assets/branding/robot_orbelnet.png"

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    Accessible.ignored: true

    // A circle looks the same turned, so turning it makes its top-to-bottom
    // gradient run from the top left to the bottom right.
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        rotation: -45
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.primary }
            GradientStop { position: 1; color: Theme.secondary }
        }
    }

    // The drawing is round with a clear surround, so it needs no clip.
    Image {
        id: picture
        objectName: "robotAvatarPicture"
        anchors.fill: parent
        anchors.margins: 0.06 * root.size
        source: root.source
        sourceSize.width: Math.max(1, Math.round(3 * root.size))
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
        asynchronous: false
    }

    Icon {
        objectName: "robotAvatarIcon"
        visible: picture.status === Image.Error
        anchors.centerIn: parent
        name: "smart_toy"
        size: 0.55 * root.size
        color: Theme.textPrimary
    }
}
