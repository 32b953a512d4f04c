import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls
import Wyrmlight.EmojiRoles

// The emoji-per-role page pushed on a page stack of its own over an empty
// page, which shows the page's confirmation once it has left, for the
// screenshots.
Rectangle {
    id: stage
    color: Theme.background

    StackView {
        id: stack
        objectName: "emojiRolesStack"
        anchors.fill: parent
        initialItem: Page {
            objectName: "emojiRolesHome"
            background: Rectangle { color: Theme.background }
        }
        Component.onCompleted: {
            const page = stack.push(screen, {}, StackView.Immediate)
            page.snackBarRequested.connect((text, durationMs, icon, color) => homeSnack.show(text, durationMs, icon, color))
        }
    }

    Component {
        id: screen
        EmojiConfigScreen {}
    }

    SettingsSnackBar {
        id: homeSnack
        objectName: "emojiRolesHomeSnack"
    }
}
