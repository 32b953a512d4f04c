import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Mensaje de voz": the recorder button under its instructions.
Dialog {
    id: root
    objectName: "voiceMessageDialog"

    property ChatComposer composer

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 400, 400)
    modal: true
    padding: 20
    title: qsTr("Mensaje de voz")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Label {
        text: root.title
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: 18
        color: Theme.textPrimary
        topPadding: 20
        leftPadding: 20
        rightPadding: 20
    }

    ColumnLayout {
        width: parent.width
        spacing: 16
        Label {
            text: qsTr("Pulsa para grabar y suéltalo al terminar.")
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: Theme.textSecondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        ComposerToolButton {
            objectName: "voiceMessageRecorder"
            text: root.composer ? root.composer.voiceRecorderTooltip : ""
            iconName: "mic"
            Layout.alignment: Qt.AlignHCenter
            onClicked: root.composer.voiceRecorderPressed()
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "voiceMessageCancel"
            text: qsTr("Cancelar")
            onClicked: root.close()
        }
    }
}
