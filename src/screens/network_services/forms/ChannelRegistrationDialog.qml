import QtQuick
import QtQuick.Layouts
import Wyrmlight

// "Registro de Canal", behind the nick service's status gate; the
// registration itself is made on the network's web page, which "Registrar
// Canal" opens once the form passes its checks. Nothing typed goes
// anywhere: the nick password only tells the check that it was filled in,
// and it is wiped whenever the form closes. When the page cannot be opened
// the form stays as it was, usable again.
Item {
    id: root
    objectName: "channelRegistrationForm"

    property real textScale: 1
    readonly property ChannelRegistrationFormState formState: form
    readonly property NickStatusGateState gateState: gate.gateState

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openDialog() { return gate.start() }

    function submit() {
        form.submit(nameField.text, descriptionField.text, emailField.text, passwordField.text !== "",
                    antispamField.text)
    }

    NickStatusGate {
        id: gate
        flow: NickStatusGateState.ChannelRegistration
        namePrefix: "channelRegistrationGate"
        textScale: root.textScale
        onPassed: (nick) => {
            form.open(nick)
            nickField.setText(form.nick)
            dialog.open()
        }
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }

    ChannelRegistrationFormState {
        id: form
        onCloseRequested: dialog.close()
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }

    ServiceFormDialog {
        id: dialog
        objectName: "channelRegistrationDialog"
        emoji: "📢"
        heading: qsTr("Registro de Canal")
        subheading: qsTr("Registra un nuevo canal en Orbelnet")
        submitText: qsTr("Registrar Canal")
        submitting: form.submitting
        maxWidth: 600
        maxHeight: 800
        textScale: root.textScale
        onSubmitRequested: root.submit()
        // Each opening is a new form; the password goes with every closing.
        onAboutToShow: {
            for (const field of [nameField, logoField, descriptionField, emailField, webField, topicField,
                                 passwordField, antispamField])
                field.clear()
        }
        onOpened: nameField.focusEditor()
        onClosed: passwordField.clear()

        ServiceFormField {
            id: nameField
            objectName: "channelRegistrationName"
            Layout.fillWidth: true
            label: qsTr("Nombre del canal *")
            hint: qsTr("#micanal")
            iconName: "tag"
            error: form.nameError
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            textScale: root.textScale
        }
        ServiceFormField {
            id: logoField
            objectName: "channelRegistrationLogo"
            Layout.fillWidth: true
            label: qsTr("Logo del canal (opcional)")
            hint: qsTr("URL del logo")
            iconName: "image"
            inputMethodHints: Qt.ImhUrlCharactersOnly
            textScale: root.textScale
        }
        ServiceFormArea {
            id: descriptionField
            objectName: "channelRegistrationDescription"
            Layout.fillWidth: true
            label: qsTr("Descripción *")
            hint: qsTr("Describe tu canal")
            iconName: "description"
            maxLines: 3
            error: form.descriptionError
            textScale: root.textScale
        }
        ServiceFormField {
            id: emailField
            objectName: "channelRegistrationEmail"
            Layout.fillWidth: true
            label: qsTr("Email de contacto *")
            hint: qsTr("tu@email.com")
            iconName: "email"
            error: form.emailError
            inputMethodHints: Qt.ImhEmailCharactersOnly
            textScale: root.textScale
        }
        ServiceFormField {
            id: webField
            objectName: "channelRegistrationWeb"
            Layout.fillWidth: true
            label: qsTr("Web (opcional)")
            hint: qsTr("https://tuweb.com")
            iconName: "language"
            inputMethodHints: Qt.ImhUrlCharactersOnly
            textScale: root.textScale
        }
        ServiceFormArea {
            id: topicField
            objectName: "channelRegistrationTopic"
            Layout.fillWidth: true
            label: qsTr("Topic (opcional)")
            hint: qsTr("Tema del canal")
            iconName: "topic"
            maxLines: 2
            textScale: root.textScale
        }
        ServiceFormField {
            id: nickField
            objectName: "channelRegistrationNick"
            Layout.fillWidth: true
            label: qsTr("Nick de IRC *")
            iconName: "person"
            readOnly: true
            textScale: root.textScale
        }
        ServiceFormField {
            id: passwordField
            objectName: "channelRegistrationPassword"
            Layout.fillWidth: true
            label: qsTr("Contraseña del nick *")
            hint: qsTr("Contraseña de tu nick")
            iconName: "lock"
            masked: true
            error: form.passwordError
            textScale: root.textScale
        }
        ServiceFormField {
            id: antispamField
            objectName: "channelRegistrationAntispam"
            Layout.fillWidth: true
            label: qsTr("Pregunta antispam: ¿Cuánto es 3 + 4? *")
            hint: qsTr("7")
            iconName: "shield"
            error: form.antispamError
            inputMethodHints: Qt.ImhDigitsOnly
            textScale: root.textScale
            onAccepted: root.submit()
        }
    }
}
