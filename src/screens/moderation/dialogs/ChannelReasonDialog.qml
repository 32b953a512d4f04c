import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The kick, ban and topic dialogs of a channel: one line saying what is
// about to happen and one field (a reason on one line, or the topic on
// several). Every text and decision is the state's; a confirmation that
// sent nothing stays shown in red with the field as it was.
Dialog {
    id: root
    objectName: "channelReasonDialog"

    property real textScale: 1
    readonly property ChannelDialogsState dialogState: dialogs

    // Same arguments as the moderation layer's snack bar.
    signal snackBarRequested(string text, int durationMs, string icon, string color)

    function openKick(channel, nick) { return dialogs.openKick(channel, nick) }
    function openBan(channel, nick) { return dialogs.openBan(channel, nick) }
    function openTopic(channel) { return dialogs.openTopic(channel) }

    title: dialogs.title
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
        objectName: "channelReasonTitle"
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

    ChannelDialogsState {
        id: dialogs
        onOpenRequested: {
            oneLine.text = dialogs.multiLine ? "" : dialogs.text
            several.text = dialogs.multiLine ? dialogs.text : ""
            root.open()
        }
        onCloseRequested: root.close()
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }

    contentItem: ColumnLayout {
        spacing: 0
        Label {
            objectName: "channelReasonLine"
            text: dialogs.line
            textFormat: Text.PlainText
            color: Theme.textSecondary
            font.pixelSize: (dialogs.multiLine ? 12 : 14) * root.textScale
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Item { implicitHeight: 16 }
        Label {
            text: dialogs.fieldLabel
            textFormat: Text.PlainText
            color: (oneLine.activeFocus || several.activeFocus) ? Theme.primaryText : Theme.textSecondary
            font.pixelSize: 12 * root.textScale
            Layout.bottomMargin: 4
        }
        WebTextInput {
            id: oneLine
            objectName: "channelReasonField"
            visible: !dialogs.multiLine
            Layout.fillWidth: true
            placeholderText: dialogs.fieldHint
            font.pixelSize: 14 * root.textScale
            color: Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            background: Rectangle {
                radius: 8
                color: Theme.background
                border.width: oneLine.activeFocus ? 2 : 1
                border.color: Theme.primary
            }
            Accessible.name: dialogs.fieldLabel
            onTextChanged: if (!dialogs.multiLine) dialogs.text = text
            onAccepted: dialogs.confirm()
        }
        ScrollView {
            id: topicScroll
            visible: dialogs.multiLine
            Layout.fillWidth: true
            // Up to three lines show; more scroll.
            Layout.preferredHeight: Math.min(several.implicitHeight,
                                             3 * several.font.pixelSize * 1.4 + several.topPadding + several.bottomPadding)
            TextArea {
                id: several
                objectName: "channelTopicField"
                placeholderText: dialogs.fieldHint
                wrapMode: TextEdit.Wrap
                font.pixelSize: 14 * root.textScale
                color: Theme.textPrimary
                placeholderTextColor: Theme.textSecondary
                selectByMouse: true
                background: Rectangle {
                    radius: 8
                    color: Theme.background
                    border.width: several.activeFocus ? 2 : 1
                    border.color: Theme.primary
                }
                Accessible.name: dialogs.fieldLabel
                onTextChanged: if (dialogs.multiLine) dialogs.text = text
            }
        }
        Label {
            objectName: "channelReasonError"
            visible: text !== ""
            text: dialogs.error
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
            objectName: "channelReasonCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            textScale: root.textScale
            Layout.bottomMargin: 20
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "channelReasonConfirm"
            text: dialogs.confirmText
            textColor: dialogs.destructive ? "#F44336" : Theme.primaryText
            font.bold: true
            textScale: root.textScale
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            onClicked: dialogs.confirm()
        }
    }

    onOpened: (dialogs.multiLine ? several : oneLine).forceActiveFocus()
    // Escape, a tap outside and "Cancelar" end the state's dialog too.
    onClosed: dialogs.close()
}
