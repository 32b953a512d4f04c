import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Comparte Orbelnet": the network's web-chat address as a QR code to scan
// with a phone, and as text to copy. Writes nothing.
Dialog {
    id: root
    objectName: "shareAppDialog"

    readonly property string address: share.address

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 360, 360)
    modal: true
    padding: 20
    title: qsTr("Comparte Orbelnet")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    ShareAppState { id: share }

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

    ColumnLayout {
        width: parent.width
        spacing: 14

        Label {
            Layout.fillWidth: true
            text: qsTr("Escanea el código con tu móvil para abrir Orbelnet.")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.textSecondary
        }

        Rectangle {
            objectName: "shareQrBox"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: qr.width + 24
            implicitHeight: qr.height + 24
            radius: 12
            color: "white"
            border.width: 1
            border.color: Theme.textSecondary

            QrCodeView {
                id: qr
                objectName: "shareQrCode"
                anchors.centerIn: parent
                width: 220
                height: 220
                margin: 10
                color: "#3B82F6"
                text: root.address
                Accessible.role: Accessible.Graphic
                Accessible.name: "qr code"
            }
        }

        TextEdit {
            id: addressText
            objectName: "shareAddress"
            Layout.fillWidth: true
            text: root.address
            textFormat: TextEdit.PlainText
            readOnly: true
            selectByMouse: true
            persistentSelection: true
            wrapMode: TextEdit.WrapAnywhere
            horizontalAlignment: TextEdit.AlignHCenter
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: "#3B82F6"
            selectionColor: Theme.primary
            selectedTextColor: Theme.contrastOn(Theme.primary)
            Accessible.role: Accessible.StaticText
            Accessible.name: text

            // The copy menu of selectable text.
            TapHandler {
                acceptedButtons: Qt.RightButton
                onTapped: copyMenu.popup()
            }
            Menu {
                id: copyMenu
                MenuItem {
                    objectName: "shareCopyAddress"
                    text: qsTr("Copiar")
                    onTriggered: {
                        if (addressText.selectedText.length === 0)
                            addressText.selectAll()
                        addressText.copy()
                    }
                }
            }
        }
    }

    footer: RowLayout {
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: "shareClose"
            text: qsTr("Cerrar")
            Layout.rightMargin: 16
            Layout.bottomMargin: 16
            onClicked: root.close()
        }
    }
}
