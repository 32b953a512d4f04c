import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Moderation

// The moderator menu on a plain page, in a header like the one of the user
// menu that holds it, for the screenshots.
Rectangle {
    id: stage
    objectName: "moderatorMenuStage"
    color: Theme.background

    property string lastSnack

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        height: 48
        radius: 8
        color: Theme.surface
        Label {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: "ACCIONES DE MODERACIÓN"
            color: Theme.textSecondary
            font.pixelSize: 12
            font.bold: true
        }
        ModeratorMenu {
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            channel: "#sala"
            targetNick: "Bruma"
            onSnackBarRequested: (text, durationMs) => stage.lastSnack = text
            onBanListSnackBarRequested: (text, channel) => stage.lastSnack = text
        }
    }
}
