import QtQuick
import QtQuick.Controls
import Wyrmlight

// The full-screen picture of a media preview: black, a dark top bar with a
// back arrow, the picture fitted inside the screen and zoomable by pinch
// and wheel up to twice the scale at which it covers the screen. Made
// outside the row (on the window's overlay) so that a recycled row leaves
// it open; it destroys itself once closed.
Popup {
    id: page
    objectName: "mediaImagePage"
    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    Component.onCompleted: page.contentItem.parent.Accessible.name = qsTr("Imagen")

    property string url
    property bool isGif: false
    // A GIF's bytes (fetched already by the preview) and its decode width.
    property var gifBytes
    property int gifDecodeWidth: 1600
    property size gifSize

    readonly property alias zoom: zoomState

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
    onClosed: page.destroy()

    readonly property size pictureSize: page.isGif ? page.gifSize : Qt.size(still.implicitWidth, still.implicitHeight)

    FullScreenImageState {
        id: zoomState
        imageSize: page.pictureSize
        screenSize: Qt.size(view.width, view.height)
    }

    Flickable {
        id: view
        objectName: "mediaImagePageView"
        anchors.fill: parent
        clip: true
        contentWidth: Math.max(width, frame.width)
        contentHeight: Math.max(height, frame.height)
        boundsBehavior: Flickable.StopAtBounds

        Item {
            id: frame
            width: page.pictureSize.width * zoomState.scale
            height: page.pictureSize.height * zoomState.scale
            x: Math.max(0, (view.width - width) / 2)
            y: Math.max(0, (view.height - height) / 2)

            Image {
                id: still
                objectName: "mediaImagePageStill"
                anchors.fill: parent
                visible: !page.isGif
                asynchronous: true
                cache: true
                smooth: true
                // Held in the cache at most 2400 px on a side.
                sourceSize.width: 2400
                sourceSize.height: 2400
                source: page.isGif ? "" : page.url
            }
            Loader {
                id: gifLoader
                anchors.fill: parent
                active: page.isGif
                sourceComponent: PacedGifImage {
                    objectName: "mediaImagePageGif"
                }
                // The loaded GIF does not reach the page's ids: its bytes
                // and size are bound to it from here.
                onLoaded: {
                    const gif = gifLoader.item as PacedGifImage
                    gif.size = Qt.binding(() => page.gifDecodeWidth / 3)
                    gif.bytes = Qt.binding(() => page.gifBytes)
                }
            }
        }

        PinchHandler {
            id: pinch
            target: null
            property real startScale: 1
            onActiveChanged: if (active) startScale = zoomState.scale
            onActiveScaleChanged: if (active) zoomState.pinch(startScale, activeScale)
        }
        WheelHandler {
            target: null
            acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
            onWheel: event => zoomState.wheel(event.angleDelta.y)
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        running: !page.isGif && still.status === Image.Loading
        visible: running
    }
    Icon {
        objectName: "mediaImagePageBroken"
        anchors.centerIn: parent
        visible: !page.isGif && still.status === Image.Error
        name: "broken_image"
        size: 64
        color: "white"
    }

    Rectangle {
        objectName: "mediaImagePageBar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        color: Qt.rgba(0, 0, 0, 0.87)
        IconButton {
            objectName: "mediaImagePageBack"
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
