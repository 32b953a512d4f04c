import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The thread sheet: the root message and its answers, and a field to
// answer in the thread. A ThreadSheetState reads the answers and keeps the
// one refresh timer while the sheet is open.
Popup {
    id: root
    objectName: "threadSheet"
    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    Component.onCompleted: root.contentItem.parent.Accessible.name = qsTr("Hilo")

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
            Icon { name: "forum"; color: Theme.accentText }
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

            ThreadSheetRows {
                id: rowsColumn
                x: 12
                y: 8
                width: list.width - 24
                spacing: 6
                rows: root.sheetState ? root.sheetState.rows : []
                textScale: root.textScale
            }
        }

        Label {
            objectName: "threadError"
            visible: text !== ""
            text: root.sheetState ? root.sheetState.error : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.errorText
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
                    Accessible.name: qsTr("Responder en el hilo")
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
                iconColor: Theme.accentText
                Accessible.name: qsTr("Enviar respuesta")
                ToolTip.visible: hovered && Window.window !== null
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
