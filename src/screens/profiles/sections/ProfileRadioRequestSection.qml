import QtQuick
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Profiles
import Wyrmlight.Radio

// "Tessaly Radio" (every profile): the radio's song-request card, whose
// button opens the song-request dialog for the station's channel.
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
    Layout.fillWidth: true

    RadioRequestDialogHandle {
        id: handle
    }

    ProfileSection {
        title: qsTr("Tessaly Radio")

        DirudozEvuzeRequestProfileCard {
            dialogState: handle.state
            Layout.fillWidth: true
        }
    }
}
