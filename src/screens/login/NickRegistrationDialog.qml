import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Registrar Nick": a nick, a password and an optional email sent to the
// network's nick service. The login screen sets its state, width and
// palette once it is made.
Dialog {
    id: root

    property LoginScreenState controller
    readonly property bool busy: root.controller?.registrationBusy ?? false
    property bool passwordHidden: true

    objectName: "registrationDialog"
    title: qsTr("Registrar Nick")
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: {
        regNick.text = ""
        regPassword.text = ""
        regEmail.text = ""
        root.passwordHidden = true
        regNick.forceActiveFocus()
    }
    onClosed: root.controller.closeRegistration()
    Connections {
        target: root.controller
        function onStateChanged() {
            if (!root.controller.registrationOpen && root.visible)
                root.close()
        }
    }
    function submit() {
        if (!root.busy)
            root.controller.registerNick(regNick.text, regPassword.text, regEmail.text)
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
        spacing: 12
        Label {
            text: qsTr("Crea tu cuenta en Orbelnet. El nick quedará registrado para ti.")
            color: Theme.textSecondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        LoginField {
            id: regNick
            objectName: "registrationNickField"
            leadingIcon: "person"
            placeholderText: qsTr("Nickname *")
            Accessible.name: qsTr("Nickname")
            Layout.fillWidth: true
            onAccepted: root.submit()
        }
        LoginField {
            id: regPassword
            objectName: "registrationPasswordField"
            leadingIcon: "lock"
            placeholderText: qsTr("Contraseña *")
            Accessible.name: qsTr("Contraseña")
            obscureText: root.passwordHidden
            trailingWidth: regEye.width
            Layout.fillWidth: true
            onAccepted: root.submit()
            IconButton {
                id: regEye
                objectName: "registrationPasswordEye"
                text: root.passwordHidden ? qsTr("Mostrar contraseña") : qsTr("Ocultar contraseña")
                iconName: root.passwordHidden ? "visibility" : "visibility_off"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                onClicked: root.passwordHidden = !root.passwordHidden
            }
        }
        LoginField {
            id: regEmail
            objectName: "registrationEmailField"
            leadingIcon: "email"
            placeholderText: qsTr("Email (opcional)")
            Accessible.name: qsTr("Email")
            inputMethodHints: Qt.ImhEmailCharactersOnly
            Layout.fillWidth: true
            onAccepted: root.submit()
        }
        // The red box (a check or the server's text) or the green one.
        Rectangle {
            id: regMessageBox
            readonly property bool success: (root.controller?.registrationSuccess ?? "") !== ""
            readonly property color tone: success ? (Theme.isDark ? "#66bb6a" : "#2e7d32") : Theme.error
            visible: (root.controller?.registrationError ?? "") !== "" || success
            Layout.fillWidth: true
            implicitHeight: regMessage.implicitHeight + 20
            radius: 8
            color: Qt.rgba(tone.r, tone.g, tone.b, 0.15)
            border.width: 1
            border.color: tone
            Label {
                id: regMessage
                objectName: "registrationMessage"
                anchors.fill: parent
                anchors.margins: 10
                // The server's own words: never read as markup.
                textFormat: Text.PlainText
                text: regMessageBox.success ? root.controller.registrationSuccess : (root.controller?.registrationError ?? "")
                color: regMessageBox.success ? regMessageBox.tone
                                             : (Theme.isDark ? Qt.lighter(Theme.error, 1.35) : Theme.error)
                wrapMode: Text.Wrap
                font.pixelSize: 14
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            objectName: "registrationCancelButton"
            text: qsTr("Cancelar")
            flat: true
            Layout.bottomMargin: 16
            onClicked: root.close()
        }
        AccentButton {
            id: regSubmit
            objectName: "registrationSubmitButton"
            text: root.busy ? qsTr("Registrando...") : qsTr("Registrar")
            enabled: !root.busy
            implicitHeight: 40
            font.pixelSize: 14
            leftPadding: 16 + 26
            rightPadding: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            onClicked: root.submit()
            // A small spinner while the request runs.
            Icon {
                visible: root.busy
                name: "autorenew"
                size: 20
                color: Theme.onPrimary
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                RotationAnimator on rotation {
                    running: root.busy && !Theme.reduceMotion
                    from: 0
                    to: 360
                    duration: 1000
                    loops: Animation.Infinite
                }
            }
            Icon {
                visible: !root.busy
                name: "person_add"
                size: 20
                color: Theme.onPrimary
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
