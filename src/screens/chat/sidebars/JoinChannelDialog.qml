import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Unirse a canal": a channel name (focused at once) and an optional
// password. "Unirse" with a blank name keeps the dialog open.
Dialog {
    id: root
    objectName: "joinChannelDialog"

    property ChatScreenActions actions
    property real textScale: 1

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 400, 400)
    modal: true
    padding: 20
    title: qsTr("Unirse a canal")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    // Both fields start empty every time.
    function show() {
        nameField.text = ""
        passwordField.text = ""
        open()
        nameField.forceActiveFocus()
    }
    function join() {
        if (root.actions && root.actions.joinFromDialog(nameField.text, passwordField.text))
            root.close()
    }

    onOpened: nameField.forceActiveFocus()

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Label {
        text: root.title
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: 18 * root.textScale
        color: Theme.textPrimary
        padding: 20
        bottomPadding: 0
    }

    ColumnLayout {
        width: parent.width
        spacing: 12
        Label {
            text: qsTr("Nombre del canal")
            font.pixelSize: 12 * root.textScale
            color: Theme.textSecondary
        }
        WebTextInput {
            id: nameField
            objectName: "joinChannelNameField"
            Layout.fillWidth: true
            placeholderText: qsTr("#canal")
            font.pixelSize: 14 * root.textScale
            color: Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            background: Rectangle {
                radius: 8
                color: Theme.background
                border.width: parent.activeFocus ? 2 : 1
                border.color: parent.activeFocus ? Theme.primary : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5)
            }
            Accessible.name: qsTr("Nombre del canal")
            onAccepted: root.join()
        }
        Label {
            text: qsTr("Contraseña (si el canal la requiere)")
            font.pixelSize: 12 * root.textScale
            color: Theme.textSecondary
        }
        WebTextInput {
            id: passwordField
            objectName: "joinChannelPasswordField"
            Layout.fillWidth: true
            placeholderText: qsTr("Opcional")
            obscureText: true
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            font.pixelSize: 14 * root.textScale
            color: Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            background: Rectangle {
                radius: 8
                color: Theme.background
                border.width: parent.activeFocus ? 2 : 1
                border.color: parent.activeFocus ? Theme.primary : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5)
            }
            Accessible.name: qsTr("Contraseña (si el canal la requiere)")
            onAccepted: root.join()
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        Button {
            objectName: "joinChannelCancelButton"
            flat: true
            text: qsTr("Cancelar")
            contentItem: Label { text: qsTr("Cancelar"); color: Theme.textSecondary; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
            onClicked: root.close()
        }
        AccentButton {
            objectName: "joinChannelJoinButton"
            implicitHeight: 40
            text: qsTr("Unirse")
            onClicked: root.join()
        }
    }
}
