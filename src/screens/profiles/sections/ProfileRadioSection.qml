import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls
import Wyrmlight.Profiles

// "Radio" (own profile only): while the radio plays, the song that is on and
// a button that posts it to the conversation on screen; while it is off, a
// card that says so. A posted song closes the page.
ColumnLayout {
    id: root
    objectName: "profileRadioSection"

    // The nick whose profile the page shows.
    required property string nick
    // A snack bar for the page; `tone`: "", "success", "primary" or "error".
    signal snackBarRequested(string text, int durationMs, string tone)
    // The page should close (no result).
    signal closeRequested()

    visible: radio.own
    spacing: 0
    Layout.fillWidth: true

    ProfileRadioSectionState {
        id: radio
        nick: root.nick
        onSnackBarRequested: (text, durationMs, tone) => root.snackBarRequested(text, durationMs, tone)
        onCloseRequested: root.closeRequested()
    }

    ProfileSection {
        title: qsTr("Radio")

        // Playing: the song and the share button.
        ColumnLayout {
            objectName: "profileRadioShareCard"
            visible: radio.playing
            spacing: 12
            Layout.fillWidth: true

            Rectangle {
                radius: 12
                border.width: 1
                border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.3)
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.12) }
                    GradientStop { position: 1; color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.12) }
                }
                implicitHeight: songRow.implicitHeight + 32
                Layout.fillWidth: true

                RowLayout {
                    id: songRow
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 16
                    Icon {
                        name: "music_note"
                        size: 32
                        color: Theme.accentText
                    }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Label {
                            text: qsTr("Reproduciendo")
                            textFormat: Text.PlainText
                            color: Theme.textSecondary
                            font.pixelSize: 12
                        }
                        Label {
                            objectName: "profileRadioSong"
                            text: radio.songText
                            textFormat: Text.PlainText
                            color: Theme.textPrimary
                            font.pixelSize: 16
                            font.bold: true
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        Label {
                            text: qsTr("En %1").arg(radio.stationName)
                            textFormat: Text.PlainText
                            color: Theme.textSecondary
                            font.pixelSize: 12
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                    }
                }
            }

            ProfileSectionButton {
                objectName: "profileRadioShareButton"
                text: radio.buttonText
                iconName: "send"
                fillColor: Theme.accent
                enabled: radio.target !== "" && !radio.sending
                Layout.fillWidth: true
                onClicked: radio.sendSong()
            }
        }

        // Off: the radio-off card.
        Rectangle {
            objectName: "profileRadioOffCard"
            visible: !radio.playing
            radius: 12
            color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.5)
            border.width: 1
            border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.2)
            implicitHeight: offRow.implicitHeight + 32
            Layout.fillWidth: true

            RowLayout {
                id: offRow
                anchors.fill: parent
                anchors.margins: 16
                spacing: 16
                Icon {
                    name: "radio"
                    size: 28
                    color: Theme.textSecondary
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Label {
                        text: qsTr("Radio apagada")
                        textFormat: Text.PlainText
                        color: Theme.textPrimary
                        font.pixelSize: 14
                        font.bold: true
                        Layout.fillWidth: true
                    }
                    Label {
                        text: qsTr("Enciende la radio para compartir la canción que estás escuchando")
                        textFormat: Text.PlainText
                        color: Theme.textSecondary
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
