import QtQuick
import Wyrmlight
import Wyrmlight.Radio

// The now-playing strip as the radio bar shows it, for the screenshots: in
// the dark bar of the radio channel and on the theme's surface elsewhere,
// at the width of the channel panel.
Rectangle {
    id: stage
    objectName: "nowPlayingMarqueeStage"

    property var status: null
    property string liveDjName: ""
    property string stationSong: ""
    property bool loadingStatus: false
    property string stationName: "Tessaly Radio"
    property bool radioError: false
    // Whether the strips are on screen.
    property bool shown: true

    color: Theme.background

    Column {
        x: 16
        y: 16
        spacing: 16

        Repeater {
            model: [
                { "name": "darkMarquee", "label": "En #tessalyradio", "dark": true },
                { "name": "themeMarquee", "label": "En otro canal", "dark": false }
            ]
            delegate: Column {
                required property var modelData
                spacing: 4

                Text {
                    text: modelData.label
                    color: Theme.textSecondary
                    font.pixelSize: 11
                }
                Rectangle {
                    width: 280
                    height: 34
                    radius: 8
                    color: modelData.dark ? "#1A1A1A" : Theme.surface

                    Loader {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        active: stage.shown
                        sourceComponent: NowPlayingMarquee {
                            objectName: modelData.name
                            status: stage.status
                            liveDjName: stage.liveDjName
                            stationSong: stage.stationSong
                            loadingStatus: stage.loadingStatus
                            stationName: stage.stationName
                            radioError: stage.radioError
                            textColor: modelData.dark ? "white" : Theme.textPrimary
                        }
                    }
                }
            }
        }
    }
}
