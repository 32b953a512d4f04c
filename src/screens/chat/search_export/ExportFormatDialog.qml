import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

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

    // One format: an icon, the name and, for some, a line under it.
    component FormatRow: ItemDelegate {
        id: row
        property string format
        property string iconName
        property string subtitle
        property real textScale: 1
        objectName: "exportFormat_" + format
        Layout.fillWidth: true
        padding: 12
        Accessible.name: subtitle ? text + ". " + subtitle : text
        background: Rectangle {
            radius: 8
            color: row.down ? Theme.focusColor : (row.hovered || row.visualFocus ? Theme.hoverColor : "transparent")
        }
        contentItem: RowLayout {
            spacing: 16
            Icon {
                name: row.iconName
                size: 24 * row.textScale
                color: Theme.primaryText
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Label {
                    text: row.text
                    textFormat: Text.PlainText
                    font.pixelSize: 15 * row.textScale
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                Label {
                    visible: text !== ""
                    text: row.subtitle
                    textFormat: Text.PlainText
                    font.pixelSize: 12 * row.textScale
                    color: Theme.textSecondary
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 0
        FormatRow {
            format: "txt"
            textScale: root.textScale
            onClicked: root.choose(format)
            iconName: "description"
            text: qsTr("Texto plano (.txt)")
        }
        FormatRow {
            format: "html"
            textScale: root.textScale
            onClicked: root.choose(format)
            iconName: "code"
            text: qsTr("HTML (.html)")
        }
        FormatRow {
            format: "encrypted"
            textScale: root.textScale
            onClicked: root.choose(format)
            iconName: "lock"
            text: qsTr("Encriptado (.enc)")
            subtitle: qsTr("ZIP encriptado con AES-256")
        }
    }
}
