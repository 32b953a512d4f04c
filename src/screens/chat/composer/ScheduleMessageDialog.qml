import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Programar mensaje": the composer's text for the conversation on screen,
// at a date and time picked here, once or repeating. The decisions are the
// state's (a ScheduleMessageDialogState); a refusal stays shown in red.
Dialog {
    id: root
    objectName: "scheduleMessageDialog"

    property ScheduleMessageDialogState dialogState
    property real textScale: 1

    // The calendar and clock buttons: an icon and the chosen value.
    component PickerButton: Button {
        id: pickerButton
        property string iconName
        Layout.fillWidth: true
        implicitHeight: 44
        Accessible.name: text
        contentItem: RowLayout {
            spacing: 8
            Icon { name: pickerButton.iconName; size: 20; color: Theme.primaryText }
            Label {
                text: pickerButton.text
                font: pickerButton.font
                color: Theme.textPrimary
                Layout.fillWidth: true
            }
        }
        background: Rectangle {
            radius: 8
            color: pickerButton.down ? Theme.focusColor : (pickerButton.hovered ? Theme.hoverColor : "transparent")
            border.width: 1
            border.color: Theme.textSecondary
        }
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(parent.width - 48, 520) : 520
    modal: true
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: RowLayout {
        spacing: 10
        Item { implicitWidth: 10 }
        Icon { name: "schedule"; color: Theme.primaryText; Layout.topMargin: 20 }
        Label {
            text: qsTr("Programar mensaje")
            font.bold: true
            font.pixelSize: 18 * root.textScale
            color: Theme.textPrimary
            topPadding: 20
            Layout.fillWidth: true
        }
    }

    onOpened: messageField.forceActiveFocus()
    onClosed: {
        datePicker.close()
        timePicker.close()
        if (dialogState)
            dialogState.close()
    }

    Connections {
        target: root.dialogState
        function onOpenRequested() {
            messageField.text = root.dialogState.messageText
            maximumField.text = ""
            root.open()
        }
        function onCloseRequested() { root.close() }
    }

    ColumnLayout {
        width: parent.width
        spacing: 12

        Label {
            text: qsTr("Mensaje")
            font.pixelSize: 12 * root.textScale
            color: Theme.primaryText
        }
        ScrollView {
            Layout.fillWidth: true
            // At most five visible lines.
            Layout.preferredHeight: Math.min(messageField.implicitHeight, 5 * messageField.font.pixelSize * 1.4 + 20)
            TextArea {
                id: messageField
                objectName: "scheduleMessageField"
                Accessible.name: qsTr("Mensaje")
                placeholderText: qsTr("Escribe el mensaje a programar...")
                placeholderTextColor: Theme.textSecondary
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                font.pixelSize: 15 * root.textScale
                color: Theme.textPrimary
                onTextChanged: if (root.dialogState) root.dialogState.messageText = text
                background: Rectangle {
                    radius: 8
                    color: "transparent"
                    border.width: messageField.activeFocus ? 2 : 1
                    border.color: messageField.activeFocus ? Theme.primary : Theme.textSecondary
                }
            }
        }

        Label {
            text: qsTr("Fecha y hora:")
            font.bold: true
            font.pixelSize: 14 * root.textScale
            color: Theme.textPrimary
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            PickerButton {
                objectName: "scheduleDateButton"
                font.pixelSize: 14 * root.textScale
                iconName: "calendar_today"
                text: root.dialogState ? root.dialogState.dateText : ""
                onClicked: datePicker.openAt(root.dialogState.year, root.dialogState.month - 1)
            }
            PickerButton {
                objectName: "scheduleTimeButton"
                font.pixelSize: 14 * root.textScale
                iconName: "access_time"
                text: root.dialogState ? root.dialogState.timeText : ""
                onClicked: timePicker.openAt(root.dialogState.hour, root.dialogState.minute)
            }
        }

        CheckBox {
            id: recurringBox
            objectName: "scheduleRecurring"
            text: qsTr("Mensaje recurrente")
            checked: root.dialogState ? root.dialogState.recurring : false
            onToggled: {
                maximumField.text = ""
                root.dialogState.recurring = checked
            }
            contentItem: Label {
                leftPadding: recurringBox.indicator.width + recurringBox.spacing
                text: recurringBox.text
                font.pixelSize: 14 * root.textScale
                color: Theme.textPrimary
                verticalAlignment: Text.AlignVCenter
            }
        }

        ColumnLayout {
            objectName: "scheduleRecurrenceRow"
            visible: root.dialogState ? root.dialogState.recurring : false
            Layout.fillWidth: true
            spacing: 8
            Label {
                text: qsTr("Intervalo de recurrencia:")
                font.pixelSize: 13 * root.textScale
                color: Theme.textPrimary
            }
            ScheduleIntervalFlow {
                Layout.fillWidth: true
                spacing: 6
                selectedIndex: root.dialogState ? root.dialogState.intervalIndex : -1
                textScale: root.textScale
                onChosen: (index) => root.dialogState.chooseInterval(index)
                Repeater {
                    model: root.dialogState ? root.dialogState.intervalLabels : []
                    delegate: Button {
                        id: intervalButton
                        required property string modelData
                        required property int index
                        readonly property ScheduleIntervalFlow host: intervalButton.parent as ScheduleIntervalFlow
                        readonly property bool selected: intervalButton.host !== null && intervalButton.host.selectedIndex === index
                        objectName: "scheduleInterval_" + index
                        text: modelData
                        font.pixelSize: 13 * (intervalButton.host ? intervalButton.host.textScale : 1)
                        Accessible.name: text
                        onClicked: if (intervalButton.host) intervalButton.host.chosen(index)
                        contentItem: Label {
                            text: intervalButton.text
                            font: intervalButton.font
                            color: intervalButton.selected ? Theme.primaryText : Theme.textPrimary
                            horizontalAlignment: Text.AlignHCenter
                        }
                        background: Rectangle {
                            radius: 8
                            color: intervalButton.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.3)
                                                           : "transparent"
                            border.width: 1
                            border.color: intervalButton.selected ? Theme.primary : Theme.textSecondary
                        }
                    }
                }
            }
            Label {
                text: qsTr("Máximo de repeticiones (opcional)")
                font.pixelSize: 12 * root.textScale
                color: Theme.textSecondary
            }
            TextField {
                id: maximumField
                objectName: "scheduleMaximum"
                Accessible.name: qsTr("Máximo de repeticiones (opcional)")
                Layout.fillWidth: true
                placeholderText: qsTr("Dejar vacío para infinito")
                placeholderTextColor: Theme.textSecondary
                inputMethodHints: Qt.ImhDigitsOnly
                font.pixelSize: 14 * root.textScale
                color: Theme.textPrimary
                onTextEdited: root.dialogState.maximumText = text
                background: Rectangle {
                    radius: 8
                    color: "transparent"
                    border.width: maximumField.activeFocus ? 2 : 1
                    border.color: maximumField.activeFocus ? Theme.primary : Theme.textSecondary
                }
            }
        }

        Label {
            objectName: "scheduleError"
            visible: text.length > 0
            text: root.dialogState ? root.dialogState.error : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13 * root.textScale
            color: Theme.errorText
            Layout.fillWidth: true
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "scheduleCancel"
            text: qsTr("Cancelar")
            textScale: root.textScale
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "scheduleSubmit"
            text: qsTr("Programar")
            textScale: root.textScale
            font.weight: Font.Bold
            onClicked: root.dialogState.submit()
        }
    }

    ScheduleDatePicker {
        id: datePicker
        dialogState: root.dialogState
    }
    ScheduleTimePicker {
        id: timePicker
        dialogState: root.dialogState
    }
}
