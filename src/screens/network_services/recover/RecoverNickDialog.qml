import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Recover nick": the nick service's recover command for a nick held by
// someone else. The state checks the fields and sends; the dialog closes
// only when the line went out.
Dialog {
    id: root
    objectName: "recoverNickDialog"

    property real textScale: 1

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    readonly property string nickLabel: qsTr("Nick a recuperar")
    readonly property string passwordLabel: qsTr("Contraseña")

    function openDialog() {
        recoverState.open()
        nickField.text = recoverState.initialNick
        passwordField.text = ""
        open()
    }
    function submit() { recoverState.submit(nickField.text, passwordField.text) }

    RecoverNickState {
        id: recoverState
        onCloseRequested: root.close()
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 400, 400)
    modal: true
    padding: 20
    title: qsTr("Recover nick")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onOpened: nickField.forceActiveFocus()
    onClosed: passwordField.text = ""

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Label {
        text: root.title
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: 18 * root.textScale
        color: Theme.textPrimary
        elide: Text.ElideRight
        padding: 20
        bottomPadding: 0
    }

    component FieldBackground: Rectangle {
        required property Item field
        required property bool hasError
        radius: 8
        color: Theme.background
        border.width: field.activeFocus || hasError ? 2 : 1
        border.color: hasError ? Theme.error
                               : (field.activeFocus ? Theme.primary
                                                    : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5))
    }
    component ErrorText: Label {
        property real textScale: 1
        Layout.fillWidth: true
        visible: text.length > 0
        textFormat: Text.PlainText
        font.pixelSize: 12 * textScale
        color: Theme.errorText
        wrapMode: Text.Wrap
    }

    ColumnLayout {
        width: parent.width
        spacing: 8
        Label {
            Layout.fillWidth: true
            text: root.nickLabel
            textFormat: Text.PlainText
            font.pixelSize: 12 * root.textScale
            color: Theme.textSecondary
        }
        WebTextInput {
            id: nickField
            objectName: "recoverNickField"
            Layout.fillWidth: true
            placeholderText: root.nickLabel
            font.pixelSize: 14 * root.textScale
            color: Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            background: FieldBackground { field: nickField; hasError: recoverState.nickError.length > 0 }
            Accessible.name: root.nickLabel
            onAccepted: passwordField.forceActiveFocus()
        }
        ErrorText {
            textScale: root.textScale
            objectName: "recoverNickError"
            text: recoverState.nickError
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: root.passwordLabel
            textFormat: Text.PlainText
            font.pixelSize: 12 * root.textScale
            color: Theme.textSecondary
        }
        WebTextInput {
            id: passwordField
            objectName: "recoverPasswordField"
            Layout.fillWidth: true
            obscureText: true
            placeholderText: root.passwordLabel
            font.pixelSize: 14 * root.textScale
            color: Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            background: FieldBackground { field: passwordField; hasError: recoverState.passwordError.length > 0 }
            Accessible.name: root.passwordLabel
            Accessible.passwordEdit: true
            onAccepted: root.submit()
        }
        ErrorText {
            textScale: root.textScale
            objectName: "recoverPasswordError"
            text: recoverState.passwordError
        }
        ErrorText {
            textScale: root.textScale
            objectName: "recoverSendError"
            Layout.topMargin: 4
            text: recoverState.sendError
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "recoverCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            textScale: root.textScale
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "recoverSubmit"
            text: qsTr("Enviar")
            textColor: Theme.accentText
            textScale: root.textScale
            onClicked: root.submit()
        }
    }
}
