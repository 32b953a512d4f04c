import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls
import Wyrmlight.Profiles

// "Perfil Personal" (own profile only): gender, age and interests, with the
// avatar generator and the removal of the own custom avatar. Nothing is
// known of other users' profiles, so their pages show no such section.
ColumnLayout {
    id: root
    objectName: "profilePersonalSection"

    // The nick whose profile the page shows.
    required property string nick
    // A snack bar for the page; `tone`: "", "success", "primary" or "error".
    signal snackBarRequested(string text, int durationMs, string tone)
    // The page should close (no result).
    signal closeRequested()

    visible: editor.own
    spacing: 0
    Layout.fillWidth: true

    ProfilePersonalSectionState {
        id: editor
        nick: root.nick
        onSnackBarRequested: (text, durationMs, tone) => root.snackBarRequested(text, durationMs, tone)
    }

    component FieldName: Label {
        textFormat: Text.PlainText
        color: Theme.textPrimary
        font.pixelSize: 14
        font.bold: true
        Layout.fillWidth: true
    }
    component FieldBackground: Rectangle {
        property bool focused
        radius: 8
        color: Theme.background
        border.width: focused ? 2 : 1
        border.color: Theme.primary
    }

    ProfileSection {
        title: qsTr("Perfil Personal")

        ColumnLayout {
            spacing: 8
            Layout.fillWidth: true

            FieldName { text: qsTr("Sexo") }
            Flow {
                spacing: 8
                Layout.fillWidth: true
                GenderChip {
                    objectName: "profileGender_M"
                    text: qsTr("Masculino")
                    iconName: "male"
                    selected: editor.selectedGender === "M"
                    onClicked: editor.selectGender("M", !selected)
                }
                GenderChip {
                    objectName: "profileGender_F"
                    text: qsTr("Femenino")
                    iconName: "female"
                    selected: editor.selectedGender === "F"
                    onClicked: editor.selectGender("F", !selected)
                }
                GenderChip {
                    objectName: "profileGender_O"
                    text: qsTr("Otro")
                    iconName: "transgender"
                    selected: editor.selectedGender === "O"
                    onClicked: editor.selectGender("O", !selected)
                }
            }

            FieldName {
                text: qsTr("Edad")
                Layout.topMargin: 8
            }
            WebTextInput {
                id: ageField
                objectName: "profileAgeField"
                text: editor.ageText
                placeholderText: qsTr("Ej: 25")
                color: Theme.textPrimary
                placeholderTextColor: Theme.textSecondary
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                Accessible.name: qsTr("Edad")
                Layout.fillWidth: true
                background: FieldBackground { focused: ageField.activeFocus }
            }

            FieldName {
                text: qsTr("Intereses")
                Layout.topMargin: 8
            }
            ScrollView {
                Layout.fillWidth: true
                Layout.preferredWidth: 0
                contentWidth: availableWidth
                // Up to three lines show; more scroll.
                Layout.preferredHeight: Math.min(interestsArea.implicitHeight,
                                                 3 * interestsArea.font.pixelSize * 1.4 + interestsArea.topPadding
                                                 + interestsArea.bottomPadding)
                TextArea {
                    id: interestsArea
                    objectName: "profileInterestsField"
                    text: editor.interestsText
                    placeholderText: qsTr("Ej: Música, Deportes, Tecnología (separados por comas)")
                    wrapMode: TextEdit.Wrap
                    color: Theme.textPrimary
                    placeholderTextColor: Theme.textSecondary
                    selectByMouse: true
                    Accessible.name: qsTr("Intereses")
                    background: FieldBackground { focused: interestsArea.activeFocus }
                }
            }

            ProfileSectionButton {
                objectName: "profileSaveButton"
                text: qsTr("Guardar Perfil")
                iconName: "save"
                Layout.fillWidth: true
                Layout.topMargin: 8
                onClicked: {
                    editor.ageText = ageField.text
                    editor.interestsText = interestsArea.text
                    editor.saveProfile()
                }
            }
        }

        ProfileSectionButton {
            objectName: "profileGenerateAvatar"
            text: qsTr("Generar Avatar SVG")
            iconName: "auto_awesome"
            Layout.topMargin: 16
            onClicked: editor.generateAvatar()
        }
        ProfileSectionButton {
            objectName: "profileRemoveAvatar"
            text: qsTr("Quitar Avatar")
            iconName: "delete_outline"
            fillColor: "transparent"
            outlineColor: "#E53935"
            labelColor: "#E53935"
            Layout.topMargin: 8
            onClicked: removeConfirm.open()
        }
    }

    RemoveAvatarDialog {
        id: removeConfirm
        onAccepted: editor.removeAvatar()
    }
}
