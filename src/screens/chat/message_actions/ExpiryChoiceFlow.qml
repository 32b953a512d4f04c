import QtQuick
import QtQuick.Controls
import Wyrmlight

// The minutes a temporary message may last, as pills side by side; the
// chosen one is marked, a tap chooses another.
Flow {
    id: flow

    property TemporaryMessageDialogState dialogState
    property real textScale: 1

    spacing: 8

    Repeater {
        model: flow.dialogState ? flow.dialogState.minutesOffered : []
        delegate: AbstractButton {
            id: minutesPill
            required property int modelData
            required property int index
            // The row of choices, through the parent: a delegate does not
            // reach the ids around it.
            readonly property ExpiryChoiceFlow host: minutesPill.parent as ExpiryChoiceFlow
            readonly property bool selected: host !== null && host.dialogState !== null
                                             && host.dialogState.minutes === modelData
            objectName: "expiry_" + modelData
            text: host && host.dialogState ? host.dialogState.labels[index] : ""
            implicitHeight: 32 * (host ? host.textScale : 1)
            implicitWidth: implicitContentWidth + 28
            Accessible.role: Accessible.RadioButton
            Accessible.name: text
            // Checked says which time is chosen (a screen reader reads it
            // from the button itself); exclusive, so pressing the chosen one
            // keeps it.
            checkable: true
            autoExclusive: true
            checked: selected
            Accessible.checkable: true
            Accessible.checked: selected
            onClicked: if (host && host.dialogState) host.dialogState.choose(modelData)
            contentItem: Label {
                text: minutesPill.text
                textFormat: Text.PlainText
                font.pixelSize: 13 * (minutesPill.host ? minutesPill.host.textScale : 1)
                font.bold: minutesPill.selected
                color: minutesPill.selected ? Theme.primaryText : Theme.textPrimary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 8
                color: minutesPill.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.3)
                                            : (minutesPill.hovered ? Theme.hoverColor : "transparent")
                border.width: 1
                border.color: minutesPill.selected ? Theme.primary : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g,
                                                                               Theme.textSecondary.b, 0.5)
            }
        }
    }
}
