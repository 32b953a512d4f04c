import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Unirse a Canal" of the channel browser: one field, focused at once, for
// a channel name. Only "Unirse" joins (Enter does not); blanks alone do
// nothing and leave the dialog open. Once joined, the browser closes this
// dialog and itself.
Dialog {
    id: root
    objectName: "channelManualJoinDialog"

    property ChannelListDialogState listState
    property real textScale: 1

    function show() {
        field.text = ""
        if (root.listState)
            root.listState.clearManualJoinError()
        open()
        field.forceActiveFocus()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 380, 380)
    modal: true
    padding: 20
    title: qsTr("Unirse a Canal")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onOpened: field.forceActiveFocus()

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
        spacing: 6
        WebTextInput {
            id: field
            objectName: "channelManualJoinField"
            Layout.fillWidth: true
            placeholderText: qsTr("#canal")
            font.pixelSize: 14 * root.textScale
            color: Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            leftPadding: 36
            inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            Accessible.name: qsTr("Nombre del canal")
            background: Rectangle {
                radius: 8
                color: Theme.background
                border.width: field.activeFocus ? 2 : 1
                border.color: field.activeFocus ? Theme.primary : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5)
            }
            Icon {
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                name: "tag"
                size: 20 * root.textScale
                color: Theme.textSecondary
            }
        }
        Label {
            objectName: "channelManualJoinError"
            Layout.fillWidth: true
            visible: text !== ""
            text: root.listState ? root.listState.manualJoinError : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 12 * root.textScale
            color: Theme.errorText
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "channelManualJoinCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            textScale: root.textScale
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "channelManualJoinSubmit"
            text: qsTr("Unirse")
            textColor: Theme.onPrimary
            filledColor: Theme.primary
            textScale: root.textScale
            onClicked: if (root.listState) root.listState.joinManually(field.text)
        }
    }
}
