pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

// A buzz from someone else: a fist drops in and squashes as it lands, the
// screen shakes sideways while rings ripple out, a label names the sender;
// then it fades. The layer state says when it comes and goes; this only
// moves, and under reduced motion it does not move at all.
Item {
    id: root
    objectName: "pokeAnimation"

    required property EffectsLayerState layerState
    readonly property int entry: layerState.pokeEntry
    readonly property bool moving: layerState.animate

    visible: entry !== 0

    onEntryChanged: restart()
    onMovingChanged: restart()

    function restart() {
        run.stop()
        squash.stop()
        content.opacity = 1
        shaker.x = 0
        hand.y = moving ? -300 : 0
        hand.rotation = moving ? -28.65 : 0
        handScale.xScale = 1
        handScale.yScale = 1
        labelLift.y = 0
        for (const ring of [ring0, ring1, ring2]) {
            ring.scale = 0
            ring.opacity = 0
        }
        if (entry !== 0 && moving)
            run.start()
    }

    component Ring: Rectangle {
        property real size
        x: (shaker.width - width) / 2
        y: (shaker.height - height) / 2
        width: size
        height: size
        radius: size / 2
        color: "transparent"
        border.width: 4
        border.color: "#009688"
        scale: 0
        opacity: 0
    }

    // A tap anywhere takes it away at once and goes no further; the wheel,
    // keys and other buttons reach the screen below.
    MouseArea {
        objectName: "pokeTapArea"
        anchors.fill: parent
        onClicked: root.layerState.dismissPoke(root.entry)
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Cerrar zumbido")
        Accessible.onPressAction: root.layerState.dismissPoke(root.entry)
    }

    Item {
        id: content
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.6)
        }

        Item {
            id: shaker
            width: parent.width
            height: parent.height

            Ring { id: ring0; size: 160 }
            Ring { id: ring1; size: 280 }
            Ring { id: ring2; size: 400 }

            Item {
                id: handPlace
                x: (shaker.width - width) / 2
                y: (shaker.height - height) / 2
                width: 120
                height: 120
                Item {
                    id: hand
                    width: 120
                    height: 120
                    transform: Scale {
                        id: handScale
                        origin.x: 60
                        origin.y: 60
                    }
                    EmojiImage {
                        objectName: "pokeFist"
                        anchors.fill: parent
                        emoji: "👊"
                        size: 120
                        fallbackColor: "white"
                    }
                }
            }
        }

        Item {
            id: labelLift
            width: parent.width
            height: parent.height
            Rectangle {
                x: (parent.width - width) / 2
                y: parent.height - 120 - height
                width: Math.min(parent.width - 32, label.implicitWidth + 40)
                height: label.implicitHeight + 20
                radius: height / 2
                color: "#00796B"
                border.color: "#009688"
                border.width: 2
                Label {
                    id: label
                    objectName: "pokeLabel"
                    anchors.fill: parent
                    anchors.leftMargin: 20
                    anchors.rightMargin: 20
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: root.layerState.pokeText
                    color: "white"
                    font.bold: true
                    font.pixelSize: 18
                }
            }
        }
    }

    // The squash has two scales, which no animator moves; it is short.
    ParallelAnimation {
        id: squash
        NumberAnimation { target: handScale; property: "xScale"; from: 0; to: 1; duration: 600; easing: root.layerState.squashXCurve }
        NumberAnimation { target: handScale; property: "yScale"; from: 0; to: 1; duration: 600; easing: root.layerState.squashYCurve }
    }

    SequentialAnimation {
        id: run
        ParallelAnimation {
            YAnimator { target: hand; from: -300; to: 0; duration: 400; easing.type: Easing.OutCubic }
            RotationAnimator { target: hand; from: -28.65; to: 0; duration: 400; easing.type: Easing.OutCubic }
        }
        ScriptAction { script: squash.start() }
        ParallelAnimation {
            XAnimator { target: shaker; from: 0; to: 20; duration: 600; easing: root.layerState.sideShakeCurve }
            ScaleAnimator { target: ring0; from: 0; to: 1; duration: 800; easing.type: Easing.OutCubic }
            ScaleAnimator { target: ring1; from: 0; to: 1; duration: 800; easing.type: Easing.OutCubic }
            ScaleAnimator { target: ring2; from: 0; to: 1; duration: 800; easing.type: Easing.OutCubic }
            OpacityAnimator { target: ring0; from: 1; to: 0; duration: 800 }
            OpacityAnimator { target: ring1; from: 1; to: 0; duration: 800 }
            OpacityAnimator { target: ring2; from: 1; to: 0; duration: 800 }
        }
        ParallelAnimation {
            OpacityAnimator { target: content; from: 1; to: 0; duration: 500 }
            YAnimator { target: labelLift; from: 0; to: -40; duration: 500; easing.type: Easing.OutCubic }
        }
    }
}
