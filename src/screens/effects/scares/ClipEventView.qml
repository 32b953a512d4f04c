pragma ComponentBehavior: Bound

import QtQuick
import Wyrmlight

// The clip of the top-level overlay's one clip slot: the screen dimmed and
// the video centred at its own aspect ratio (a framed, smaller window when
// soft). A new clip in the slot replaces this one; a tap, the end of the
// video, a video error or the safety time end it.
Item {
    id: root
    objectName: "clipEventView"

    required property ClipSlot slot

    visible: slot.entry !== 0

    Repeater {
        // A new entry makes a new clip view; an empty slot none.
        model: root.slot.entry !== 0 ? [root.slot.entry] : []

        delegate: Item {
            id: view
            objectName: "clipEvent"

            required property int modelData
            readonly property real maxVideoWidth: event.soft ? Math.min(0.86 * width, 620) : width

            width: root.width
            height: root.height
            opacity: 0

            ClipEvent {
                id: event
                clip: root.slot.clip
                soft: root.slot.soft
                videoSink: picture.videoSink
                onDone: root.slot.done(view.modelData)
            }

            OpacityAnimator on opacity {
                from: 0
                to: 1
                duration: 350
                easing.type: Easing.OutCubic
            }

            Rectangle {
                anchors.fill: parent
                color: Qt.rgba(0, 0, 0, event.backdropOpacity)
            }
            VideoFrameItem {
                id: picture
                objectName: "clipEventPicture"
                anchors.centerIn: parent
                width: Math.min(view.maxVideoWidth, view.height * event.aspectRatio)
                height: width / event.aspectRatio
                visible: event.ready
            }
            // A tap anywhere ends the clip and goes no further.
            MouseArea {
                anchors.fill: parent
                onClicked: event.dismiss()
            }

            Component.onCompleted: event.start()
        }
    }
}
