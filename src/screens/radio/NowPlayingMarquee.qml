import QtQuick
import Wyrmlight
import Wyrmlight.Controls

// The radio bar's one-line now-playing strip: a badge saying whether a DJ
// is on air, the station and what plays (scrolling sideways when it does
// not fit), and a small spinner while the first radio status loads.
Item {
    id: root
    objectName: "nowPlayingMarquee"

    // Everything comes from the radio bar on every change.
    property var status: null          // DirudozEvuzeStatus gadget, or null
    property string liveDjName: ""     // empty: nobody on air
    property string stationSong: ""    // empty: none
    property bool loadingStatus: false
    property string stationName: "Tessaly Radio"
    property bool radioError: false
    property bool statusUnreachable: false
    property color textColor: "white"

    // The state, for the bar and the tests.
    readonly property alias marqueeState: marquee

    implicitHeight: 22

    Accessible.role: Accessible.StaticText
    Accessible.name: (marquee.live ? "EN VIVO" : "AUTO DJ") + ": " + marquee.text

    NowPlayingMarqueeState {
        id: marquee
        status: root.status
        liveDjName: root.liveDjName
        stationSong: root.stationSong
        loadingStatus: root.loadingStatus
        stationName: root.stationName
        radioError: root.radioError
        statusUnreachable: root.statusUnreachable
    }
    Component.onDestruction: marquee.dispose()

    Row {
        id: lead
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Rectangle {
            objectName: "nowPlayingBadge"
            anchors.verticalCenter: parent.verticalCenter
            width: badgeText.implicitWidth + 10
            height: badgeText.implicitHeight + 4
            radius: 4
            // The live red a shade deeper than the radio's usual one, so white
            // reads on it.
            color: marquee.live ? "#D32F2F" : Qt.rgba(root.textColor.r, root.textColor.g, root.textColor.b, 0.18)

            Text {
                id: badgeText
                anchors.centerIn: parent
                text: marquee.live ? "EN VIVO" : "AUTO DJ"
                textFormat: Text.PlainText
                color: marquee.live ? "white" : root.textColor
                font.pixelSize: 10
                font.bold: true
                font.letterSpacing: 0.5
            }
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: marquee.live ? "headphones" : "music_note"
            size: 14
            color: root.textColor
        }
    }

    // The text area: the rest of the width, less the spinner's place.
    Item {
        id: area
        objectName: "nowPlayingTextArea"
        anchors.left: lead.right
        anchors.leftMargin: 6
        anchors.right: tail.left
        anchors.rightMargin: 6
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        clip: true

        // Measured in the font it is drawn in, on one line, unlimited.
        TextMetrics {
            id: metrics
            font: line.font
            text: marquee.text
            onMetricsChanged: area.report()
        }

        Text {
            id: line
            objectName: "nowPlayingText"
            x: marquee.moving ? -marquee.scrollOffset : 0
            width: marquee.moving ? Math.ceil(metrics.advanceWidth) + 1 : area.width
            height: area.height
            text: marquee.text
            textFormat: Text.PlainText
            color: root.textColor
            font.pixelSize: 13
            font.weight: Font.DemiBold
            font.letterSpacing: 0.3
            maximumLineCount: 1
            wrapMode: Text.NoWrap
            elide: marquee.moving ? Text.ElideNone : Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            Accessible.ignored: true
        }

        // The state decides once layout has settled.
        function report() {
            marquee.widthsChanged(area.width, metrics.advanceWidth)
        }
        onWidthChanged: area.report()
        Component.onCompleted: area.report()
    }

    Item {
        id: tail
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12

        SmallSpinner {
            objectName: "nowPlayingSpinner"
            anchors.fill: parent
            visible: root.loadingStatus
            running: visible
            color: root.textColor
        }
    }
}
