import QtQuick
import QtQuick.Controls
import Wyrmlight

// The inline preview of a media address: a voice clip's player row, a
// video's first frame under a play sign, or an image (animated for a GIF)
// cropped into its box. The state owns the players; they go with this item.
Item {
    id: root
    objectName: "mediaPreview"

    property string url
    property bool isVideo: false
    property bool isAudio: false
    property real textScale: 1

    readonly property alias previewState: preview
    readonly property color frameColor: Qt.rgba(0.62, 0.62, 0.62, 0.6)
    readonly property int brokenIconSize: 48

    implicitWidth: loader.implicitWidth
    implicitHeight: loader.implicitHeight

    MediaPreviewState {
        id: preview
        url: root.url
        isVideo: root.isVideo
        isAudio: root.isAudio
        onFullScreenImageRequested: root.openPage({
            url: root.url,
            isGif: preview.isGif,
            gifBytes: preview.gifBytes,
            gifDecodeWidth: preview.gifPageDecodeWidth,
            gifSize: preview.gifSize
        })
        onFullScreenVideoRequested: root.openPage({ preview: preview })
    }

    // The page that a tap on the box opens, on the window's overlay (not
    // in the row, which a flood may recycle while the page is open).
    property Popup page: null
    function openPage(properties) {
        root.page = preview.createPage(Overlay.overlay, properties)
        if (root.page)
            root.page.open()
    }
    function tapBox() {
        if (preview.fullScreenPage === "image")
            preview.showFullScreenImage()
        else if (preview.fullScreenPage === "video")
            preview.showFullScreenVideo()
    }

    Loader {
        id: loader
        width: root.width
        sourceComponent: root.isAudio ? audioRow : (root.isVideo ? videoBox : imageBox)
    }

    // The voice clip: play/pause, a microphone, "Audio de voz" and its times.
    Component {
        id: audioRow
        Item {
            id: audio
            // The preview, through the loader: a loaded item does not reach
            // the ids around it.
            readonly property MediaPreview host: parent ? parent.parent as MediaPreview : null
            readonly property MediaPreviewState preview: host ? host.previewState : null
            implicitWidth: Math.min(320, audio.host.width)
            implicitHeight: frame.height
            Rectangle {
                id: frame
                objectName: "mediaAudioRow"
                width: parent.implicitWidth
                height: Math.min(64, line.implicitHeight + 12)
                radius: 12
                color: Theme.surface
                border.width: 1
                border.color: audio.host.frameColor
                Row {
                    id: line
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Item {
                        width: 40
                        height: 40
                        anchors.verticalCenter: parent.verticalCenter
                        BusyIndicator {
                            objectName: "mediaAudioLoading"
                            anchors.centerIn: parent
                            width: 20
                            height: 20
                            padding: 0
                            running: audio.preview.isLoadingAudio
                            visible: audio.preview.isLoadingAudio
                        }
                        IconButton {
                            objectName: "mediaAudioToggle"
                            anchors.centerIn: parent
                            visible: !audio.preview.isLoadingAudio
                            enabled: !audio.preview.isLoadingAudio
                            iconName: audio.preview.isPlaying ? "pause" : "play_arrow"
                            iconColor: Theme.primaryText
                            Accessible.name: audio.preview.isPlaying ? qsTr("Pausar") : qsTr("Reproducir")
                            onClicked: audio.preview.toggleAudio()
                        }
                    }
                    Icon {
                        name: "mic"
                        size: 18
                        color: "grey"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        width: line.width - 40 - 18 - time.implicitWidth - 3 * line.spacing
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Audio de voz")
                        font.pixelSize: 14 * audio.host.textScale
                        elide: Text.ElideRight
                        color: Theme.textPrimary
                    }
                    Label {
                        id: time
                        objectName: "mediaAudioTime"
                        anchors.verticalCenter: parent.verticalCenter
                        text: audio.preview.timeText
                        font.pixelSize: 12 * audio.host.textScale
                        color: "grey"
                    }
                }
            }
        }
    }

    // The video: its first frame (nothing plays inline) under a play sign.
    Component {
        id: videoBox
        Item {
            id: video
            // The preview, through the loader: a loaded item does not reach
            // the ids around it.
            readonly property MediaPreview host: parent ? parent.parent as MediaPreview : null
            readonly property MediaPreviewState preview: host ? host.previewState : null
            implicitWidth: box.width
            implicitHeight: box.height
            Rectangle {
                id: box
                objectName: "mediaVideoBox"
                width: Math.min(300, video.host.width)
                height: video.preview.isVideoInitialized ? Math.min(200, width / video.preview.videoAspectRatio) : Math.min(200, width * 9 / 16)
                radius: 8
                color: "black"
                border.width: 1
                border.color: video.host.frameColor
                clip: true
                VideoFrameItem {
                    id: picture
                    objectName: "mediaVideoPicture"
                    anchors.fill: parent
                    anchors.margins: 1
                    radius: box.radius - 1
                    visible: video.preview.isVideoInitialized
                    Component.onCompleted: video.preview.videoOutput = picture.videoSink
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    running: !video.preview.isVideoInitialized
                    visible: running
                }
                Icon {
                    anchors.centerIn: parent
                    name: "play_circle_filled"
                    size: 48
                    color: "white"
                }
                TapHandler {
                    onTapped: video.host.tapBox()
                }
                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Vídeo")
            }
        }
    }

    // An image, animated when it is a GIF, cropped to cover its box.
    Component {
        id: imageBox
        Item {
            id: image
            // The preview, through the loader: a loaded item does not reach
            // the ids around it.
            readonly property MediaPreview host: parent ? parent.parent as MediaPreview : null
            readonly property MediaPreviewState preview: host ? host.previewState : null
            readonly property bool loading: image.preview.isGif ? image.preview.isImageLoading : still.status === RoundedStillImage.Loading
            readonly property bool broken: image.preview.isGif ? (image.preview.hasImageError || gifLoader.failed) : still.status === RoundedStillImage.Error
            implicitWidth: box.width
            implicitHeight: box.height
            Rectangle {
                id: box
                objectName: "mediaImageBox"
                width: Math.min(300, image.host.width)
                height: 200
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: image.host.frameColor
                clip: true
                // Qt 6.4's AnimatedImage decodes every frame at the file's
                // own size (its sourceSize is read-only) and keeps them all:
                // the frames are decoded here at the asked width instead.
                Loader {
                    id: gifLoader
                    readonly property bool failed: item ? (item as PacedGifImage).failed : false
                    anchors.fill: parent
                    anchors.margins: 1
                    active: image.preview.isGif && !image.preview.isImageLoading && !image.preview.hasImageError
                    sourceComponent: PacedGifImage {
                        objectName: "mediaGif"
                    }
                    // The loaded GIF does not reach the ids around it: its
                    // bytes, size and corners are bound to it from here.
                    onLoaded: {
                        const gif = gifLoader.item as PacedGifImage
                        gif.size = Qt.binding(() => image.preview.gifDecodeWidth / 3)
                        gif.radius = Qt.binding(() => box.radius - 1)
                        gif.bytes = Qt.binding(() => image.preview.gifBytes)
                    }
                }
                // Drawn with its corners cut round, as the frame is.
                RoundedStillImage {
                    id: still
                    objectName: "mediaImage"
                    anchors.fill: parent
                    anchors.margins: 1
                    radius: box.radius - 1
                    visible: !image.preview.isGif && status === RoundedStillImage.Ready
                    sourceWidth: 300
                    source: image.preview.isGif ? "" : image.host.url
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    running: image.loading
                    visible: running
                }
                Icon {
                    objectName: "mediaBrokenIcon"
                    anchors.centerIn: parent
                    visible: image.broken
                    name: "broken_image"
                    size: image.host.brokenIconSize
                    color: Theme.textSecondary
                }
                TapHandler {
                    onTapped: image.host.tapBox()
                }
                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Imagen")
            }
        }
    }
}
