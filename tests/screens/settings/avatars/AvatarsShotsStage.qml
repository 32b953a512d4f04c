import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Settings
import Wyrmlight.Support

// The avatars section as its settings page holds it, and the two dialogs,
// for the screenshots.
Rectangle {
    id: stage
    objectName: "avatarsShotsStage"
    color: Theme.background

    // Times the remote support dialog asked to go to #ayuda, and whether it
    // was already closed then.
    property int helpRequests: 0
    property bool closedBeforeHelp: false

    AvatarsSection {
        anchors.fill: parent
    }

    ShareAppDialog {
        id: share
    }

    RemoteSupportDialog {
        id: support
        onGoToHelp: {
            stage.closedBeforeHelp = !support.visible || !support.opened
            stage.helpRequests += 1
        }
    }
}
