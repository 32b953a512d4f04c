import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls
import Wyrmlight.Profiles
import Wyrmlight.Radio

// The own-profile sections of the profile page on their own, in two
// columns, with the page's snack bar and the song-request dialog the chat
// screen holds, for the pictures.
Rectangle {
    id: stage
    color: Theme.background

    property string nick: "Nube"
    // What the sections asked of the page.
    property int closeCount: 0

    function snack(text, durationMs, tone) { pageSnack.show(text, durationMs, tone) }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 20

        ColumnLayout {
            spacing: 16
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            ProfileChangeNickSection {
                nick: stage.nick
                onSnackBarRequested: (text, durationMs, tone) => stage.snack(text, durationMs, tone)
                onCloseRequested: stage.closeCount++
            }
            ProfileRadioRequestSection {
                nick: stage.nick
                onSnackBarRequested: (text, durationMs, tone) => stage.snack(text, durationMs, tone)
                onCloseRequested: stage.closeCount++
            }
            ProfileRadioSection {
                nick: stage.nick
                onSnackBarRequested: (text, durationMs, tone) => stage.snack(text, durationMs, tone)
                onCloseRequested: stage.closeCount++
            }
        }
        ColumnLayout {
            spacing: 16
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            ProfilePersonalSection {
                nick: stage.nick
                onSnackBarRequested: (text, durationMs, tone) => stage.snack(text, durationMs, tone)
                onCloseRequested: stage.closeCount++
            }
            ProfileAwaySection {
                nick: stage.nick
                onSnackBarRequested: (text, durationMs, tone) => stage.snack(text, durationMs, tone)
                onCloseRequested: stage.closeCount++
            }
        }
    }

    PageSnackBar {
        id: pageSnack
        objectName: "sectionsSnack"
    }
    RadioRequestDialog {}
}
