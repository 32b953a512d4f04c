import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Clave de #canal": the key kept for the channel, to share; "Copiar" when
// one is kept. Nothing is sent to the server.
Dialog {
    id: root
    objectName: "channelKeyDialog"

    property TopicBarState bar

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 420, 420)
    modal: true
    padding: 20
    title: bar ? bar.keyDialogTitle : ""
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Label {
        text: root.title
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: 18
        color: Theme.textPrimary
        elide: Text.ElideRight
        padding: 20
        bottomPadding: 0
    }

    ColumnLayout {
        width: parent.width
        spacing: 12
        Label {
            text: qsTr("Esta sala tiene contraseña. Compártela con las personas que quieras que puedan entrar.")
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: Theme.textSecondary
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: keyText.implicitHeight + 24
            radius: 8
            color: Theme.background
            TextEdit {
                id: keyText
                objectName: "channelKeyText"
                anchors.fill: parent
                anchors.margins: 12
                text: root.bar ? root.bar.keyDialogShownKey : ""
                textFormat: TextEdit.PlainText
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                horizontalAlignment: TextEdit.AlignHCenter
                font.family: "monospace"
                font.pixelSize: 16
                font.bold: true
                color: Theme.textPrimary
                selectionColor: Theme.primary
                selectedTextColor: Theme.onPrimary
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        Button {
            objectName: "channelKeyCopyButton"
            visible: root.bar !== null && root.bar.keyDialogKey !== ""
            flat: true
            text: qsTr("Copiar")
            contentItem: Item {
                implicitWidth: copyRow.implicitWidth
                implicitHeight: copyRow.implicitHeight
                Row {
                    id: copyRow
                    anchors.centerIn: parent
                    spacing: 6
                    Icon { name: "content_copy"; size: 18; color: Theme.primaryText; anchors.verticalCenter: parent.verticalCenter }
                    Label { text: qsTr("Copiar"); color: Theme.primaryText; anchors.verticalCenter: parent.verticalCenter }
                }
            }
            onClicked: {
                root.close()
                root.bar.copyKey()
            }
        }
        Button {
            objectName: "channelKeyCloseButton"
            flat: true
            text: qsTr("Cerrar")
            contentItem: Label { text: qsTr("Cerrar"); color: Theme.textSecondary; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
            onClicked: root.close()
        }
    }
}
