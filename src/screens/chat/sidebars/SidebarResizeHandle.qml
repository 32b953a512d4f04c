import QtQuick
import Wyrmlight

// A thin strip between a sidebar and the conversation; dragging it reports
// how far the pointer moved since the last report.
Item {
    id: root

    signal dragged(real dx)

    implicitWidth: 6

    Rectangle {
        anchors.centerIn: parent
        width: 2
        height: parent.height
        color: Theme.textSecondary
        opacity: dragArea.containsMouse || dragArea.pressed ? 0.5 : 0.15
    }

    MouseArea {
        id: dragArea

        // The pointer's last x in the window: the strip moves with the drag.
        property real lastX: 0

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.SplitHCursor
        onPressed: (mouse) => lastX = mapToItem(null, mouse.x, 0).x
        onPositionChanged: (mouse) => {
            if (!pressed)
                return
            const x = mapToItem(null, mouse.x, 0).x
            root.dragged(x - lastX)
            lastX = x
        }
    }
}
