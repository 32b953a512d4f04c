import QtQuick
import QtQuick.Layouts
import Wyrmlight

// Placeholder until the section is built: shows nothing.
ColumnLayout {
    id: root

    // The nick whose profile the page shows.
    required property string nick
    // A snack bar for the page; `tone`: "", "success", "primary" or "error".
    signal snackBarRequested(string text, int durationMs, string tone)
    // The page should close (no result).
    signal closeRequested()

    visible: false
    Layout.fillWidth: true
}
