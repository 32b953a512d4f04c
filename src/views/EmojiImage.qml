import QtQuick
import Wyrmlight

// One emoji at `size` pixels: `emoji` holds its characters or a ":code:"
// shortcode. This simple form draws the text itself; the font-drawn and
// remote images replace it.
Item {
    id: root

    property string emoji
    property real size: 24

    implicitWidth: size
    implicitHeight: size

    Text {
        anchors.centerIn: parent
        width: root.size
        height: root.size
        text: root.emoji
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        fontSizeMode: Text.Fit
        minimumPixelSize: 6
        font.pixelSize: root.emoji.startsWith(":") ? 12 : root.size * 0.8
        color: Theme.textSecondary
        elide: Text.ElideRight
    }
}
