import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// "Exportar conversación": one row per format. A row hands its format to
// the export; closing the dialog any other way lets the export go.
Dialog {
    id: root
    objectName: "exportFormatDialog"

    property ConversationExportState exporter
    property real textScale: 1

    // A row was chosen, so closing is not a dismissal.
    property bool _chosen: false

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 400, 400)
    modal: true
    padding: 8
    title: qsTr("Exportar conversación")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function choose(format) {
        root._chosen = true
        root.close()
        if (root.exporter)
            root.exporter.chooseFormat(format)
    }

    onAboutToShow: root._chosen = false
    onClosed: if (!root._chosen && root.exporter) root.exporter.cancel()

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
        bottomPadding: 8
    }

    ColumnLayout {
        width: parent.width
        spacing: 0
        Repeater {
            model: [
                { format: "txt", icon: "description", text: qsTr("Texto plano (.txt)"), subtitle: "" },
                { format: "html", icon: "code", text: qsTr("HTML (.html)"), subtitle: "" },
                { format: "encrypted", icon: "lock", text: qsTr("Encriptado (.enc)"),
                  subtitle: qsTr("ZIP encriptado con AES-256") },
            ]
            delegate: ItemDelegate {
                required property var modelData
                objectName: "exportFormat_" + modelData.format
                Layout.fillWidth: true
                padding: 12
                text: modelData.text
                Accessible.name: modelData.subtitle ? modelData.text + ". " + modelData.subtitle : modelData.text
                background: Rectangle {
                    radius: 8
                    color: parent.down ? Theme.focusColor : (parent.hovered || parent.visualFocus ? Theme.hoverColor : "transparent")
                }
                contentItem: RowLayout {
                    spacing: 16
                    Icon {
                        name: modelData.icon
                        size: 24 * root.textScale
                        color: Theme.primary
                    }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Label {
                            text: modelData.text
                            textFormat: Text.PlainText
                            font.pixelSize: 15 * root.textScale
                            color: Theme.textPrimary
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        Label {
                            visible: text !== ""
                            text: modelData.subtitle
                            textFormat: Text.PlainText
                            font.pixelSize: 12 * root.textScale
                            color: Theme.textSecondary
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                    }
                }
                onClicked: root.choose(modelData.format)
            }
        }
    }
}
