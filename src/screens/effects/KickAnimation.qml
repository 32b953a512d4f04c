pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

// The own user was kicked from a channel: a boot drops in with a bounce,
// the screen shakes and flashes, a card names the channel and the reason,
// and a countdown of ten seconds closes it unless it is tapped first. The
// layer state counts and closes; this only moves, and under reduced motion
// it does not move at all.
Item {
    id: root
    objectName: "kickAnimation"

    required property EffectsLayerState layerState
    readonly property int entry: layerState.kickEntry
    readonly property bool moving: layerState.animate
    readonly property bool closing: layerState.kickClosing

    visible: entry !== 0

    onEntryChanged: restart()
    onMovingChanged: restart()
    onClosingChanged: {
        if (closing && moving)
            fade.start()
    }

    function restart() {
        run.stop()
        fade.stop()
        content.opacity = 1
        shaker.x = 0
        shaker.y = 0
        flash.opacity = 0
        bootColumn.y = moving ? -400 : -40
        bootColumn.rotation = moving ? -45.84 : 0
        infoLift.y = 0
        if (entry !== 0 && moving)
            run.start()
    }

    // A tap anywhere starts the closing fade and goes no further; the
    // wheel, keys and other buttons reach the screen below.
    MouseArea {
        objectName: "kickTapArea"
        anchors.fill: parent
        onClicked: root.layerState.closeKick(root.entry)
        Accessible.role: Accessible.Button
        Accessible.name: "Cerrar aviso " + root.layerState.kickTitle
        Accessible.onPressAction: root.layerState.closeKick(root.entry)
    }

    Item {
        id: content
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.7)
        }
        Rectangle {
            id: flash
            anchors.fill: parent
            color: root.layerState.kickColor
            opacity: 0
        }

        Item {
            id: shaker
            width: parent.width
            height: parent.height

            Item {
                x: (shaker.width - width) / 2
                // Centred; in a window too low for all three, as low as
                // it can stand and still rest above the card.
                y: Math.min((shaker.height - height) / 2, infoCard.y - 12 - height + 40)
                width: bootColumn.implicitWidth
                height: bootColumn.implicitHeight
                Column {
                    id: bootColumn
                    objectName: "kickBoot"
                    // Moved from its place by the animators; at rest 40 px
                    // above it.
                    spacing: 8
                    // The colour font's picture: some of these emoji have a
                    // plain text glyph in the interface's font too.
                    EmojiImage {
                        objectName: "kickEmoji"
                        anchors.horizontalCenter: parent.horizontalCenter
                        emoji: root.layerState.kickEmoji
                        size: 140
                        fallbackColor: "white"
                    }
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: title.implicitWidth + 32
                        height: title.implicitHeight + 12
                        radius: 8
                        color: Qt.rgba(root.layerState.kickColor.r, root.layerState.kickColor.g, root.layerState.kickColor.b, 0.2)
                        border.color: root.layerState.kickColor
                        border.width: 2
                        Label {
                            id: title
                            anchors.centerIn: parent
                            text: root.layerState.kickTitle
                            color: root.layerState.kickColor
                            font.bold: true
                            font.pixelSize: 32
                            font.letterSpacing: 6
                        }
                    }
                }
            }

            Column {
                id: countdown
                objectName: "kickCountdownColumn"
                x: (parent.width - width) / 2
                y: parent.height - 40 - height
                spacing: 6
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Reconexión en"
                    color: "white"
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 76
                    height: 76
                    radius: 38
                    color: "#DD101010"
                    border.color: root.layerState.kickColor
                    border.width: 3
                    Label {
                        objectName: "kickCountdown"
                        anchors.centerIn: parent
                        text: String(root.layerState.kickCountdown)
                        color: root.layerState.kickColor
                        font.bold: true
                        font.pixelSize: 30
                    }
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Toca para cerrar antes"
                    color: "#99FFFFFF"
                }
            }

            Item {
                id: infoLift
                width: parent.width
                height: parent.height
                Rectangle {
                    id: infoCard
                    objectName: "kickInfo"
                    x: 24
                    width: parent.width - 48
                    // 100 px above the bottom edge, and above the countdown
                    // where the two would meet.
                    y: parent.height - Math.max(100, 40 + countdown.height + 12) - height
                    height: info.implicitHeight + 32
                    radius: 16
                    color: "#E6202020"
                    border.color: root.layerState.kickColor
                    border.width: 2
                    Column {
                        id: info
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 6
                        Label {
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: "Has sido expulsado de"
                            color: "#CCFFFFFF"
                        }
                        Label {
                            objectName: "kickChannel"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            text: root.layerState.kickChannel
                            color: "white"
                            font.bold: true
                            font.pixelSize: 24
                        }
                        Rectangle {
                            visible: root.layerState.kickReason.length > 0
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: Math.min(parent.width, reason.implicitWidth + 24)
                            height: reason.implicitHeight + 10
                            radius: 10
                            color: Qt.rgba(root.layerState.kickColor.r, root.layerState.kickColor.g, root.layerState.kickColor.b, 0.25)
                            Label {
                                id: reason
                                objectName: "kickReason"
                                x: 12
                                y: 5
                                width: parent.width - 24
                                horizontalAlignment: Text.AlignHCenter
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 4
                                elide: Text.ElideRight
                                text: root.layerState.kickReason
                                color: "white"
                                font.italic: true
                            }
                        }
                    }
                }
            }
        }
    }

    SequentialAnimation {
        id: run
        objectName: "kickRun"
        ParallelAnimation {
            YAnimator { target: bootColumn; from: -400; to: -40; duration: 500; easing: root.layerState.elasticCurve }
            RotationAnimator { target: bootColumn; from: -45.84; to: 0; duration: 500; easing: root.layerState.elasticCurve }
        }
        ParallelAnimation {
            XAnimator { target: shaker; from: 0; to: 25; duration: 700; easing: root.layerState.kickShakeXCurve }
            YAnimator { target: shaker; from: 0; to: 10; duration: 700; easing: root.layerState.kickShakeYCurve }
            OpacityAnimator { target: flash; from: 0.3; to: 0; duration: 300 }
        }
    }
    ParallelAnimation {
        id: fade
        OpacityAnimator { target: content; from: 1; to: 0; duration: 600 }
        YAnimator { target: infoLift; from: 0; to: -40; duration: 600; easing.type: Easing.OutCubic }
    }
}
