import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The translate dialog of a message: "Traduciendo..." while the translation
// is asked for (a tap outside does not close it), then "Traducción" with
// the original text over the Spanish one. The state (a
// TranslateMessageDialogState) decides what shows and when.
Item {
    id: root

    property TranslateMessageDialogState dialogState
    property real textScale: 1

    readonly property alias waitingDialog: waiting
    readonly property alias resultDialog: result

    Connections {
        target: root.dialogState
        function onWaitingRequested() {
            result.close()
            waiting.open()
        }
        function onResultRequested() {
            waiting.close()
            result.open()
        }
        function onCloseRequested() { waiting.close() }
    }

    Dialog {
        id: waiting
        objectName: "translateWaitingDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        // A waiting dialog: only the answer closes it.
        closePolicy: Popup.NoAutoClose
        padding: 24
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
        background: Rectangle { radius: 16; color: Theme.surface }

        contentItem: Row {
            spacing: 16
            // A 24 px ring with a stroke of 2, turning.
            Canvas {
                objectName: "translateSpinner"
                width: 24
                height: 24
                anchors.verticalCenter: parent.verticalCenter
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.lineWidth = 2
                    ctx.lineCap = "round"
                    ctx.strokeStyle = Theme.primary
                    ctx.beginPath()
                    ctx.arc(12, 12, 11, 0, Math.PI * 1.5)
                    ctx.stroke()
                }
                RotationAnimation on rotation {
                    running: waiting.visible && !Theme.reduceMotion
                    from: 0
                    to: 360
                    duration: 1000
                    loops: Animation.Infinite
                }
            }
            Label {
                objectName: "translateWaitingText"
                text: qsTr("Traduciendo...")
                textFormat: Text.PlainText
                font.pixelSize: 14 * root.textScale
                color: Theme.textPrimary
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    Dialog {
        id: result
        objectName: "translateResultDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: parent ? Math.min(parent.width - 48, 520) : 520
        height: parent ? Math.min(implicitHeight, parent.height - 48) : implicitHeight
        modal: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        padding: 20
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
        background: Rectangle { radius: 16; color: Theme.surface }

        onClosed: if (root.dialogState) root.dialogState.close()

        header: RowLayout {
            spacing: 8
            Item { implicitWidth: 12 }
            Icon { name: "translate"; size: 22; color: Theme.primaryText; Layout.topMargin: 20 }
            Label {
                objectName: "translateTitle"
                text: qsTr("Traducción")
                textFormat: Text.PlainText
                font.pixelSize: 18 * root.textScale
                color: Theme.textPrimary
                topPadding: 20
                Layout.fillWidth: true
            }
        }

        contentItem: Flickable {
            implicitHeight: texts.implicitHeight
            contentHeight: texts.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Column {
                id: texts
                width: parent.width
                Label {
                    text: qsTr("Original:")
                    textFormat: Text.PlainText
                    font.pixelSize: 12 * root.textScale
                    color: Theme.textSecondary
                }
                Item { width: 1; height: 4 }
                Label {
                    objectName: "translateOriginal"
                    width: parent.width
                    text: root.dialogState ? root.dialogState.original : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14 * root.textScale
                    color: Theme.textPrimary
                }
                Item { width: 1; height: 12 }
                Label {
                    text: qsTr("Español:")
                    textFormat: Text.PlainText
                    font.pixelSize: 12 * root.textScale
                    color: Theme.textSecondary
                }
                Item { width: 1; height: 4 }
                Label {
                    objectName: "translateSpanish"
                    width: parent.width
                    text: root.dialogState ? root.dialogState.translation : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14 * root.textScale
                    font.weight: Font.Medium
                    color: Theme.textPrimary
                }
            }
        }

        footer: RowLayout {
            Item { Layout.fillWidth: true }
            DialogTextButton {
                objectName: "translateCloseButton"
                text: qsTr("Cerrar")
                textScale: root.textScale
                Layout.rightMargin: 16
                Layout.bottomMargin: 12
                onClicked: result.close()
            }
        }
    }
}
