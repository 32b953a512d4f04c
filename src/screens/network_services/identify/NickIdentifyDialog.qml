pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Identificar Nick": the password form, the wait for the nick service, success
// and failure. The flow decides the state; this dialog shows it and hands the
// typed password over. The password lives only in the field, which is
// emptied whenever the dialog closes.
Dialog {
    id: root
    objectName: "nickIdentifyDialog"
    // Drawn by the header below; the title names it for a screen reader.
    title: qsTr("Identificar Nick")

    property NickIdentifyFlow flow
    property real textScale: 1

    readonly property int identifyState: flow ? flow.identifyState : NickIdentifyFlow.Idle
    readonly property color green: "#4CAF50"
    readonly property color red: "#F44336"
    // The form's message, shown once "Identificar" was pressed on it.
    property string formError: ""
    // The password is hidden until the eye button says otherwise.
    property bool masked: true

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openDialog() {
        passwordField.text = ""
        root.formError = ""
        root.masked = true
        root.open()
    }
    // "Identificar" and Enter: in the failed state, back to the form with
    // what was typed; on the form, validate and send.
    function submit() {
        if (!root.flow)
            return
        if (root.identifyState === NickIdentifyFlow.Failed) {
            root.flow.retry()
            passwordField.forceActiveFocus()
            return
        }
        if (root.identifyState !== NickIdentifyFlow.Idle)
            return
        root.formError = root.flow.passwordError(passwordField.text)
        if (root.formError === "")
            root.flow.submitNickIdentify(passwordField.text)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 500, 500)
    modal: true
    closePolicy: Popup.CloseOnEscape
    padding: 24
    topPadding: 12
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    onOpened: passwordField.forceActiveFocus()
    onClosed: {
        passwordField.text = ""
        if (root.flow)
            root.flow.dialogClosed()
    }

    Connections {
        target: root.flow
        function onDialogCloseRequested() { root.close() }
    }

    background: Rectangle {
        radius: 16
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
    }
    header: RowLayout {
        spacing: 8
        Icon {
            objectName: "nickIdentifyHeaderIcon"
            Layout.leftMargin: 24
            Layout.topMargin: 24
            name: root.identifyState === NickIdentifyFlow.Succeeded ? "verified_user" : "lock_open"
            size: 24
            color: root.identifyState === NickIdentifyFlow.Succeeded ? root.green : Theme.primaryText
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 24
            Layout.rightMargin: 24
            text: qsTr("Identificar Nick")
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.pixelSize: Math.round(20 * root.textScale)
            font.bold: true
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    component BodyText: Label {
        Layout.fillWidth: true
        textFormat: Text.PlainText
        color: Theme.textPrimary
        font.pixelSize: Math.round(14 * root.textScale)
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // A dialog action with an icon before its text.
    component IconTextButton: Button {
        id: button
        property string iconName
        property color textColor: Theme.primaryText
        property color filledColor: "transparent"
        implicitHeight: 40
        leftPadding: 16
        rightPadding: 16
        font.pixelSize: Math.round(14 * root.textScale)
        font.weight: Font.Medium
        Accessible.name: text
        contentItem: RowLayout {
            spacing: 6
            Icon {
                name: button.iconName
                size: Math.round(18 * root.textScale)
                color: button.textColor
            }
            Label {
                text: button.text
                font: button.font
                color: button.textColor
                textFormat: Text.PlainText
                elide: Text.ElideRight
            }
        }
        background: Rectangle {
            radius: 8
            color: button.filledColor.a > 0 ? (button.down ? Qt.darker(button.filledColor, 1.15) : button.filledColor)
                                            : (button.down ? Theme.focusColor : (button.hovered ? Theme.hoverColor : "transparent"))
            border.width: button.visualFocus ? 2 : 0
            border.color: Theme.primary
        }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12

        // --- the password form -------------------------------------------
        ColumnLayout {
            objectName: "nickIdentifyForm"
            visible: root.identifyState === NickIdentifyFlow.Idle
            Layout.fillWidth: true
            spacing: 4

            BodyText {
                objectName: "nickIdentifyPrompt"
                Layout.bottomMargin: 12
                text: qsTr("Ingresa tu contraseña para identificar el nick") + " \"" + (root.flow ? root.flow.nick : "") + "\":"
            }
            Label {
                text: qsTr("Contraseña *")
                textFormat: Text.PlainText
                color: root.formError !== "" ? root.red : Theme.primaryText
                font.pixelSize: Math.round(12 * root.textScale)
                font.weight: Font.Medium
            }
            TextField {
                id: passwordField
                objectName: "nickIdentifyPasswordField"
                Layout.fillWidth: true
                placeholderText: qsTr("Ingresa tu contraseña")
                placeholderTextColor: Theme.textSecondary
                font.pixelSize: Math.round(14 * root.textScale)
                color: Theme.textPrimary
                echoMode: root.masked ? TextInput.Password : TextInput.Normal
                passwordCharacter: "•"
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                leftPadding: 44
                rightPadding: 48
                Accessible.name: qsTr("Contraseña")
                // Qt hides a password field's name from a screen reader: the
                // description says what goes here, and why the last try failed.
                Accessible.description: root.formError !== "" ? qsTr("Contraseña: %1").arg(root.formError) : qsTr("Contraseña")
                onAccepted: root.submit()
                // The message answered the last "Identificar"; typing is a new try.
                onTextChanged: root.formError = ""
                background: Rectangle {
                    implicitHeight: 48
                    radius: 8
                    color: Theme.background
                    border.width: passwordField.activeFocus ? 2 : 1
                    border.color: root.formError !== "" ? root.red : Theme.primary
                }
                Icon {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "lock"
                    size: 20
                    color: Theme.textSecondary
                }
                IconButton {
                    objectName: "nickIdentifyEyeButton"
                    anchors.right: parent.right
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: root.masked ? "visibility" : "visibility_off"
                    text: root.masked ? qsTr("Mostrar contraseña") : qsTr("Ocultar contraseña")
                    focusPolicy: Qt.NoFocus
                    onClicked: root.masked = !root.masked
                }
            }
            Label {
                objectName: "nickIdentifyFormError"
                visible: root.formError !== ""
                Layout.fillWidth: true
                Layout.leftMargin: 12
                text: root.formError
                textFormat: Text.PlainText
                color: Theme.readable(root.red)
                font.pixelSize: Math.round(12 * root.textScale)
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }

        // --- waiting for the service ---------------------------------------
        RowLayout {
            objectName: "nickIdentifyWaiting"
            visible: root.identifyState === NickIdentifyFlow.Waiting
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            spacing: 16
            SmallSpinner {
                running: root.identifyState === NickIdentifyFlow.Waiting
                implicitWidth: 28
                implicitHeight: 28
                lineWidth: 3
                Accessible.role: Accessible.Animation
                Accessible.name: qsTr("Verificando")
            }
            BodyText {
                text: qsTr("Verificando identificación en nick...")
            }
        }

        // --- success -------------------------------------------------------
        ColumnLayout {
            objectName: "nickIdentifySuccess"
            visible: root.identifyState === NickIdentifyFlow.Succeeded
            Layout.fillWidth: true
            spacing: 8
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "check_circle"
                size: 56
                color: Theme.readable(root.green)
            }
            BodyText {
                horizontalAlignment: Text.AlignHCenter
                font.bold: true
                text: qsTr("¡Te has autenticado correctamente en nick!")
            }
            BodyText {
                horizontalAlignment: Text.AlignHCenter
                color: Theme.textSecondary
                text: qsTr("El nick") + " \"" + (root.flow ? root.flow.nick : "") + "\" " + qsTr("ya está identificado.")
            }
        }

        // --- failure -------------------------------------------------------
        ColumnLayout {
            objectName: "nickIdentifyFailure"
            visible: root.identifyState === NickIdentifyFlow.Failed
            Layout.fillWidth: true
            spacing: 8
            Icon {
                Layout.alignment: Qt.AlignHCenter
                name: "error"
                size: 56
                color: Theme.readable(root.red)
            }
            BodyText {
                objectName: "nickIdentifyErrorText"
                horizontalAlignment: Text.AlignHCenter
                text: root.flow ? root.flow.errorText : ""
                Accessible.role: Accessible.AlertMessage
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Label {
            visible: root.identifyState === NickIdentifyFlow.Waiting
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            text: qsTr("Esperando confirmación del servidor...")
            textFormat: Text.PlainText
            color: Theme.textSecondary
            font.pixelSize: Math.round(12 * root.textScale)
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        DialogTextButton {
            objectName: "nickIdentifyCancel"
            visible: root.identifyState === NickIdentifyFlow.Idle || root.identifyState === NickIdentifyFlow.Failed
            text: qsTr("Cancelar")
            textScale: root.textScale
            textColor: Theme.textSecondary
            Layout.bottomMargin: 20
            onClicked: root.close()
        }
        IconTextButton {
            objectName: "nickIdentifySubmit"
            visible: root.identifyState === NickIdentifyFlow.Idle || root.identifyState === NickIdentifyFlow.Failed
            text: qsTr("Identificar")
            iconName: "check"
            textColor: Theme.onPrimary
            filledColor: Theme.primary
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            onClicked: root.submit()
        }
        IconTextButton {
            objectName: "nickIdentifyContinue"
            visible: root.identifyState === NickIdentifyFlow.Succeeded
            text: qsTr("Continuar")
            iconName: "check"
            textColor: Theme.contrastOn(root.green)
            filledColor: root.green
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            onClicked: root.close()
        }
    }
}
