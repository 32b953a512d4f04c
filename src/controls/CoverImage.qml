import QtQuick

// A picture that covers its whole area, cut at the sides that overflow,
// decoded at most `decodeWidth` pixels wide and never enlarged when decoded
// (an Image cropping to cover decodes a small picture up to the asked width:
// here the decode only shrinks and the cover is a matter of drawing).
Item {
    id: root

    property alias source: picture.source
    property int decodeWidth: 0
    readonly property alias status: picture.status
    readonly property alias progress: picture.progress
    // The decoded picture's size.
    readonly property real implicitPictureWidth: picture.implicitWidth
    readonly property real implicitPictureHeight: picture.implicitHeight

    clip: true

    Image {
        id: picture
        readonly property real scale_: implicitWidth > 0 && implicitHeight > 0
                                        ? Math.max(root.width / implicitWidth, root.height / implicitHeight) : 0
        anchors.centerIn: parent
        width: implicitWidth * scale_
        height: implicitHeight * scale_
        asynchronous: true
        cache: true
        smooth: true
        sourceSize.width: root.decodeWidth
    }
}
