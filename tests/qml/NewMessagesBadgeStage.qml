import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Chat
import Wyrmlight.Timeline

// The jump-to-newest badge on the chat background, for the screenshots:
// without a pill, with a small count and with "99+".
Rectangle {
    id: stage
    objectName: "newMessagesBadgeStage"
    color: Theme.background

    Row {
        anchors.centerIn: parent
        spacing: 56

        Repeater {
            model: [0, 7, 250]
            Column {
                spacing: 16
                NewMessagesBadge {
                    anchors.horizontalCenter: parent.horizontalCenter
                    unseenCount: modelData
                    color: Theme.primary
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: modelData
                    color: Theme.textSecondary
                }
            }
        }
    }
}
