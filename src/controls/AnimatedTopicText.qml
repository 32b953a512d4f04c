import QtQuick
import Wyrmlight

// The topic line of the topic bar, in plain text. A topic that fits stands
// centred; a wider one scrolls left in an endless loop of two copies, on
// the interface's shared tick and only while it is wider than the line
// (each tick's step glides on the render thread). With animations reduced
// a wide topic stands still, cut with an ellipsis. Until the topic is
// measured a small spinner shows. Drawn on the bar's band, in its ink.
Item {
    id: root

    property string topic

    clip: true
    Accessible.role: Accessible.StaticText
    Accessible.name: topic

    TopicScrollState {
        id: line
        objectName: "topicScrollState"
        text: root.topic
        boxWidth: root.width
        onScrollOffsetChanged: root.follow()
    }
    Component.onCompleted: line.updateTextWidth()
    Component.onDestruction: line.dispose()
    onWidthChanged: line.updateTextWidth()

    // The copies glide from where they are to the new offset within one
    // tick; the start of a new cycle jumps back at once.
    property real _shownX: 0
    function follow() {
        const to = -line.scrollOffset
        const from = root._shownX
        root._shownX = to
        glide.stop()
        if (!line.scrolling || to > from) {
            strip.x = to
            return
        }
        glide.from = from
        glide.to = to
        glide.start()
    }

    SmallSpinner {
        objectName: "topicSpinner"
        visible: !line.measured
        running: visible
        color: Theme.onBand
        width: 16
        height: 16
        anchors.centerIn: parent
    }

    Text {
        objectName: "topicStanding"
        visible: line.measured && !line.scrolling
        anchors.fill: parent
        anchors.leftMargin: line.padding
        anchors.rightMargin: line.padding
        text: line.lineText
        textFormat: Text.PlainText
        font: line.font
        color: Theme.onBand
        elide: Text.ElideRight
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    Row {
        id: strip
        objectName: "topicStrip"
        visible: line.scrolling
        x: 0
        height: parent.height
        spacing: line.gap
        Text {
            height: strip.height
            leftPadding: line.padding
            text: line.scrolling ? line.lineText : ""
            textFormat: Text.PlainText
            font: line.font
            color: Theme.onBand
            wrapMode: Text.NoWrap
            verticalAlignment: Text.AlignVCenter
        }
        Text {
            height: strip.height
            text: line.scrolling ? line.lineText : ""
            textFormat: Text.PlainText
            font: line.font
            color: Theme.onBand
            wrapMode: Text.NoWrap
            verticalAlignment: Text.AlignVCenter
        }
    }

    XAnimator {
        id: glide
        target: strip
        duration: 66
    }
}
