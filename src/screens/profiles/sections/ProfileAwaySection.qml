import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls
import Wyrmlight.Profiles

// "Estado de Ausencia" (own profile only): the away switch, the tile that
// changes the away text while away, and the dialog behind it. The switch
// shows what the engine reports, never what was merely asked for.
ColumnLayout {
    id: root
    objectName: "profileAwaySection"

    // The nick whose profile the page shows.
    required property string nick
    // A snack bar for the page; `tone`: "", "success", "primary" or "error".
    signal snackBarRequested(string text, int durationMs, string tone)
    // The page should close (no result).
    signal closeRequested()

    visible: away.own
    spacing: 0
    Layout.fillWidth: true

    ProfileAwaySectionState {
        id: away
        nick: root.nick
        onSnackBarRequested: (text, durationMs, tone) => root.snackBarRequested(text, durationMs, tone)
        onDialogRequested: (text) => dialog.openWith(text)
    }

    ProfileSection {
        title: qsTr("Estado de Ausencia")

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label {
                    text: qsTr("Estoy ausente")
                    textFormat: Text.PlainText
                    color: Theme.textPrimary
                    font.pixelSize: 16
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "profileAwaySubtitle"
                    text: away.switchSubtitle
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
            Switch {
                id: toggle
                objectName: "profileAwaySwitch"
                checked: away.away
                Accessible.name: qsTr("Estoy ausente")
                palette.highlight: Theme.primary
                Layout.alignment: Qt.AlignVCenter
                // The switch moves by itself when used; it is put back to
                // the engine's report, which moves it again once it changes.
                onToggled: {
                    const requested = checked
                    checked = Qt.binding(() => away.away)
                    away.setAway(requested)
                }
            }
        }

        ItemDelegate {
            id: messageTile
            objectName: "profileAwayMessageTile"
            visible: away.away
            Layout.fillWidth: true
            Layout.topMargin: 8
            leftPadding: 0
            rightPadding: 0
            text: qsTr("Cambiar mensaje de away")
            Accessible.name: text
            Accessible.description: away.messageText
            onClicked: away.openDialog()
            background: Rectangle {
                radius: 8
                color: messageTile.down || messageTile.hovered ? Theme.hoverColor : "transparent"
                border.width: messageTile.visualFocus ? 2 : 0
                border.color: Theme.focusColor
            }
            contentItem: RowLayout {
                spacing: 16
                Icon {
                    name: "edit"
                    size: 22
                    color: Theme.primaryText
                    Layout.leftMargin: 4
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Label {
                        text: messageTile.text
                        textFormat: Text.PlainText
                        color: Theme.textPrimary
                        font.pixelSize: 15
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "profileAwayMessageText"
                        text: away.messageText
                        textFormat: Text.PlainText
                        color: Theme.textSecondary
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
                Icon {
                    name: "chevron_right"
                    size: 22
                    color: Theme.textSecondary
                    Layout.rightMargin: 4
                }
            }
        }
    }

    ProfileAwayMessageDialog {
        id: dialog
        awayState: away
    }
}
