import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Banear usuario o máscara": one field, focused at once, for a nick or a
// mask. "Banear" and Enter hand its text to the ban list's state, which
// closes this dialog only when the ban went out.
Dialog {
    id: root
    objectName: "addBanDialog"

    property BanListState listState
    property real textScale: 1

    readonly property string fieldLabel: qsTr("Nick o máscara (p. ej. nick!*@host)")

    function show() {
        field.text = ""
        open()
        field.forceActiveFocus()
    }
    function submit() {
        if (root.listState)
            root.listState.submitBan(field.text)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 400, 400)
    modal: true
    padding: 20
    title: qsTr("Banear usuario o máscara")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onOpened: field.forceActiveFocus()

    Connections {
        target: root.listState
        function onAddBanDialogCloseRequested() { root.close() }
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
        spacing: 8
        Label {
            Layout.fillWidth: true
            text: root.fieldLabel
            textFormat: Text.PlainText
            font.pixelSize: 12 * root.textScale
            color: Theme.textSecondary
            wrapMode: Text.Wrap
        }
        WebTextInput {
            id: field
            objectName: "addBanField"
            Layout.fillWidth: true
            placeholderText: root.fieldLabel
            font.pixelSize: 14 * root.textScale
            font.family: "monospace"
            color: Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            background: Rectangle {
                radius: 8
                color: Theme.background
                border.width: field.activeFocus ? 2 : 1
                border.color: field.activeFocus ? Theme.primary : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5)
            }
            Accessible.name: root.fieldLabel
            onAccepted: root.submit()
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "addBanCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            textScale: root.textScale
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "addBanSubmit"
            text: qsTr("Banear")
            filledColor: "#F44336"
            textScale: root.textScale
            onClicked: root.submit()
        }
    }
}
