import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The snack bar of a page or a dialog: a short message at the bottom of the
// window that goes by itself; a new one takes the place of the one showing.
Popup {
    id: snack

    property string text
    property color tint: "#323232"

    // `tone`: "" for the usual bar, "success" (dark green), "primary" (the
    // theme's primary colour) or "error" (red).
    function show(message, durationMs, tone) {
        snack.text = message
        snack.tint = tone === "success" ? "#2E7D32" : tone === "primary" ? Theme.primary
                                                     : tone === "error" ? "#C62828" : "#323232"
        snackTimer.interval = durationMs
        snackTimer.restart()
        snack.open()
    }

    // Qt makes a popup a dialog to a screen reader: it says what kind of
    // dialog this is, and the bar's own text follows as an alert.
    Component.onCompleted: snack.contentItem.parent.Accessible.name = qsTr("Aviso")

    parent: Overlay.overlay
    // Above every dialog, the one that asked for it included.
    z: 1000
    closePolicy: Popup.NoAutoClose
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height - 24 : 0
    // From the text's own width, not the content's, which changes as the
    // text wraps.
    width: parent ? Math.min(natural.advanceWidth + leftPadding + rightPadding + 2, parent.width - 32) : 0
    padding: 14
    background: Rectangle {
        radius: 8
        color: snack.tint
    }
    contentItem: SnackBarFeedback {
        text: snack.text
        ink: Theme.contrastOn(snack.tint)
        iconSource: ""
        Accessible.role: Accessible.AlertMessage
        Accessible.name: snack.text
    }
    TextMetrics {
        id: natural
        text: snack.text
    }
    Timer {
        id: snackTimer
        onTriggered: snack.close()
    }
}
