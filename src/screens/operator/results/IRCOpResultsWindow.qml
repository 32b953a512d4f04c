pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The operator results window: it opens as soon as a command went out,
// waits for the answer the engine collects, then shows it one row per line,
// each marked as an error, a success or information. Closing it ends the
// wait, even for an answer that never comes.
Dialog {
    id: root
    objectName: "ircOpResultsWindow"

    property real textScale: 1
    readonly property IRCOpResultsState resultsState: results

    function openFor(title) {
        if (!results.waitFor(title))
            return false
        root.open()
        return true
    }

    title: results.title
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 640, 640)
    modal: true
    padding: 20
    topPadding: 12
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    IRCOpResultsState { id: results }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: RowLayout {
        spacing: 8
        Icon {
            name: "info"
            size: 24
            color: Theme.readable("#2196F3")
            Layout.leftMargin: 20
            Layout.topMargin: 20
        }
        Label {
            objectName: "ircOpResultsTitle"
            text: root.title
            textFormat: Text.PlainText
            color: Theme.textPrimary
            font.pixelSize: 20 * root.textScale
            font.bold: true
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.topMargin: 20
            Layout.rightMargin: 20
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    Item {
        width: parent.width
        implicitHeight: results.waiting || results.empty ? 72 : Math.min(list.contentHeight, 500)

        RowLayout {
            objectName: "ircOpResultsWaiting"
            anchors.centerIn: parent
            visible: results.waiting
            spacing: 12
            SmallSpinner {
                running: results.waiting && root.visible
                implicitWidth: 20
                implicitHeight: 20
            }
            Label {
                text: qsTr("Esperando la respuesta del servidor...")
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: 14 * root.textScale
            }
        }
        Label {
            objectName: "ircOpResultsEmpty"
            anchors.fill: parent
            visible: results.empty
            text: qsTr("No se recibieron resultados")
            textFormat: Text.PlainText
            font.italic: true
            font.pixelSize: 14 * root.textScale
            color: Theme.textSecondary
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        ListView {
            id: list
            objectName: "ircOpResultsList"
            anchors.fill: parent
            visible: !results.waiting && !results.empty
            clip: true
            model: results.rows
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }
            Accessible.name: qsTr("Resultados")
            delegate: Column {
                id: row
                required property string text
                required property string kind
                required property int index
                width: ListView.view.width
                Rectangle {
                    visible: row.index > 0
                    width: parent.width
                    height: 1
                    color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.2)
                }
                RowLayout {
                    width: parent.width
                    spacing: 8
                    Icon {
                        name: row.kind === "error" ? "error_outline"
                            : row.kind === "success" ? "check_circle_outline" : "info_outline"
                        size: 16
                        color: row.kind === "error" ? "#F44336" : row.kind === "success" ? "#4CAF50" : Theme.primaryText
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 6
                    }
                    Label {
                        text: row.text
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        lineHeight: 1.4
                        font.pixelSize: 13 * root.textScale
                        // The light shades of red and green read on a dark
                        // surface; a light one takes the dark shades.
                        color: row.kind === "error" ? (Theme.isDark ? "#E57373" : "#C62828")
                             : row.kind === "success" ? (Theme.isDark ? "#81C784" : "#2E7D32") : Theme.textPrimary
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 4
                        Layout.bottomMargin: 4
                        Accessible.name: text
                    }
                }
            }
        }
    }

    footer: RowLayout {
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: "ircOpResultsClose"
            text: qsTr("Cerrar")
            textScale: root.textScale
            Layout.rightMargin: 20
            Layout.bottomMargin: 16
            onClicked: root.close()
        }
    }

    onClosed: results.close()
}
