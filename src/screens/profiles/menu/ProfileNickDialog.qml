pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Cambiar Nick": one field prefilled with the nick and focused on
// opening; "Cambiar" (or Enter) sends the change through
// ProfileMenuActions, which also decides whether the dialog stays open.
SettingsDialog {
    id: root
    objectName: "profileNickDialog"

    // The nick the dialog was opened about.
    property string nick
    required property ProfileMenuActions menuActions

    function openFor(nick) {
        root.nick = nick
        nickField.text = nick
        root.open()
    }

    function submit() {
        if (root.menuActions.changeNick(root.nick, nickField.text))
            root.close()
    }

    title: qsTr("Cambiar Nick")
    onOpened: {
        nickField.forceActiveFocus()
        nickField.selectAll()
    }

    ColumnLayout {
        width: parent.width
        spacing: 4
        Label {
            text: qsTr("Nuevo nick")
            textFormat: Text.PlainText
            color: Theme.textSecondary
            font.pixelSize: 12
        }
        TextField {
            id: nickField
            objectName: "profileNickField"
            Layout.fillWidth: true
            placeholderText: qsTr("Escribe el nuevo nick")
            Accessible.name: qsTr("Nuevo nick")
            color: Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            onAccepted: root.submit()
            background: Rectangle {
                radius: 8
                color: Theme.background
                border.width: nickField.activeFocus ? 2 : 1
                border.color: Theme.primary
            }
        }
    }
    actions: [
        DialogTextButton {
            objectName: "profileNickCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            onClicked: root.close()
        },
        DialogTextButton {
            objectName: "profileNickConfirm"
            text: qsTr("Cambiar")
            font.bold: true
            onClicked: root.submit()
        }
    ]
}
