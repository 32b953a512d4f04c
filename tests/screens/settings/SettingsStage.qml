import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Settings

// The settings screen on a page stack of its own, coloured as the
// application's page stack is.
Rectangle {
    color: Theme.background

    StackView {
        id: stack
        objectName: "settingsStack"
        anchors.fill: parent
        initialItem: SettingsScreen {}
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
    }
}
