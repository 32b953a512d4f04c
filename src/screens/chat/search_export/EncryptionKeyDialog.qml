import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Clave de encriptación": the passphrase for the encrypted file, obscured
// and focused. "Exportar" and Enter both trim it; a key shorter than 8
// characters is refused with a snack bar and the dialog stays open.
// Closing it any other way lets the export go.
Dialog {
    id: root
    objectName: "encryptionKeyDialog"

    property ConversationExportState exporter
    property real textScale: 1

    // The key was taken, so closing is not a dismissal.
    property bool _accepted: false

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 420, 420)
    modal: true
    padding: 20
    title: qsTr("Clave de encriptación")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function confirm() {
        if (root.exporter && root.exporter.confirmKey(keyField.text)) {
            root._accepted = true
            root.close()
        }
    }

    onAboutToShow: {
        root._accepted = false
        keyField.text = ""
    }
    onOpened: keyField.forceActiveFocus()
    onClosed: {
        keyField.text = ""
        if (!root._accepted && root.exporter)
            root.exporter.cancel()
    }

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

    ColumnLayout {
        width: parent.width
        spacing: 12
        Label {
            text: qsTr("Ingresa una clave para encriptar los logs.")
            textFormat: Text.PlainText
            font.pixelSize: 14 * root.textScale
            color: Theme.textPrimary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            text: qsTr("Guarda esta clave de forma segura, ya que será necesaria para desencriptar.")
            textFormat: Text.PlainText
            font.pixelSize: 12 * root.textScale
            color: Theme.textSecondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            text: qsTr("Clave de encriptación")
            font.pixelSize: 12 * root.textScale
            color: Theme.textSecondary
            Layout.topMargin: 4
        }
        WebTextInput {
            id: keyField
            objectName: "encryptionKeyField"
            Layout.fillWidth: true
            placeholderText: qsTr("Mínimo 8 caracteres")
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
            Accessible.name: qsTr("Clave de encriptación")
            onAccepted: root.confirm()
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        Button {
            objectName: "encryptionKeyCancelButton"
            flat: true
            text: qsTr("Cancelar")
            contentItem: Label { text: qsTr("Cancelar"); color: Theme.textSecondary; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
            onClicked: root.close()
        }
        AccentButton {
            objectName: "encryptionKeyExportButton"
            implicitHeight: 40
            text: qsTr("Exportar")
            onClicked: root.confirm()
        }
    }
}
