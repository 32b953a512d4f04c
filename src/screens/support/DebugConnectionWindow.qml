import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Ventana de Debug - Mensajes de Conexión": the connection log as it was
// handed over, one selectable monospace row per entry coloured by its
// keyword class. Handed a longer list while auto-scroll is on, the list
// eases to its end after the next frame.
Dialog {
    id: root
    objectName: "debugConnectionWindow"
    // Its heading is a row of its own, not a title: the name says it.
    Component.onCompleted: root.contentItem.parent.Accessible.name = qsTr("Ventana de Debug - Mensajes de Conexión")

    property alias lines: window.lines
    property alias controller: window

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? parent.width * 0.9 : 800
    height: parent ? parent.height * 0.8 : 600
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    DebugConnectionWindowState {
        id: window
        onScrollToEndRequested: root._scrollAfterFrame()
    }

    // Waits for the list to lay out the new rows, then eases to the end.
    function _scrollAfterFrame() {
        const w = list.Window.window
        if (!w)
            return
        const once = () => {
            w.frameSwapped.disconnect(once)
            list.positionViewAtEnd()
            const end = list.contentY
            list.positionViewAtIndex(0, ListView.Beginning)
            list.contentY = scrollAnimation.from
            scrollAnimation.to = end
            scrollAnimation.restart()
        }
        scrollAnimation.from = list.contentY
        w.frameSwapped.connect(once)
    }

    Overlay.modal: Rectangle { color: Theme.background }
    background: Rectangle { radius: 8; color: Theme.background }
    header: Item {}
    footer: Item {}

    contentItem: ColumnLayout {
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: headerRow.implicitHeight + 32
            color: Theme.surface
            radius: 8
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 8; color: Theme.surface }
            RowLayout {
                id: headerRow
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12
                Icon { name: "bug_report"; size: 24; color: Theme.primaryText }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Ventana de Debug - Mensajes de Conexión")
                    font.pixelSize: 18
                    font.bold: true
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                }
                IconButton {
                    objectName: "debugAutoScroll"
                    iconName: window.autoScroll ? "vertical_align_bottom" : "vertical_align_center"
                    iconColor: Theme.textPrimary
                    text: window.autoScroll ? qsTr("Desactivar auto-scroll") : qsTr("Activar auto-scroll")
                    onClicked: window.toggleAutoScroll()
                }
                IconButton {
                    objectName: "debugCloseIcon"
                    iconName: "close"
                    iconColor: Theme.textPrimary
                    text: qsTr("Cerrar")
                    onClicked: root.close()
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Label {
                objectName: "debugEmpty"
                anchors.centerIn: parent
                visible: list.count === 0
                text: qsTr("No hay mensajes de conexión aún...")
                font.pixelSize: 14
                color: Theme.textSecondary
            }
            ListView {
                id: list
                objectName: "debugLines"
                anchors.fill: parent
                anchors.margins: 8
                clip: true
                model: window.rows
                reuseItems: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                NumberAnimation {
                    id: scrollAnimation
                    target: list
                    property: "contentY"
                    duration: 200
                    easing.type: Easing.OutCubic
                }
                delegate: Item {
                    id: row
                    required property string text
                    required property color background
                    required property string textColor
                    width: ListView.view.width
                    implicitHeight: box.implicitHeight + 4
                    Rectangle {
                        id: box
                        width: parent.width
                        implicitHeight: line.implicitHeight + 16
                        radius: 4
                        color: row.background
                        TextEdit {
                            id: line
                            x: 8
                            y: 8
                            width: parent.width - 16
                            text: row.text
                            textFormat: TextEdit.PlainText
                            readOnly: true
                            selectByMouse: true
                            wrapMode: TextEdit.WrapAnywhere
                            font.family: "monospace"
                            font.pixelSize: 12
                            color: row.textColor !== "" ? row.textColor : Theme.textPrimary
                            selectionColor: Theme.primary
                            selectedTextColor: Theme.onPrimary
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 48
            color: Theme.surface
            radius: 8
            Rectangle { width: parent.width; height: 8; color: Theme.surface }
            RowLayout {
                anchors.fill: parent
                anchors.margins: 8
                Label {
                    objectName: "debugTotal"
                    Layout.fillWidth: true
                    text: window.totalText
                    font.pixelSize: 12
                    color: Theme.textSecondary
                }
                Button {
                    id: closeButton
                    objectName: "debugClose"
                    flat: true
                    text: qsTr("Cerrar")
                    onClicked: root.close()
                    contentItem: Label { text: closeButton.text; color: Theme.primaryText; font.bold: true }
                }
            }
        }
    }
}
