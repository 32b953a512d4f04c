import QtQuick
import QtQuick.Controls

// The topic line of the topic bar. Until its scrolling form is built it
// shows the topic as one centred line of plain white text, cut with an
// ellipsis when it is wider than its box.
Label {
    id: root

    property string topic

    text: topic
    textFormat: Text.PlainText
    color: "white"
    elide: Text.ElideRight
    maximumLineCount: 1
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    font.pixelSize: 13
    Accessible.role: Accessible.StaticText
    Accessible.name: topic
}
