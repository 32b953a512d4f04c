import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Usar como avatar": the picked GIF, its file name and what using it
// means; "Usar este GIF" accepts, "Cancelar" drops it.
Dialog {
    id: root
    objectName: "avatarGifConfirmDialog"

    property string dataUri
    property string fileName

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 400, 400)
    modal: true
    padding: 20
    title: qsTr("Usar como avatar")
    closePolicy: Popup.CloseOnEscape

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: RowLayout {
        spacing: 10
        Item { implicitWidth: 10 }
        Icon {
            name: "image"
            size: 24
            color: Theme.primaryText
            Layout.topMargin: 20
            Layout.alignment: Qt.AlignTop
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 18
            Layout.rightMargin: 20
            spacing: 2
            Label {
                text: root.title
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 18
                color: Theme.textPrimary
            }
            Label {
                objectName: "avatarGifFileName"
                Layout.fillWidth: true
                text: root.fileName
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: Theme.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 12
        SettingsAvatarPreview {
            objectName: "avatarGifConfirmPreview"
            Layout.alignment: Qt.AlignHCenter
            edge: 120
            radius: 12
            value: root.dataUri
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Este GIF se mostrará como tu avatar animado. Los demás usuarios lo verán en los canales.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.textPrimary
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: "avatarGifCancel"
            text: qsTr("Cancelar")
            Layout.bottomMargin: 16
            onClicked: root.reject()
        }
        Button {
            id: useButton
            objectName: "avatarGifUse"
            text: qsTr("Usar este GIF")
            Accessible.name: text
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            onClicked: root.accept()
            contentItem: RowLayout {
                spacing: 6
                Icon { name: "check"; size: 18; color: Theme.contrastOn(Theme.primary) }
                Label {
                    text: qsTr("Usar este GIF")
                    textFormat: Text.PlainText
                    font.bold: true
                    color: Theme.contrastOn(Theme.primary)
                }
            }
            background: Rectangle {
                implicitHeight: 40
                radius: 8
                color: useButton.down ? Qt.darker(Theme.primary, 1.15) : Theme.primary
                border.width: useButton.visualFocus ? 2 : 0
                border.color: Theme.focusColor
            }
        }
    }
}
