import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// "Quitar Avatar": asks before the own custom avatar is removed. Accepted
// only by "Quitar"; any other way out is a no.
Dialog {
    id: root
    objectName: "removeAvatarDialog"

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 400, 400)
    modal: true
    padding: 20
    title: qsTr("Quitar Avatar")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Label {
        leftPadding: 20
        rightPadding: 20
        topPadding: 20
        text: root.title
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: 18
        color: Theme.textPrimary
    }

    Label {
        width: parent.width
        text: qsTr("Se eliminará tu avatar personalizado y volverá el avatar por defecto (iniciales con tu color). ¿Quieres continuar?")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.textPrimary
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: "removeAvatarCancel"
            text: qsTr("Cancelar")
            Layout.bottomMargin: 16
            onClicked: root.reject()
        }
        DialogTextButton {
            objectName: "removeAvatarConfirm"
            text: qsTr("Quitar")
            filledColor: "#D32F2F"
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            onClicked: root.accept()
        }
    }
}
