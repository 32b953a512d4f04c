import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Conexión ZNC": asks for the bouncer's user and password. The login
// screen sets its state, width and palette once it is made.
Dialog {
    id: root

    property LoginScreenState controller

    objectName: "zncDialog"
    title: qsTr("Conexión ZNC")
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    onOpened: {
        zncUser.text = ""
        zncPassword.text = ""
        zncUser.forceActiveFocus()
    }

    background: Rectangle {
        radius: 16
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
    }
    header: Label {
        text: root.title
        font.pixelSize: 20
        font.bold: true
        padding: 20
        bottomPadding: 4
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 10
        Label {
            text: qsTr("Introduce tu usuario y contraseña de ZNC:")
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            text: qsTr("Usuario")
            font.pixelSize: 13
            color: Theme.textSecondary
        }
        LoginField {
            id: zncUser
            objectName: "zncUserField"
            leadingIcon: "person"
            placeholderText: qsTr("usuario")
            Accessible.name: qsTr("Usuario")
            Layout.fillWidth: true
        }
        Label {
            text: qsTr("Contraseña")
            font.pixelSize: 13
            color: Theme.textSecondary
        }
        LoginField {
            id: zncPassword
            objectName: "zncPasswordField"
            leadingIcon: "lock"
            placeholderText: qsTr("contraseña")
            Accessible.name: qsTr("Contraseña")
            obscureText: true
            Layout.fillWidth: true
            onAccepted: root.controller.submitZncCredentials(zncUser.text, zncPassword.text)
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            objectName: "zncCancelButton"
            text: qsTr("Cancelar")
            flat: true
            Layout.bottomMargin: 16
            onClicked: root.controller.cancelZncCredentials()
        }
        AccentButton {
            objectName: "zncConnectButton"
            text: qsTr("Conectar")
            implicitHeight: 40
            font.pixelSize: 14
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            onClicked: root.controller.submitZncCredentials(zncUser.text, zncPassword.text)
        }
    }
}
