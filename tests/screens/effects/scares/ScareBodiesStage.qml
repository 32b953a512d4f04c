import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Effects

// A stand-in chat window for the scare pictures: an app bar, a channel
// sidebar reported as the "sidebar" zone, a topic bar that reports "topic"
// only when `withTopic` is set, and a few lines of chat; the scare layer
// over it all.
Rectangle {
    id: stage
    objectName: "scareStage"
    property bool withTopic: false
    readonly property ScareBodies bodies: layer.bodies
    color: Theme.background

    Rectangle {
        id: appBar
        width: parent.width
        height: 56
        color: Theme.primary
        Label {
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            text: "#orbelnet"
            color: "white"
            font.pixelSize: 20
            font.bold: true
        }
    }
    Rectangle {
        id: sidebar
        objectName: "stageSidebar"
        y: appBar.height
        width: 220
        height: parent.height - appBar.height
        color: Theme.surface
        ZoneReporter { zone: "sidebar" }
        Column {
            x: 16
            y: 16
            spacing: 14
            Repeater {
                model: ["#orbelnet", "#ayuda", "#juegos", "#música", "#noche"]
                delegate: Label {
                    required property string modelData
                    text: modelData
                    color: Theme.textPrimary
                    font.pixelSize: 15
                }
            }
        }
    }
    Rectangle {
        objectName: "stageTopic"
        visible: stage.withTopic
        x: sidebar.width
        y: appBar.height
        width: parent.width - sidebar.width
        height: 40
        color: Qt.darker(Theme.primary, 1.3)
        ZoneReporter { zone: "topic" }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            x: 12
            text: "Bienvenidos a #orbelnet · noche de sustos"
            color: "white"
        }
    }
    Column {
        x: sidebar.width + 16
        y: appBar.height + 56
        spacing: 10
        Repeater {
            model: ["<Nube> buenas noches", "<Luna> ¿alguien ha oído eso?", "<Brasa> 🎃🎃🎃"]
            delegate: Label {
                required property string modelData
                text: modelData
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.pixelSize: 15
            }
        }
    }

    ScareBodiesLayer {
        id: layer
    }
}
