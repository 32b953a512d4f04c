pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "KILL - Desconectar usuario": the nick and the required reason. It closes
// only once the KILL was written to the server; otherwise it stays open and
// says why in red.
Dialog {
    id: root
    objectName: "staffKillDialog"

    property StaffAdminState admin: null

    function openFor(nick) {
        nickField.text = nick
        reasonArea.text = ""
        root.open()
    }
    function execute() {
        if (root.admin && root.admin.executeKill(nickField.text, reasonArea.text))
            root.close()
    }

    title: qsTr("KILL - Desconectar usuario")
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 440, 440)
    modal: true
    padding: 24
    topPadding: 12
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Label {
        objectName: "staffKillTitle"
        text: root.title
        textFormat: Text.PlainText
        color: Theme.textPrimary
        font.pixelSize: 20
        font.bold: true
        padding: 24
        bottomPadding: 0
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    component FieldName: Label {
        color: Theme.textSecondary
        font.pixelSize: 12
        Layout.fillWidth: true
    }
    component FieldBackground: Rectangle {
        property bool focused
        radius: 8
        color: Theme.background
        border.width: focused ? 2 : 1
        border.color: Theme.primary
    }

    ColumnLayout {
        width: parent.width
        spacing: 6
        FieldName { text: qsTr("Nick") }
        WebTextInput {
            id: nickField
            objectName: "staffKillNick"
            Layout.fillWidth: true
            color: Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            Accessible.name: qsTr("Nick")
            background: FieldBackground { focused: nickField.activeFocus }
            onAccepted: root.execute()
        }
        FieldName {
            text: qsTr("Razón (obligatorio)")
            Layout.topMargin: 8
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            contentWidth: availableWidth
            // Two lines show; more scroll.
            Layout.preferredHeight: 2 * reasonArea.font.pixelSize * 1.4 + reasonArea.topPadding + reasonArea.bottomPadding
            TextArea {
                id: reasonArea
                objectName: "staffKillReason"
                placeholderText: qsTr("Ej: Spam, incumplimiento de normas")
                wrapMode: TextEdit.Wrap
                color: Theme.textPrimary
                placeholderTextColor: Theme.textSecondary
                selectByMouse: true
                Accessible.name: qsTr("Razón")
                background: FieldBackground { focused: reasonArea.activeFocus }
            }
        }
        Label {
            objectName: "staffKillMessage"
            visible: text !== ""
            text: root.admin ? root.admin.dialogMessage : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.errorText
            font.pixelSize: 13
            Layout.fillWidth: true
            Layout.topMargin: 4
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: "staffKillCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            Layout.bottomMargin: 20
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "staffKillExecute"
            text: qsTr("Ejecutar KILL")
            filledColor: "#F44336"
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            onClicked: root.execute()
        }
    }

    onOpened: nickField.forceActiveFocus()
}
