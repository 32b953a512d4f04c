import QtQuick
import Wyrmlight

// The faint clock behind "#idle": minutes left in the hour's cycle, the
// words "MINUTOS RESTANTES", the seconds left in the minute and a dial
// whose arc shrinks as the cycle runs out. It ticks only while shown and
// ignores pointer input.
Item {
    id: root
    Accessible.ignored: true
    enabled: false

    IdleClockState {
        id: clock
        objectName: "idleClockState"
        active: root.visible
        dark: Theme.isDark
    }

    ClockFacePainter {
        objectName: "idleClockFace"
        anchors.fill: parent
        progress: clock.progress
        color: clock.ink
    }

    Column {
        anchors.centerIn: parent
        spacing: 4

        Text {
            objectName: "idleClockMinutes"
            anchors.horizontalCenter: parent.horizontalCenter
            text: clock.minutesLeft
            color: Qt.rgba(clock.ink.r, clock.ink.g, clock.ink.b, 0.26)
            font.pixelSize: 132
            font.weight: 200
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "MINUTOS RESTANTES"
            color: Qt.rgba(clock.ink.r, clock.ink.g, clock.ink.b, 0.22)
            font.pixelSize: 13
            font.capitalization: Font.SmallCaps
            font.letterSpacing: 4
        }
        Text {
            objectName: "idleClockSeconds"
            anchors.horizontalCenter: parent.horizontalCenter
            text: clock.secondsText
            color: Qt.rgba(clock.ink.r, clock.ink.g, clock.ink.b, 0.18)
            font.pixelSize: 22
            font.letterSpacing: 2
        }
    }
}
