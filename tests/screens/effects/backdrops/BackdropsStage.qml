import QtQuick
import Wyrmlight
import Wyrmlight.Controls

// The message area's backdrops and the topic bar on their own, for the
// pictures: `show` names what is on screen ("idle", "ascii", "lumenfall",
// "corvane" or "topic").
Rectangle {
    id: stage
    objectName: "backdropsStage"
    property string show: "idle"
    property string topic
    color: Theme.background

    ThemedBackground {
        objectName: "stageBackdrop"
        anchors.fill: parent
        kind: stage.show === "idle" ? "ascii" : stage.show
        visible: stage.show !== "topic"
        opacity: 0.38
    }
    IdleClockBackground {
        objectName: "stageIdleClock"
        anchors.fill: parent
        visible: stage.show === "idle"
        opacity: 0.55
    }

    Rectangle {
        objectName: "stageTopicBar"
        visible: stage.show === "topic"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 40
        color: Theme.primary
        AnimatedTopicText {
            objectName: "stageTopic"
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 6
            topic: stage.topic
        }
    }
}
