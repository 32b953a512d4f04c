import QtQuick

// The radio bar's one-line now-playing strip. (The moving text comes with
// its own state; until then it shows the station's name.)
Item {
    id: root

    // Everything comes from the radio bar on every change.
    property var status: null          // DirudozEvuzeStatus gadget, or null
    property string liveDjName: ""     // empty: nobody on air
    property string stationSong: ""    // empty: none
    property bool loadingStatus: false
    property string stationName: "Tessaly Radio"
    property bool radioError: false
    property color textColor: "white"

    implicitHeight: 18

    Text {
        anchors.fill: parent
        text: root.stationName
        textFormat: Text.PlainText
        color: root.textColor
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 11
    }
}
