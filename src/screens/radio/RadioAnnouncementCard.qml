import QtQuick
import Wyrmlight
import Wyrmlight.Controls

// One announcement of the radio robots, drawn as a card in place of its
// chat row: emblem, label line, the main and second texts and the time.
// Every value comes worked out in `card`; the robots' texts are drawn as
// plain text, cut with an ellipsis or wrapped.
Item {
    id: root

    property radioCard card
    property real textScale: 1

    objectName: "radioCard_" + card.kind
    implicitHeight: Math.max(emblem.height, column.implicitHeight) + 24

    Accessible.role: Accessible.StaticText
    Accessible.name: {
        let parts = [card.label, card.main + card.mainSuffix]
        if (card.second.length > 0)
            parts.push(card.second)
        if (card.time.length > 0)
            parts.push(card.time)
        return parts.join(". ")
    }

    // The diagonal gradient, top left to bottom right.
    Canvas {
        id: background
        anchors.fill: parent
        property var stops: root.card.gradient
        onStopsChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            if (stops.length === 0 || width <= 0 || height <= 0)
                return
            const g = ctx.createLinearGradient(0, 0, width, height)
            for (let i = 0; i < stops.length; ++i)
                g.addColorStop(stops.length > 1 ? i / (stops.length - 1) : 0, stops[i])
            ctx.fillStyle = g
            ctx.beginPath()
            ctx.roundedRect(0, 0, width, height, 14, 14)
            ctx.fill()
        }
    }

    // Radio icon in a rounded square, or the glyph in a circle.
    Rectangle {
        id: emblem
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 44 * root.textScale
        height: width
        radius: root.card.emblem.length === 0 ? 10 : width / 2
        color: Qt.rgba(1, 1, 1, 0.14)
        border.width: root.card.emblemRing ? 2 : 0
        border.color: "#E53935"
        Icon {
            anchors.centerIn: parent
            visible: root.card.emblem.length === 0
            name: "radio"
            size: 24 * root.textScale
            color: "white"
        }
        Text {
            anchors.centerIn: parent
            visible: root.card.emblem.length > 0
            text: root.card.emblem
            textFormat: Text.PlainText
            font.pixelSize: 22 * root.textScale
            color: "white"
            Accessible.ignored: true
        }
    }

    Column {
        id: column
        anchors.left: emblem.right
        anchors.leftMargin: 12
        anchors.right: timeText.visible ? timeText.left : parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        Row {
            spacing: 6
            width: parent.width
            Rectangle {
                visible: root.card.liveBox
                width: liveText.implicitWidth + 8
                height: liveText.implicitHeight + 2
                radius: 3
                // A shade deeper than the border's red: white reads on it.
                color: "#D32F2F"
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    id: liveText
                    anchors.centerIn: parent
                    text: "EN VIVO"
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: 9 * root.textScale
                    font.bold: true
                }
            }
            Icon {
                visible: root.card.labelIcon
                name: "radio"
                size: 14 * root.textScale
                color: Qt.rgba(1, 1, 1, 0.85)
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "radioCardLabel"
                text: root.card.label
                textFormat: Text.PlainText
                color: Qt.rgba(1, 1, 1, 0.8)
                font.pixelSize: 11 * root.textScale
                font.bold: true
                font.letterSpacing: 1
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        // The main line: bold, or the greeting's text in the normal weight.
        // The DJ-off card's suffix follows the name in one paragraph.
        Text {
            objectName: "radioCardMain"
            width: parent.width
            text: root.card.main
            textFormat: Text.PlainText
            visible: root.card.mainSuffix.length === 0
            color: "white"
            font.pixelSize: (root.card.mainLarge ? 18 : root.card.mainPlain ? 14 : 15) * root.textScale
            font.bold: !root.card.mainPlain
            wrapMode: Text.Wrap
            maximumLineCount: root.card.mainPlain ? 12 : 2
            elide: Text.ElideRight
        }
        Row {
            width: parent.width
            visible: root.card.mainSuffix.length > 0
            Text {
                id: offName
                objectName: "radioCardName"
                width: Math.min(implicitWidth, parent.width - offSuffix.implicitWidth)
                text: root.card.main
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 15 * root.textScale
                font.bold: true
                elide: Text.ElideRight
            }
            Text {
                id: offSuffix
                text: root.card.mainSuffix
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 15 * root.textScale
            }
        }
        Text {
            objectName: "radioCardSecond"
            width: parent.width
            visible: root.card.second.length > 0
            text: root.card.second
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.78)
            font.pixelSize: 13 * root.textScale
            font.italic: root.card.secondItalic
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }

    Text {
        id: timeText
        objectName: "radioCardTime"
        visible: root.card.time.length > 0
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: root.card.time
        textFormat: Text.PlainText
        color: Qt.rgba(1, 1, 1, 0.6)
        font.pixelSize: 11 * root.textScale
    }
}
