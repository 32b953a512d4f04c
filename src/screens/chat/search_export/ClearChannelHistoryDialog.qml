import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Borrar historial del canal": confirms before the channel's stored
// messages are deleted.
Dialog {
    id: root
    objectName: "clearChannelHistoryDialog"

    property TopicBarState bar

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 440, 440)
    modal: true
    padding: 20
    title: qsTr("Borrar historial del canal")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: RowLayout {
        spacing: 8
        Item { implicitWidth: 12 }
        Icon { name: "warning"; size: 24; color: Theme.readable("#FF9800"); Layout.topMargin: 20 }
        Label {
            text: root.title
            textFormat: Text.PlainText
            font.bold: true
            font.pixelSize: 18
            color: Theme.textPrimary
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.rightMargin: 20
        }
    }

    Label {
        objectName: "clearChannelHistoryText"
        width: parent.width
        text: root.bar ? root.bar.clearDialogText : ""
        textFormat: Text.PlainText
        font.pixelSize: 14
        color: Theme.textSecondary
        wrapMode: Text.Wrap
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        Button {
            objectName: "clearChannelHistoryCancel"
            flat: true
            text: qsTr("Cancelar")
            contentItem: Label { text: qsTr("Cancelar"); color: Theme.textSecondary; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
            onClicked: root.close()
        }
        Button {
            objectName: "clearChannelHistoryConfirm"
            flat: true
            text: qsTr("Borrar")
            contentItem: Label { text: qsTr("Borrar"); color: Theme.readable("#F44336"); font.bold: true; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
            onClicked: {
                root.close()
                root.bar.confirmClearChannelHistory()
            }
        }
    }
}
