import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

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

    function faded(color, alpha) {
        return Qt.rgba(color.r, color.g, color.b, alpha)
    }

    // One label: its name, selected while the message carries it.
    component TagPill: AbstractButton {
        id: pill
        property color tagColor
        property bool selected
        checkable: false
        implicitHeight: 32 * root.textScale
        leftPadding: 10
        rightPadding: 12
        implicitWidth: implicitContentWidth + leftPadding + rightPadding
        Accessible.role: Accessible.CheckBox
        Accessible.name: text
        Accessible.checked: selected
        contentItem: RowLayout {
            id: pillRow
            spacing: 4
            Icon {
                visible: pill.selected
                name: "check"
                size: 16 * root.textScale
                color: Theme.textPrimary
            }
            Rectangle {
                visible: !pill.selected
                width: 10
                height: 10
                radius: 5
                color: pill.tagColor
            }
            Label {
                text: pill.text
                textFormat: Text.PlainText
                font.pixelSize: 13 * root.textScale
                color: Theme.textPrimary
            }
        }
        background: Rectangle {
            radius: 8
            color: pill.selected ? root.faded(pill.tagColor, 0.3)
                                 : (pill.hovered ? Theme.hoverColor : "transparent")
            border.width: 1
            border.color: pill.selected ? pill.tagColor : root.faded(Theme.textSecondary, 0.5)
        }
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
            Flow {
                objectName: "tagsPills"
                visible: root.dialogState && root.dialogState.hasTags
                spacing: 6
                Layout.fillWidth: true
                Layout.bottomMargin: 16
                Repeater {
                    model: root.dialogState ? root.dialogState.pills : []
                    delegate: TagPill {
                        required property var modelData
                        objectName: "tagPill_" + modelData.name
                        text: modelData.name
                        tagColor: modelData.color
                        selected: modelData.selected
                        onClicked: root.dialogState.toggleTag(modelData.id)
                    }
                }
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
            textColor: Theme.accent
            textScale: root.textScale
            onClicked: root.dialogState.createAndAssign()
        }
    }
}
