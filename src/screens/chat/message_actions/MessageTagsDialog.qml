import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Etiquetas del mensaje": the user's labels as pills that assign or take
// off each one, and a field that creates a label and assigns it at once.
// The decisions are the state's (a MessageTagsDialogState).
Dialog {
    id: root
    objectName: "messageTagsDialog"

    property MessageTagsDialogState dialogState
    property real textScale: 1

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(parent.width - 48, 440) : 440
    height: parent ? Math.min(implicitHeight, parent.height - 48) : implicitHeight
    modal: true
    padding: 20
    topPadding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Label {
        text: qsTr("Etiquetas del mensaje")
        font.bold: true
        font.pixelSize: 18 * root.textScale
        color: Theme.textPrimary
        padding: 20
        bottomPadding: 8
        Accessible.role: Accessible.Heading
    }

    onClosed: if (dialogState) dialogState.close()

    Connections {
        target: root.dialogState
        function onOpenRequested() {
            nameField.text = ""
            root.open()
        }
        function onCloseRequested() { root.close() }
    }

    contentItem: Flickable {
        implicitHeight: content.implicitHeight
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: content
            width: parent.width
            spacing: 0

            Label {
                objectName: "tagsEmptyText"
                visible: root.dialogState && !root.dialogState.hasTags
                text: qsTr("Aún no hay etiquetas creadas. Crea una nueva abajo.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 13 * root.textScale
                color: Theme.textSecondary
                Layout.fillWidth: true
                Layout.bottomMargin: 16
            }
            Label {
                visible: root.dialogState && root.dialogState.hasTags
                text: qsTr("Selecciona etiquetas para este mensaje:")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.bold: true
                font.pixelSize: 14 * root.textScale
                color: Theme.textPrimary
                Layout.fillWidth: true
                Layout.bottomMargin: 8
            }
            TagPillFlow {
                objectName: "tagsPills"
                visible: root.dialogState && root.dialogState.hasTags
                pills: root.dialogState ? root.dialogState.pills : []
                textScale: root.textScale
                Layout.fillWidth: true
                Layout.bottomMargin: 16
                onToggled: (tagId) => root.dialogState.toggleTag(tagId)
            }

            Label {
                text: qsTr("Crear nueva etiqueta:")
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 14 * root.textScale
                color: Theme.textPrimary
                Layout.bottomMargin: 8
            }
            TextField {
                id: nameField
                objectName: "tagNameField"
                Layout.fillWidth: true
                placeholderText: qsTr("Nombre de la etiqueta")
                placeholderTextColor: Theme.textSecondary
                font.pixelSize: 14 * root.textScale
                color: Theme.textPrimary
                Accessible.name: qsTr("Nombre de la etiqueta")
                onTextChanged: if (root.dialogState) root.dialogState.newName = text
                onAccepted: root.dialogState.createAndAssign()
                background: Rectangle {
                    radius: 8
                    color: "transparent"
                    border.width: nameField.activeFocus ? 2 : 1
                    border.color: nameField.activeFocus ? Theme.primary : Theme.textSecondary
                }
            }
            RowLayout {
                spacing: 8
                Layout.topMargin: 8
                Label {
                    text: qsTr("Color:")
                    textFormat: Text.PlainText
                    font.pixelSize: 14 * root.textScale
                    color: Theme.textPrimary
                }
                Rectangle {
                    objectName: "tagColorSquare"
                    width: 16
                    height: 16
                    radius: 4
                    color: root.dialogState ? root.dialogState.accent : Theme.accent
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "tagsClose"
            text: qsTr("Cerrar")
            textColor: Theme.textSecondary
            textScale: root.textScale
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "tagsCreate"
            text: qsTr("Crear y asignar")
            textColor: Theme.accentText
            textScale: root.textScale
            onClicked: root.dialogState.createAndAssign()
        }
    }
}
