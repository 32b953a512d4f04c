import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "AutoTraductor": the translator's status as it was when "/tradstatus" was
// typed (target language, cache count, enabled channels with the current
// one marked, the translation words). It only shows; "Cerrar" closes it.
Dialog {
    id: root
    objectName: "traductorStatusDialog"

    property real textScale: 1
    // The composer's status map: "title", "closeLabel" and "rows", each
    // {text, style} with style "line", "heading", "command" or "gap".
    property var status: ({})
    readonly property var rows: status.rows || []

    function show(content) {
        status = content
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(parent.width - 48, 520) : 520
    modal: true
    padding: 20
    title: status.title || ""
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Label {
        objectName: "traductorStatusTitle"
        text: root.title
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: 18 * root.textScale
        color: Theme.textPrimary
        elide: Text.ElideRight
        topPadding: 20
        leftPadding: 20
        rightPadding: 20
    }

    // Scrolls when the channel list is longer than the window allows.
    Flickable {
        id: content
        objectName: "traductorStatusContent"
        width: parent.width
        implicitHeight: Math.min(column.implicitHeight, root.parent ? root.parent.height - 220 : column.implicitHeight)
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        ColumnLayout {
            id: column
            width: content.width
            spacing: 4
            Repeater {
                model: root.rows
                delegate: Label {
                    required property var modelData
                    required property int index
                    objectName: "traductorStatusRow_" + index
                    text: modelData.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                    Layout.preferredHeight: modelData.style === "gap" ? 12 : implicitHeight
                    font.bold: modelData.style === "heading"
                    font.pixelSize: (modelData.style === "command" ? 12 : 14) * root.textScale
                    color: modelData.style === "command" ? Theme.textSecondary : Theme.textPrimary
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "traductorStatusClose"
            text: root.status.closeLabel || qsTr("Cerrar")
            onClicked: root.close()
        }
    }
}
