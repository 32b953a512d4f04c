import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls
import Wyrmlight.Operator

// The operator layer over a plain page, with a snack bar like the chat
// screen's, for the screenshots.
Rectangle {
    id: stage
    objectName: "ircOpMenuStage"
    color: Theme.background

    property string lastSnack

    Label {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 16
        text: "#sala"
        color: Theme.textPrimary
        font.pixelSize: 18
        font.bold: true
    }

    OperatorLayer {
        anchors.fill: parent
        onSnackBarRequested: (text, durationMs, icon, color) => {
            stage.lastSnack = text
            snack.text = text
            snack.iconName = icon
            snack.tint = color !== "" ? color : "#323232"
            snack.open()
        }
    }

    Popup {
        id: snack
        objectName: "stageSnack"
        property string text
        property string iconName
        property color tint: "#323232"
        closePolicy: Popup.NoAutoClose
        x: (stage.width - width) / 2
        y: stage.height - height - 88
        width: Math.min(implicitWidth, stage.width - 32)
        padding: 14
        background: Rectangle {
            radius: 8
            color: snack.tint
        }
        contentItem: SnackBarFeedback {
            text: snack.text
            iconName: snack.iconName
        }
    }
}
