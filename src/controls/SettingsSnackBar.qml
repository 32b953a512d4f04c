pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Wyrmlight

// A short message at the bottom of a settings page; goes by itself, and a
// new one takes the place of the one showing.
Popup {
    id: snack
    objectName: "settingsSnack"
    property string text
    property string iconName
    property color tint: "#323232"

    // Qt makes a popup a dialog to a screen reader: it says what kind of
    // dialog this is, and the bar's own text follows as an alert.
    Component.onCompleted: snack.contentItem.parent.Accessible.name = qsTr("Aviso")

    // Above every dialog, the one that asked for it included.
    z: 1000
    closePolicy: Popup.NoAutoClose
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height - 24 : 0
    width: parent ? Math.min(implicitWidth, parent.width - 32) : implicitWidth
    padding: 14
    background: Rectangle {
        radius: 8
        color: snack.tint
    }
    contentItem: SnackBarFeedback {
        text: snack.text
        ink: Theme.contrastOn(snack.tint)
        iconSource: ""
        iconName: snack.iconName
        Accessible.role: Accessible.AlertMessage
        Accessible.name: snack.text
    }
    Timer {
        id: timer
        onTriggered: snack.close()
    }
    // `icon` (a Material icon name) and `color` (the bar's) are optional.
    function show(message, durationMs, icon, color) {
        close()
        text = message
        iconName = icon ? icon : ""
        tint = color ? color : "#323232"
        timer.interval = durationMs > 0 ? durationMs : 4000
        open()
        timer.restart()
    }
}
