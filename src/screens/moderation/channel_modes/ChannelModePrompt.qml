import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The small prompt of the key or the limit: one field, focused at once.
// "Aceptar" and Enter hand its text to the dialog's state, which says
// whether the prompt closes; a reason it did not take the value shows under
// the field. Any other way out is a cancel.
Dialog {
    id: root

    property ChannelModesDialogState modesState
    // The key (masked) or the limit (digits).
    property bool forKey: true
    property string fieldLabel
    property real textScale: 1

    property bool _answered: false

    function show() {
        field.text = ""
        _answered = false
        open()
        field.forceActiveFocus()
    }
    function submit() {
        if (!root.modesState)
            return
        const closes = root.forKey ? root.modesState.answerKey(field.text)
                                   : root.modesState.answerLimit(field.text)
        if (closes) {
            root._answered = true
            root.close()
        }
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 360, 360)
    modal: true
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onOpened: field.forceActiveFocus()
    onClosed: {
        if (!root._answered && root.modesState)
            root.modesState.cancelPrompt()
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
            objectName: root.objectName + "Field"
            Layout.fillWidth: true
            obscureText: root.forKey
            font.pixelSize: 14 * root.textScale
            color: Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            inputMethodHints: root.forKey
                ? Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase | Qt.ImhSensitiveData | Qt.ImhHiddenText
                : Qt.ImhDigitsOnly
            background: Rectangle {
                radius: 8
                color: Theme.background
                border.width: field.activeFocus ? 2 : 1
                border.color: root.modesState && root.modesState.promptError !== ""
                              ? "#F44336"
                              : field.activeFocus ? Theme.primary
                                                  : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5)
            }
            Accessible.name: root.fieldLabel
            onAccepted: root.submit()
            onTextChanged: if (root.modesState) root.modesState.promptEdited()
        }
        Label {
            objectName: root.objectName + "Error"
            Layout.fillWidth: true
            visible: text !== ""
            text: root.modesState ? root.modesState.promptError : ""
            textFormat: Text.PlainText
            font.pixelSize: 12 * root.textScale
            color: Theme.readable("#F44336")
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: root.objectName + "Cancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            textScale: root.textScale
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: root.objectName + "Accept"
            text: qsTr("Aceptar")
            textScale: root.textScale
            onClicked: root.submit()
        }
    }
}
