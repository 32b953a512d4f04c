import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls
import Wyrmlight.Profiles

// "Cambiar Nick" (own profile only): the current nick, and an edit mode
// that asks the server for a new one. The nick shown changes once the
// server accepted it.
ColumnLayout {
    id: root
    objectName: "profileChangeNickSection"

    // The nick whose profile the page shows.
    required property string nick
    // A snack bar for the page; `tone`: "", "success", "primary" or "error".
    signal snackBarRequested(string text, int durationMs, string tone)
    // The page should close (no result).
    signal closeRequested()

    visible: card.own
    spacing: 0
    Layout.fillWidth: true

    ProfileChangeNickState {
        id: card
        nick: root.nick
        onSnackBarRequested: (text, durationMs, tone) => root.snackBarRequested(text, durationMs, tone)
    }

    ProfileSection {
        title: qsTr("Cambiar Nick")

        // Read-only: the current nick and the edit button.
        RowLayout {
            objectName: "profileNickReadRow"
            visible: !card.editing
            spacing: 16
            Layout.fillWidth: true
            Icon {
                name: "edit"
                size: 22
                color: Theme.primaryText
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label {
                    text: qsTr("Nick actual")
                    textFormat: Text.PlainText
                    color: Theme.textPrimary
                    font.pixelSize: 15
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "profileCurrentNick"
                    text: card.currentNick
                    textFormat: Text.PlainText
                    color: Theme.textPrimary
                    font.pixelSize: 15
                    font.bold: true
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
            IconButton {
                objectName: "profileNickEdit"
                text: qsTr("Editar nick")
                iconName: "edit"
                iconColor: Theme.primaryText
                onClicked: card.startEditing()
            }
        }

        // Edit mode: the new nick and its two buttons.
        ColumnLayout {
            visible: card.editing
            spacing: 8
            Layout.fillWidth: true
            Label {
                text: qsTr("Nuevo nick")
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: 12
                Layout.fillWidth: true
            }
            WebTextInput {
                id: nickField
                objectName: "profileNickField"
                text: card.fieldText
                placeholderText: qsTr("Escribe el nuevo nick")
                color: Theme.textPrimary
                placeholderTextColor: Theme.textSecondary
                leftPadding: 40
                inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                Accessible.name: qsTr("Nuevo nick")
                Layout.fillWidth: true
                onTextEdited: card.fieldText = text
                onAccepted: card.submit()
                // Edit mode starts in the field.
                onVisibleChanged: if (visible) forceActiveFocus()
                background: Rectangle {
                    radius: 8
                    color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.9)
                    border.width: nickField.activeFocus ? 2 : 1.5
                    border.color: nickField.activeFocus ? Theme.primary
                                                        : Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.6)
                    Icon {
                        name: "person"
                        size: 20
                        color: Theme.primaryText
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                Item { Layout.fillWidth: true }
                DialogTextButton {
                    objectName: "profileNickCancel"
                    text: qsTr("Cancelar")
                    textColor: Theme.textSecondary
                    onClicked: card.cancel()
                }
                DialogTextButton {
                    objectName: "profileNickSubmit"
                    text: qsTr("Cambiar")
                    filledColor: Theme.primary
                    textColor: Theme.onPrimary
                    onClicked: card.submit()
                }
            }
        }
    }
}
