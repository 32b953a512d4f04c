import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Modos del Canal": one free-text field whose words go out as one MODE
// line for the channel. "Aplicar" with blanks only does nothing; a line
// that could not be written leaves the dialog open with the text and says
// why in red. A tap outside, Escape and "Cancelar" close it unsent.
Dialog {
    id: root
    objectName: "channelModeDialog"

    property real textScale: 1
    required property ChannelSettingsMenuState menuState

    function apply() { root.menuState.applyModes(field.text) }

    title: qsTr("Modos del Canal")
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 420, 420)
    modal: true
    padding: 24
    topPadding: 12
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Label {
        text: root.title
        textFormat: Text.PlainText
        color: Theme.textPrimary
        font.pixelSize: 20 * root.textScale
        font.bold: true
        padding: 24
        bottomPadding: 0
        elide: Text.ElideRight
        Accessible.role: Accessible.Heading
    }

    Connections {
        target: root.menuState
        function onModeDialogCloseRequested() { root.close() }
    }

    // A plain child, not the contentItem: the field's id would make that
    // deferred assignment immediate.
    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Label {
            objectName: "channelModeChannel"
            text: qsTr("Canal: ") + root.menuState.modeChannel
            textFormat: Text.PlainText
            color: Theme.textSecondary
            font.pixelSize: 12 * root.textScale
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Item { implicitHeight: 16 }
        Label {
            text: qsTr("Modos (ej: +n, +t, +s, -i)")
            textFormat: Text.PlainText
            color: field.activeFocus ? Theme.primaryText : Theme.textSecondary
            font.pixelSize: 12 * root.textScale
            Layout.bottomMargin: 4
        }
        WebTextInput {
            id: field
            objectName: "channelModeField"
            Layout.fillWidth: true
            placeholderText: qsTr("+n +t")
            font.pixelSize: 14 * root.textScale
            color: Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            background: Rectangle {
                radius: 8
                color: Theme.background
                border.width: field.activeFocus ? 2 : 1
                border.color: Theme.primary
            }
            Accessible.name: qsTr("Modos (ej: +n, +t, +s, -i)")
            onAccepted: root.apply()
        }
        Item { implicitHeight: 8 }
        Label {
            objectName: "channelModeExamples"
            text: qsTr("Ejemplos:") + "\n" + qsTr("+n (no mensajes externos)") + "\n"
                  + qsTr("+t (topic solo para ops)") + "\n" + qsTr("+s (canal secreto)") + "\n"
                  + qsTr("+i (invite only)")
            textFormat: Text.PlainText
            color: Theme.textSecondary
            font.pixelSize: 11 * root.textScale
            font.italic: true
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Label {
            objectName: "channelModeError"
            visible: text !== ""
            text: root.menuState.modeError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.errorText
            font.pixelSize: 13 * root.textScale
            Layout.fillWidth: true
            Layout.topMargin: 12
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: "channelModeCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            textScale: root.textScale
            Layout.bottomMargin: 20
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "channelModeApply"
            text: qsTr("Aplicar")
            textColor: Theme.primaryText
            font.bold: true
            textScale: root.textScale
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            onClicked: root.apply()
        }
    }

    // Each opening starts with an empty field.
    onAboutToShow: field.text = ""
    onOpened: field.forceActiveFocus()
}
