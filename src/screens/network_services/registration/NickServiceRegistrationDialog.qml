import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Registro de Nick": the nick (the own one to start with), a password and
// an e-mail address, checked when "Aceptar" is pressed and sent to the nick
// service as its REGISTER request. The dialog closes only once the request
// went out; the password lives only in its field, emptied on every opening.
Dialog {
    id: root
    objectName: "nickServiceRegistrationDialog"

    property real textScale: 1
    property bool passwordHidden: true
    readonly property NickRegistrationState registration: registrationState

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openDialog() {
        registrationState.open()
        nickField.text = registrationState.initialNick
        passwordField.text = ""
        emailField.text = ""
        root.passwordHidden = true
        open()
    }
    function submit() {
        registrationState.submit(nickField.text, passwordField.text, emailField.text)
    }

    title: qsTr("Registro de Nick")
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 500, 500)
    modal: true
    padding: 24
    topPadding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onOpened: nickField.forceActiveFocus()
    // Nothing typed outlives the dialog.
    onClosed: passwordField.text = ""

    NickRegistrationState {
        id: registrationState
        onCloseRequested: root.close()
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: RowLayout {
        spacing: 12
        EmojiImage {
            emoji: "📝"
            size: 32 * root.textScale
            Accessible.ignored: true
            Layout.leftMargin: 24
            Layout.topMargin: 24
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Layout.topMargin: 24
            Layout.rightMargin: 24
            Label {
                text: root.title
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 20 * root.textScale
                color: Theme.textPrimary
                elide: Text.ElideRight
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
            }
            Label {
                text: qsTr("Registra tu nick en el servidor IRC")
                textFormat: Text.PlainText
                font.pixelSize: 13 * root.textScale
                color: Theme.textSecondary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }
    }

    component FieldLabel: Label {
        property real textScale: 1
        textFormat: Text.PlainText
        font.pixelSize: 13 * textScale
        font.weight: Font.Medium
        color: Theme.textPrimary
        Layout.fillWidth: true
        Layout.topMargin: 6
    }
    component FieldError: Label {
        property real textScale: 1
        visible: text !== ""
        textFormat: Text.PlainText
        font.pixelSize: 12 * textScale
        color: Theme.isDark ? Qt.lighter(Theme.errorText, 1.35) : Theme.errorText
        wrapMode: Text.Wrap
        Layout.fillWidth: true
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    ColumnLayout {
        width: parent.width
        spacing: 6

        FieldLabel { text: qsTr("Nick a registrar"); textScale: root.textScale }
        LoginField {
            id: nickField
            objectName: "registrationNick"
            leadingIcon: "person"
            placeholderText: qsTr("Ej: MiNick")
            font.pixelSize: 15 * root.textScale
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            Accessible.name: qsTr("Nick a registrar")
            Layout.fillWidth: true
            onAccepted: root.submit()
        }
        FieldError { objectName: "registrationNickError"; text: registrationState.nickError; textScale: root.textScale }

        FieldLabel { text: qsTr("Contraseña"); textScale: root.textScale }
        LoginField {
            id: passwordField
            objectName: "registrationPassword"
            leadingIcon: "lock"
            placeholderText: qsTr("Ingresa una contraseña segura")
            font.pixelSize: 15 * root.textScale
            obscureText: root.passwordHidden
            trailingWidth: eye.width
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            Accessible.name: qsTr("Contraseña")
            Layout.fillWidth: true
            onAccepted: root.submit()
            IconButton {
                id: eye
                objectName: "registrationPasswordEye"
                text: root.passwordHidden ? qsTr("Mostrar contraseña") : qsTr("Ocultar contraseña")
                iconName: root.passwordHidden ? "visibility" : "visibility_off"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                onClicked: root.passwordHidden = !root.passwordHidden
            }
        }
        FieldError { objectName: "registrationPasswordError"; text: registrationState.passwordError; textScale: root.textScale }

        FieldLabel { text: qsTr("Email"); textScale: root.textScale }
        LoginField {
            id: emailField
            objectName: "registrationEmail"
            leadingIcon: "email"
            placeholderText: qsTr("tu@email.com")
            font.pixelSize: 15 * root.textScale
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            Accessible.name: qsTr("Email")
            Layout.fillWidth: true
            onAccepted: root.submit()
        }
        FieldError { objectName: "registrationEmailError"; text: registrationState.emailError; textScale: root.textScale }

        // Nothing went out: the dialog stays with what was typed.
        Rectangle {
            objectName: "registrationSendError"
            visible: registrationState.sendError !== ""
            Layout.fillWidth: true
            Layout.topMargin: 8
            implicitHeight: sendErrorText.implicitHeight + 20
            radius: 8
            color: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.15)
            border.width: 1
            border.color: Theme.error
            Label {
                id: sendErrorText
                x: 10
                y: 10
                width: parent.width - 20
                text: registrationState.sendError
                textFormat: Text.PlainText
                font.pixelSize: 13 * root.textScale
                color: Theme.isDark ? Qt.lighter(Theme.errorText, 1.35) : Theme.errorText
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: "registrationCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            textScale: root.textScale
            Layout.bottomMargin: 20
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "registrationAccept"
            text: qsTr("Aceptar")
            textColor: Theme.onPrimary
            filledColor: Theme.primary
            textScale: root.textScale
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            onClicked: root.submit()
        }
    }
}
