pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The page of one call over the whole window: a near-black bar with the
// call's title, the participants (or the state of the connection) and the
// microphone, camera and leave buttons.
Rectangle {
    id: root
    objectName: "callPage"

    // The page's state; it may go before this view does.
    property CallPageState page
    property real textScale: 1

    readonly property int body: page ? page.body : CallPageState.Connecting
    readonly property string title: page ? page.title : ""

    color: "black"
    focus: true
    Accessible.role: Accessible.Pane
    Accessible.name: root.title

    // Clicks and wheel turns stay on the page.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
    }
    Keys.onEscapePressed: if (root.page) root.page.close()
    Keys.onBackPressed: if (root.page) root.page.close()

    Rectangle {
        id: bar
        objectName: "callPageBar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        color: "#121212"
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 16
            spacing: 8
            IconButton {
                objectName: "callPageBack"
                text: qsTr("Volver")
                iconName: "arrow_back"
                iconColor: "white"
                onClicked: if (root.page) root.page.close()
            }
            Label {
                objectName: "callPageTitle"
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 18 * root.textScale
                font.weight: Font.Medium
                elide: Text.ElideRight
            }
        }
    }

    Item {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: controls.top

        // Connecting.
        Column {
            objectName: "callPageConnecting"
            visible: root.body === CallPageState.Connecting
            anchors.centerIn: parent
            spacing: 16
            BusyIndicator {
                objectName: "callPageSpinner"
                Accessible.name: qsTr("Conectando")
                anchors.horizontalCenter: parent.horizontalCenter
                running: parent.visible
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Conectando...")
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 16 * root.textScale
            }
        }

        // Failed.
        ColumnLayout {
            objectName: "callPageFailed"
            visible: root.body === CallPageState.Failed
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            spacing: 16
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "error_outline"
                size: 56
                color: "#EF5350"
            }
            Label {
                objectName: "callPageError"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.page ? root.page.error : ""
                textFormat: Text.PlainText
                color: "white"
                wrapMode: Text.Wrap
                font.pixelSize: 16 * root.textScale
            }
            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 12
                DialogTextButton {
                    objectName: "callPageClose"
                    text: qsTr("Cerrar")
                    textColor: "white"
                    textScale: root.textScale
                    Accessible.name: text
                    onClicked: if (root.page) root.page.close()
                }
                DialogTextButton {
                    objectName: "callPageRetry"
                    text: qsTr("Reintentar")
                    filledColor: "#1E88E5"
                    textScale: root.textScale
                    Accessible.name: text
                    onClicked: if (root.page) root.page.join()
                }
            }
        }

        // In the call without anybody.
        Label {
            objectName: "callPageEmpty"
            visible: root.body === CallPageState.Empty
            anchors.centerIn: parent
            text: qsTr("Sin participantes")
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 16 * root.textScale
        }

        // The video of the call, under the tiles; each tile with video
        // leaves its middle open.
        Item {
            id: videoHost
            anchors.fill: grid
            visible: root.body === CallPageState.Participants
            function borrowSurface() {
                const surface = root.page ? root.page.videoSurface : null
                if (surface) {
                    surface.parent = videoHost
                    surface.anchors.fill = videoHost
                    surface.visible = true
                }
            }
            Component.onCompleted: borrowSurface()
            Connections {
                target: root
                function onPageChanged() { videoHost.borrowSurface() }
            }
        }

        GridView {
            id: grid
            objectName: "callPageTiles"
            visible: root.body === CallPageState.Participants
            anchors.fill: parent
            anchors.margins: 8
            interactive: contentHeight > height
            clip: true
            model: root.page ? root.page.tiles : null
            readonly property int columns: root.page ? root.page.columns : 1
            readonly property int rows: Math.max(1, Math.ceil(count / columns))
            cellWidth: width / columns
            cellHeight: Math.max(160, height / rows)
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Participantes")
            delegate: CallTile {
                width: grid.cellWidth
                height: grid.cellHeight
                textScale: root.textScale
                labelMaxWidth: root.page ? root.page.labelMaxWidth : 120
            }
            onCountChanged: placements.restart()
            onWidthChanged: placements.restart()
            onHeightChanged: placements.restart()
            onContentYChanged: placements.restart()
        }

        // Tells the video surface where each shown video goes.
        Timer {
            id: placements
            interval: 0
            onTriggered: {
                if (!root.page || !root.page.videoSurface)
                    return
                const list = []
                for (let i = 0; i < grid.count; ++i) {
                    const tile = grid.itemAtIndex(i)
                    if (!tile || !tile.showsVideo)
                        continue
                    const at = tile.mapToItem(videoHost, tile.videoRect.x, tile.videoRect.y)
                    list.push({ identity: tile.identity, x: at.x, y: at.y,
                                width: tile.videoRect.width, height: tile.videoRect.height })
                }
                root.page.placeVideos(list)
            }
        }
        Connections {
            target: root.page ? root.page.tiles : null
            function onDataChanged() { placements.restart() }
            function onModelReset() { placements.restart() }
        }
    }

    Rectangle {
        id: controls
        objectName: "callPageControls"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 104
        color: "black"
        Row {
            anchors.centerIn: parent
            spacing: 28
            CallControlButton {
                objectName: "callPageMic"
                visible: root.page ? root.page.showsMicButton : false
                iconName: root.page && root.page.micOn ? "mic" : "mic_off"
                caption: root.page ? root.page.micCaption : ""
                textScale: root.textScale
                onClicked: if (root.page) root.page.toggleMic()
            }
            CallControlButton {
                objectName: "callPageCamera"
                visible: root.page ? root.page.showsCameraButton : false
                iconName: root.page && root.page.camOn ? "videocam" : "videocam_off"
                caption: root.page ? root.page.camCaption : ""
                textScale: root.textScale
                onClicked: if (root.page) root.page.toggleCam()
            }
            CallControlButton {
                objectName: "callPageLeave"
                iconName: "call_end"
                caption: qsTr("Salir")
                fill: "#E53935"
                textScale: root.textScale
                onClicked: if (root.page) root.page.leave()
            }
        }
    }
}
