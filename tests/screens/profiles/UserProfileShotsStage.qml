import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Profiles

// The profile page on a page stack of its own, pushed over a first page as
// the chat screen pushes it, for the screenshots. Remembers the nick of the
// last private conversation the page asked for.
Rectangle {
    id: stage
    color: Theme.background

    property string privateNick: ""
    property int privateRequests: 0

    function openProfile(nick) {
        const page = stack.push(profilePage, { nick: nick })
        page.privateMessageRequested.connect(n => {
            stage.privateNick = n
            stage.privateRequests += 1
        })
    }

    Component {
        id: profilePage
        UserProfileScreen {}
    }
    StackView {
        id: stack
        objectName: "profileStack"
        anchors.fill: parent
        initialItem: Item { objectName: "stageBase" }
    }
}
