pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The block and allow dialogs: one nick field, "Cancelar" and the confirm
// button. `submit` hands the text to the page's state and gives back the
// message to show for input it refuses ("" when it took the nick).
SettingsDialog {
    id: root

    property string confirmText
    property var submit: function (text) { return "" }

    function tryConfirm() {
        const problem = root.submit(field.text)
        if (problem === "")
            root.close()
        else
            hint.text = problem
    }

    onOpened: {
        field.clear()
        hint.text = ""
        field.forceActiveFocus()
    }

    ColumnLayout {
        width: parent ? parent.width : implicitWidth
        spacing: 6
        Label {
            text: qsTr("Nick del usuario")
            color: Theme.textSecondary
            font.pixelSize: 12
        }
        TextField {
            id: field
            objectName: "privacyNickField"
            Accessible.name: qsTr("Nick del usuario")
            placeholderText: qsTr("ejemplo: usuario123")
            selectByMouse: true
            Layout.fillWidth: true
            onAccepted: root.tryConfirm()
            onTextEdited: hint.text = ""
        }
        Label {
            id: hint
            objectName: "privacyNickHint"
            visible: text !== ""
            color: Theme.readable("#e53935")
            font.pixelSize: 12
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
    actions: [
        DialogTextButton {
            text: qsTr("Cancelar")
            onClicked: root.close()
        },
        DialogTextButton {
            objectName: "privacyNickConfirm"
            text: root.confirmText
            onClicked: root.tryConfirm()
        }
    ]
}
