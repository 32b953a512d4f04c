import QtQuick
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Profiles

// "Tessaly Radio" (every profile): the radio's song-request card, whose
// button opens the song-request dialog for the station's channel. The card
// is the radio's, lent through the shell; without it the section is not
// shown.
ColumnLayout {
    id: root
    objectName: "profileRadioRequestSection"

    // The nick whose profile the page shows.
    required property string nick
    // A snack bar for the page; `tone`: "", "success", "primary" or "error".
    signal snackBarRequested(string text, int durationMs, string tone)
    // The page should close (no result).
    signal closeRequested()

    spacing: 0
    visible: card.status === Loader.Ready
    Layout.fillWidth: true

    ProfileSection {
        title: qsTr("Tessaly Radio")

        Loader {
            id: card
            source: ShellTables.slotUrl("radioRequestCard")
            Layout.fillWidth: true
        }
    }
}
