pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Autenticarse como IRCop": an operator name (the own nick to start with)
// and a hidden password, sent in one OPER line. openDialog() reads the own
// nick and the operator flag once; the staff gate was passed before it is
// called. The password is cleared whenever the dialog closes.
Dialog {
    id: root
    objectName: "operDialog"
    // Drawn by the header below; the title names it for a screen reader.
    title: qsTr("Autenticarse como IRCop")

    property real textScale: 1
    readonly property OperDialogState dialogState: operState
    readonly property color orange: "#FF9800"
    readonly property color green: "#4CAF50"

    signal snackBarRequested(string text, int durationMs, string icon, string color)

    // `name`: the operator name to start with (none: the own nick).
    function openDialog(name) {
        operState.refresh()
        nameField.text = name ? name : operState.initialName
        passwordField.text = ""
        root.open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 420, 420)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 12
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    onOpened: passwordField.forceActiveFocus()
    onClosed: passwordField.text = ""

    OperDialogState {
        id: operState
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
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
            Layout.leftMargin: 24
            Layout.topMargin: 24
            name: "admin_panel_settings"
            size: 24
            color: Theme.readable(root.orange)
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 24
            Layout.rightMargin: 24
            text: qsTr("Autenticarse como IRCop")
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.pixelSize: Math.round(20 * root.textScale)
            font.bold: true
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    component FieldLabel: Label {
        textFormat: Text.PlainText
        color: Theme.primaryText
        font.pixelSize: Math.round(12 * root.textScale)
        font.weight: Font.Medium
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        Rectangle {
            objectName: "operAlreadyBanner"
            visible: operState.alreadyOperator
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            implicitHeight: already.implicitHeight + 24
            radius: 8
            color: Qt.rgba(root.green.r, root.green.g, root.green.b, 0.2)
            border.width: 1
            border.color: root.green
            RowLayout {
                id: already
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8
                Icon {
                    name: "check_circle"
                    size: 20
                    color: root.green
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Ya estás autenticado como operador IRC")
                    textFormat: Text.PlainText
                    color: Theme.isDark ? root.green : Qt.darker(root.green, 1.5)
                    font.pixelSize: Math.round(14 * root.textScale)
                    font.bold: true
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: text
                }
            }
        }

        FieldLabel {
            text: qsTr("Nick de operador")
            Layout.bottomMargin: 4
        }
        TextField {
            id: nameField
            objectName: "operNameField"
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            placeholderText: qsTr("Tu nick de operador")
            placeholderTextColor: Theme.textSecondary
            font.pixelSize: Math.round(14 * root.textScale)
            color: Theme.textPrimary
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            Accessible.name: qsTr("Nick de operador")
            onAccepted: passwordField.forceActiveFocus()
            background: Rectangle {
                radius: 8
                color: Theme.background
                border.width: nameField.activeFocus ? 2 : 1
                border.color: Theme.primary
            }
        }

        FieldLabel {
            text: qsTr("Contraseña de operador")
            Layout.bottomMargin: 4
        }
        TextField {
            id: passwordField
            objectName: "operPasswordField"
            Layout.fillWidth: true
            Layout.bottomMargin: 12
            placeholderText: qsTr("Contraseña de operador")
            placeholderTextColor: Theme.textSecondary
            font.pixelSize: Math.round(14 * root.textScale)
            color: Theme.textPrimary
            echoMode: TextInput.Password
            passwordCharacter: "•"
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            Accessible.name: qsTr("Contraseña de operador")
            // Qt hides a password field's name from a screen reader: the
            // description says what goes here.
            Accessible.description: qsTr("Contraseña de operador")
            Accessible.passwordEdit: true
            onAccepted: authenticate.clicked()
            background: Rectangle {
                radius: 8
                color: Theme.background
                border.width: passwordField.activeFocus ? 2 : 1
                border.color: Theme.primary
            }
        }

        Label {
            Layout.fillWidth: true
            text: qsTr("Nota: La contraseña se enviará al servidor para autenticarte como operador IRC.")
            textFormat: Text.PlainText
            color: Theme.textSecondary
            font.pixelSize: Math.round(12 * root.textScale)
            font.italic: true
            wrapMode: Text.Wrap
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: "operDialogCancel"
            text: qsTr("Cancelar")
            textScale: root.textScale
            textColor: Theme.textSecondary
            Layout.bottomMargin: 20
            onClicked: root.close()
        }
        DialogTextButton {
            id: authenticate
            objectName: "operDialogAuthenticate"
            text: qsTr("Autenticarse")
            textScale: root.textScale
            textColor: root.orange
            font.bold: true
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            // Nothing sent: the dialog stays with what was typed.
            onClicked: {
                if (operState.authenticate(nameField.text, passwordField.text))
                    root.close()
            }
        }
    }
}
