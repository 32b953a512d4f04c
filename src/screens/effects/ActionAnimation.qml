pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Wyrmlight

// An action someone sent to the own user (a kiss, a slap, a coffee): its big
// emoji pops up, small emojis float upwards around it, the rough ones shake
// the screen, a label in the action's colour says who did what; then it
// fades. Under reduced motion nothing moves or floats.
Item {
    id: root
    objectName: "actionAnimation"

    required property EffectsLayerState layerState
    readonly property int entry: layerState.actionEntry
    readonly property bool moving: layerState.animate

    visible: entry !== 0

    onEntryChanged: restart()
    onMovingChanged: restart()

    function restart() {
        run.stop()
        content.opacity = 1
        shaker.x = 0
        bigEmoji.scale = moving ? 0 : 1
        labelLift.y = 0
        if (entry !== 0 && moving)
            run.start()
    }

    // A tap anywhere takes it away at once and goes no further; the wheel,
    // keys and other buttons reach the screen below.
    MouseArea {
        objectName: "actionTapArea"
        anchors.fill: parent
        onClicked: root.layerState.dismissAction(root.entry)
        Accessible.role: Accessible.Button
        Accessible.name: "Cerrar acción"
        Accessible.onPressAction: root.layerState.dismissAction(root.entry)
    }

    Item {
        id: content
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.5)
        }

        Item {
            id: shaker
            width: parent.width
            height: parent.height

            Repeater {
                model: root.layerState.actionParticles
                delegate: Item {
                    id: particle
                    required property actionParticle modelData
                    readonly property real baseY: shaker.height / 2 + 100
                    x: shaker.width / 2 + modelData.xOffset
                    y: baseY
                    width: 40
                    height: 40
                    opacity: 0
                    Text {
                        anchors.centerIn: parent
                        text: particle.modelData.emoji
                        textFormat: Text.PlainText
                        font.pixelSize: 32
                        scale: particle.modelData.scale
                    }
                    SequentialAnimation {
                        running: root.entry !== 0
                        PauseAnimation { duration: particle.modelData.startMs }
                        ParallelAnimation {
                            YAnimator { target: particle; from: particle.baseY; to: particle.baseY - 300; duration: 1200; easing.type: Easing.OutCubic }
                            OpacityAnimator { target: particle; from: 1; to: 0; duration: 1200 }
                        }
                    }
                }
            }

            Text {
                id: bigEmoji
                objectName: "actionEmoji"
                anchors.centerIn: parent
                text: root.layerState.actionEmoji
                textFormat: Text.PlainText
                font.pixelSize: 140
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
                color: root.layerState.actionColor
                border.color: Qt.lighter(root.layerState.actionColor, 1.3)
                border.width: 2
                Label {
                    id: label
                    objectName: "actionLabel"
                    anchors.fill: parent
                    anchors.leftMargin: 20
                    anchors.rightMargin: 20
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    text: root.layerState.actionText
                    // The actions' colours run from brown to yellow.
                    color: Theme.contrastOn(root.layerState.actionColor)
                    font.bold: true
                    font.pixelSize: 18
                }
            }
        }
    }

    SequentialAnimation {
        id: run
        ScaleAnimator { target: bigEmoji; from: 0; to: 1; duration: 500; easing: root.layerState.popCurve }
        ParallelAnimation {
            XAnimator { target: shaker; from: 0; to: root.layerState.actionShakes ? 20 : 0; duration: 600; easing: root.layerState.sideShakeCurve }
            PauseAnimation { duration: 800 }
        }
        ParallelAnimation {
            OpacityAnimator { target: content; from: 1; to: 0; duration: 600 }
            YAnimator { target: labelLift; from: 0; to: -40; duration: 600; easing.type: Easing.OutCubic }
        }
    }
}
