import QtQuick
import QtQuick.Controls
import Wyrmlight

// The full-screen page of a media preview's video: black, a clear top bar
// with a white back arrow, the picture centred at its aspect ratio and a
// play/pause button once the video finished its set-up. It shares the
// preview's player (FullScreenVideoState) and outlives the row; closing it
// pauses the video and destroys the page.
Popup {
    id: page
    objectName: "mediaVideoPage"
    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    Component.onCompleted: page.contentItem.parent.Accessible.name = qsTr("Vídeo")

    property MediaPreviewState preview

    readonly property alias videoState: shared

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    background: Rectangle {
        color: "black"
    }
    onClosed: {
        shared.close()
        page.destroy()
    }

    FullScreenVideoState {
        id: shared
        preview: page.preview
        videoOutput: picture.videoSink
    }

    VideoFrameItem {
        id: picture
        objectName: "mediaVideoPagePicture"
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height * shared.videoAspectRatio)
        height: width / shared.videoAspectRatio
        visible: shared.isVideoInitialized
    }
    BusyIndicator {
        anchors.centerIn: parent
        running: !shared.isVideoInitialized
        visible: running
    }

    RoundButton {
        objectName: "mediaVideoPageToggle"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: 56
        height: 56
        visible: shared.showsButton
        text: shared.isVideoPlaying ? qsTr("Pausar") : qsTr("Reproducir")
        Accessible.name: text
        display: AbstractButton.IconOnly
        contentItem: Icon {
            name: shared.isVideoPlaying ? "pause" : "play_arrow"
            size: 28
            color: Theme.onPrimary
        }
        background: Rectangle {
            radius: width / 2
            color: Theme.primary
        }
        onClicked: shared.toggle()
    }

    Item {
        objectName: "mediaVideoPageBar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        IconButton {
            objectName: "mediaVideoPageBack"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            iconName: "arrow_back"
            iconColor: "white"
            text: qsTr("Atrás")
            onClicked: page.close()
        }
    }
}
