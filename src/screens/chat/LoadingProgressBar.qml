import QtQuick
import Wyrmlight

// The loading screen's endless bar: a thin track in the surface colour that
// fills from the left with the theme's primary, secondary and accent
// colours every 1.5 s and starts again. Half full and still while
// animations are off.
Item {
    id: root

    readonly property int periodMs: 1500
    // Position in the sweep, 0 to 1.
    readonly property real progress: Theme.reduceMotion ? 0.5 : _phase
    property real _phase: 0

    implicitWidth: 200
    implicitHeight: 4

    NumberAnimation on _phase {
        running: !Theme.reduceMotion && root.visible
        from: 0
        to: 1
        duration: root.periodMs
        loops: Animation.Infinite
    }

    Rectangle {
        anchors.fill: parent
        radius: 2
        color: Theme.surface
        clip: true

        Rectangle {
            width: parent.width * root.progress
            height: parent.height
            radius: 2
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.primary }
                GradientStop { position: 0.5; color: Theme.secondary }
                GradientStop { position: 1; color: Theme.accent }
            }
        }
    }
}
