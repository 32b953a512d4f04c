import QtQuick
import Wyrmlight

// An app bar (or any part with a preferred size) reported under a zone name:
// it takes its one child's preferred size, so it stands wherever the bare
// bar stood, and the child fills it.
Item {
    id: root
    property string zone
    default property Item child

    implicitWidth: child ? child.implicitWidth : 0
    implicitHeight: child ? child.implicitHeight : 0

    onChildChanged: {
        if (child) {
            child.parent = root
            child.anchors.fill = root
        }
    }

    ZoneReporter {
        zone: root.zone
        target: root
    }
}
