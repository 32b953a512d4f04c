import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The thread sheet: the root message and its answers, and a field to
// answer in the thread. A ThreadSheetState reads the answers and keeps the
// one refresh timer while the sheet is open.
Popup {
    id: root
    objectName: "threadSheet"

    property ThreadSheetState sheetState
    property real textScale: 1

    parent: Overlay.overlay
    x: 0
    y: parent ? parent.height - height : 0
    width: parent ? parent.width : 400
    // Follows its content as answers arrive.
    height: Math.min(implicitHeight, parent ? parent.height : implicitHeight)
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle {
        color: Theme.surface
        radius: 16
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }
    }

    function sendReply() {
        if (root.sheetState)
            root.sheetState.sendReply()
    }

    contentItem: ColumnLayout {
        spacing: 0
        // "Hilo · N respuestas" and the close button.
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8
            Icon { name: "forum"; color: Theme.accent }
            Label {
                objectName: "threadTitle"
                text: root.sheetState ? root.sheetState.title : ""
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 16 * root.textScale
                color: Theme.textPrimary
                Layout.fillWidth: true
            }
            IconButton {
                iconName: "close"
                Accessible.name: qsTr("Cerrar")
                onClicked: root.close()
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.2) }

        // The root's row, then the answers: no taller than its content, at
        // most half the window.
        Flickable {
            id: list
            objectName: "threadList"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight, (root.parent ? root.parent.height : 600) / 2)
            contentHeight: rowsColumn.implicitHeight + 16
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }

            function positionViewAtBeginning() { contentY = 0 }
            function positionViewAtEnd() { contentY = Math.max(0, contentHeight - height) }

            Column {
                id: rowsColumn
                x: 12
                y: 8
                width: list.width - 24
                spacing: 6
                Repeater {
                    model: root.sheetState ? root.sheetState.rows : []
                    delegate: Rectangle {
                        id: threadRow
                        objectName: "threadRow"
                        required property var modelData
                        readonly property bool isRoot: modelData.isRoot === true
                        width: rowsColumn.width
                        implicitHeight: rowColumn.implicitHeight + 16
                        radius: 10
                        color: isRoot ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.08)
                                      : Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.35)
                        border.width: 1
                        border.color: isRoot ? Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.35)
                                             : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.15)
                        Column {
                            id: rowColumn
                            x: 8
                            y: 8
                            width: parent.width - 16
                            spacing: 4
                            Row {
                                spacing: 8
                                Label {
                                    text: threadRow.modelData.nick
                                    textFormat: Text.PlainText
                                    font.bold: true
                                    font.pixelSize: 13 * root.textScale
                                    color: threadRow.modelData.nickColor
                                    elide: Text.ElideRight
                                    width: Math.min(implicitWidth, rowColumn.width / 2)
                                }
                                Label {
                                    text: threadRow.modelData.time
                                    textFormat: Text.PlainText
                                    font.pixelSize: 11 * root.textScale
                                    color: Theme.textSecondary
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Label {
                                    visible: threadRow.isRoot
                                    text: qsTr("origen del hilo")
                                    font.pixelSize: 11 * root.textScale
                                    color: Theme.accent
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                            Label {
                                objectName: "threadBody"
                                width: parent.width
                                text: threadRow.modelData.body
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font.pixelSize: 14 * root.textScale
                                color: Theme.textPrimary
                            }
                            Label {
                                visible: threadRow.modelData.edited === true
                                text: qsTr("editado")
                                font.pixelSize: 11 * root.textScale
                                color: Theme.textSecondary
                            }
                        }
                    }
                }
            }
        }

        Label {
            objectName: "threadError"
            visible: text !== ""
            text: root.sheetState ? root.sheetState.error : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.error
            font.pixelSize: 13 * root.textScale
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
        }

        // The answer row.
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8
            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(answerField.implicitHeight, 4 * 20 * root.textScale + 16)
                TextArea {
                    id: answerField
                    objectName: "threadField"
                    placeholderText: qsTr("Responder en el hilo…")
                    wrapMode: TextEdit.Wrap
                    font.pixelSize: 14 * root.textScale
                    color: Theme.textPrimary
                    placeholderTextColor: Theme.textSecondary
                    background: Rectangle { radius: 8; color: Theme.background }
                    onTextChanged: if (root.sheetState && root.sheetState.text !== text) root.sheetState.text = text
                    Keys.onReturnPressed: (event) => {
                        if (event.modifiers & Qt.ShiftModifier)
                            event.accepted = false
                        else
                            root.sendReply()
                    }
                    Keys.onEnterPressed: root.sendReply()
                }
            }
            IconButton {
                objectName: "threadSend"
                iconName: "send"
                iconColor: Theme.accent
                Accessible.name: qsTr("Enviar respuesta")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Enviar respuesta")
                onClicked: root.sendReply()
            }
        }
    }

    // The window's size changed: the answers are read again.
    Connections {
        target: root.parent
        function onHeightChanged() { if (root.opened && root.sheetState) root.sheetState.rebuild() }
        function onWidthChanged() { if (root.opened && root.sheetState) root.sheetState.rebuild() }
    }
    Connections {
        target: root.sheetState
        function onOpenRequested() {
            answerField.text = ""
            root.open()
            list.positionViewAtBeginning()
        }
        function onCloseRequested() { root.close() }
        function onTextChanged() { if (answerField.text !== root.sheetState.text) answerField.text = root.sheetState.text }
        function onScrollToBottomRequested() { Qt.callLater(list.positionViewAtEnd) }
    }
    onClosed: if (sheetState) sheetState.close()
}
