import QtQuick
import Wyrmlight
import Wyrmlight.Controls

// The decoration painters on the theme's own surface, for the screenshots:
// the ASCII banner as the chat area shows it and on its own, the clock face
// and the ripple at several moments.
Rectangle {
    id: stage
    objectName: "decorationPaintersStage"
    // "ascii", "clock" or "ripple".
    property string scene: "ascii"
    readonly property color ink: Theme.isDark ? "white" : "#1B1B1B"
    color: Theme.background

    Column {
        visible: stage.scene === "ascii"
        anchors.fill: parent

        // As behind the messages: the theme's layer at 0.38.
        Item {
            width: parent.width
            height: parent.height / 2
            ThemedBackground {
                objectName: "stageThemedBackground"
                anchors.fill: parent
                kind: "ascii"
                opacity: 0.38
            }
            Text {
                x: 12
                y: 8
                text: "En el chat"
                color: Theme.textSecondary
                font.pixelSize: 13
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.textSecondary
        }
        // The painter alone.
        Item {
            width: parent.width
            height: parent.height / 2 - 1
            AsciiBackgroundPainter {
                anchors.fill: parent
            }
            Text {
                x: 12
                y: 8
                text: "Sola"
                color: Theme.textSecondary
                font.pixelSize: 13
            }
        }
    }

    Row {
        visible: stage.scene === "clock"
        anchors.centerIn: parent
        spacing: 8
        Repeater {
            model: [0, 0.25, 0.6, 0.95, 1]
            delegate: Item {
                id: clockCell
                required property real modelData
                width: 200
                height: 230
                ClockFacePainter {
                    width: 200
                    height: 200
                    progress: clockCell.modelData
                    color: stage.ink
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    text: "progreso " + clockCell.modelData
                    color: Theme.textPrimary
                    font.pixelSize: 13
                }
            }
        }
    }

    Row {
        visible: stage.scene === "ripple"
        anchors.centerIn: parent
        spacing: 8
        Repeater {
            model: [0.1, 0.35, 0.6, 0.85, 1]
            delegate: Item {
                id: rippleCell
                required property real modelData
                width: 200
                height: 230
                // The rings grow to 0.8 of the longer side, past the box's
                // edges, as they run off a window.
                RipplePainter {
                    width: 200
                    height: 200
                    progress: rippleCell.modelData
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    text: "progreso " + rippleCell.modelData
                    color: Theme.textPrimary
                    font.pixelSize: 13
                }
            }
        }
    }
}
