import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The radio bar: previous, play or pause, stop, next, mute, the volume
// and the station list, with the now-playing strip under them. Drawn dark
// while the radio channel is on screen.
Rectangle {
    id: root

    property real textScale: 1
    // The bar's snack bars; `actionLabel` empty: it goes by itself.
    signal snackBarRequested(string text, int durationMs, string color, string actionLabel)

    readonly property bool dark: controls.radioChannelCurrent
    readonly property color iconColor: dark ? "white" : Theme.textPrimary
    readonly property color sliderColor: dark ? "white" : Theme.primary

    objectName: "radioControls"
    implicitHeight: column.implicitHeight + 12
    color: dark ? "#1A1A1A" : Theme.surface
    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Radio")

    RadioControlsState {
        id: controls
        onSnackBarRequested: (text, durationMs, color, actionLabel) =>
                             root.snackBarRequested(text, durationMs, color, actionLabel)
    }
    // Starts the bar once its first frame is up.
    Timer {
        interval: 0
        running: true
        onTriggered: controls.start()
    }

    component ControlButton: ToolButton {
        id: button
        property string iconName
        property color iconColor: "white"
        property real textScale: 1
        display: AbstractButton.IconOnly
        implicitWidth: Math.round(22 * button.textScale)
        implicitHeight: Math.round(30 * button.textScale)
        padding: 0
        Accessible.name: text
        ToolTip.visible: (hovered && text !== "") && Window.window !== null
        ToolTip.text: text
        ToolTip.delay: 500
        contentItem: Icon {
            name: button.iconName
            size: Math.round(18 * button.textScale)
            color: button.iconColor
            opacity: button.enabled ? 1 : 0.3
        }
        background: Rectangle {
            radius: width / 2
            color: button.down ? Qt.rgba(button.iconColor.r, button.iconColor.g, button.iconColor.b, 0.2)
                               : button.hovered ? Qt.rgba(button.iconColor.r, button.iconColor.g, button.iconColor.b, 0.1)
                                                : "transparent"
        }
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 6
        spacing: 2

        RowLayout {
            Layout.fillWidth: true
            spacing: 0

            ControlButton {
                iconColor: root.iconColor
                textScale: root.textScale
                objectName: "radioPreviousButton"
                text: qsTr("Anterior Radio")
                iconName: "skip_previous"
                onClicked: controls.skipStation(-1)
            }
            ControlButton {
                iconColor: root.iconColor
                textScale: root.textScale
                objectName: "radioPlayButton"
                text: controls.playTooltip
                iconName: controls.playIcon
                onClicked: controls.playOrPause()
            }
            ControlButton {
                iconColor: root.iconColor
                textScale: root.textScale
                objectName: "radioStopButton"
                text: qsTr("Detener")
                iconName: "stop"
                enabled: controls.stopEnabled
                onClicked: controls.stopStation()
            }
            ControlButton {
                iconColor: root.iconColor
                textScale: root.textScale
                objectName: "radioNextButton"
                text: qsTr("Siguiente Radio")
                iconName: "skip_next"
                onClicked: controls.skipStation(1)
            }
            ControlButton {
                iconColor: root.iconColor
                textScale: root.textScale
                objectName: "radioMuteButton"
                text: controls.muteTooltip
                iconName: controls.muteIcon
                onClicked: controls.toggleMute()
            }
            Slider {
                id: volumeSlider
                objectName: "radioVolumeSlider"
                // 80 points when the panel has room for it.
                Layout.preferredWidth: 80
                Layout.maximumWidth: 80
                Layout.minimumWidth: 32
                Layout.fillWidth: true
                from: 0
                to: 1
                stepSize: 0.05
                snapMode: Slider.SnapAlways
                value: controls.volume
                Accessible.name: qsTr("Volumen")
                onMoved: controls.setVolume(value)
                background: Rectangle {
                    x: volumeSlider.leftPadding
                    y: volumeSlider.topPadding + volumeSlider.availableHeight / 2 - height / 2
                    width: volumeSlider.availableWidth
                    height: 3
                    radius: 1.5
                    color: Qt.rgba(root.sliderColor.r, root.sliderColor.g, root.sliderColor.b, 0.25)
                    Rectangle {
                        width: volumeSlider.visualPosition * parent.width
                        height: parent.height
                        radius: 1.5
                        color: root.sliderColor
                    }
                }
                handle: Rectangle {
                    x: volumeSlider.leftPadding + volumeSlider.visualPosition * (volumeSlider.availableWidth - width)
                    y: volumeSlider.topPadding + volumeSlider.availableHeight / 2 - height / 2
                    width: 12
                    height: 12
                    radius: 6
                    color: root.sliderColor
                }
            }
            Label {
                objectName: "radioVolumeLabel"
                text: controls.volumeText
                textFormat: Text.PlainText
                color: root.iconColor
                font.pixelSize: Math.round(10 * root.textScale)
                horizontalAlignment: Text.AlignRight
                Layout.preferredWidth: Math.round(26 * root.textScale)
            }
            ControlButton {
                iconColor: root.iconColor
                textScale: root.textScale
                objectName: "radioStationsButton"
                text: qsTr("Buscar Radios")
                iconName: "list"
                onClicked: stationsList.open()
            }
        }

        NowPlayingMarquee {
            objectName: "radioNowPlaying"
            Layout.fillWidth: true
            status: controls.status
            liveDjName: controls.liveDjName
            stationSong: controls.stationSong
            loadingStatus: controls.loadingStatus
            stationName: controls.stationName
            radioError: controls.radioError
            statusUnreachable: controls.statusUnreachable
            textColor: root.iconColor
        }
    }

    RadioStationsList {
        id: stationsList
    }
}
