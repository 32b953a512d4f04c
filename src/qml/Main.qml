import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Login

// Root item of the window. It fills the host's view and owns the one page
// stack: the login screen first, the chat screen once a login succeeds.
Rectangle {
    id: root
    objectName: "wyrmlightRoot"
    implicitWidth: 1100
    implicitHeight: 720
    color: Theme.background
    Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }

    // Starts the application when the window's content loads.
    AppRoot {
        id: app
    }

    // Page Up/Down, the arrows, Home and End scroll the dialog or the area
    // the user is in, which a Flickable does not do by itself.
    KeyboardScrolling {
        item: root
    }

    // The edition's theme takes over once the first frame is on screen.
    Component.onCompleted: Theme.applyThemeParamAfterFirstFrame(root)

    // Replaces every page with the chat screen (after a login). The chat
    // screen is named by its file, not declared here: a declared component
    // makes the engine compile the chat screen and every type it uses before
    // the login screen can show, though no one may log in this run.
    function showChat(notice) {
        const page = stack.replace(null, Qt.resolvedUrl("../Chat/ChatScreen.qml"), { notice: notice || "" })
        if (page)
            page.loginRequested.connect(root.showLogin)
    }

    // Replaces every page with a new login screen (the chat was left).
    function showLogin() {
        stack.replace(null, loginComponent)
    }

    Component {
        id: loginComponent
        LoginScreen {
            onLoggedIn: (notice) => root.showChat(notice)
        }
    }

    StackView {
        id: stack
        objectName: "pageStack"
        anchors.fill: parent
        initialItem: loginComponent

        // The controls' colours come from the current theme.
        palette {
            window: Theme.surface
            windowText: Theme.textPrimary
            base: Theme.background
            alternateBase: Theme.surface
            text: Theme.textPrimary
            button: Theme.surface
            buttonText: Theme.textPrimary
            brightText: Theme.onPrimary
            highlight: Theme.primary
            highlightedText: Theme.onPrimary
            placeholderText: Theme.textSecondary
            light: "#ffffff"
            midlight: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.35)
            mid: Theme.textSecondary
            dark: Theme.primary
            shadow: "#000000"
            toolTipBase: Theme.textPrimary
            toolTipText: Theme.background
            link: Theme.primary
        }

        // Page changes fade; with reduced motion they are immediate.
        readonly property int fadeMs: Theme.transitionDuration
        pushEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: stack.fadeMs } }
        pushExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: stack.fadeMs } }
        popEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: stack.fadeMs } }
        popExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: stack.fadeMs } }
        replaceEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: stack.fadeMs } }
        replaceExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: stack.fadeMs } }
    }
}
