import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The time picker of "Programar mensaje": an hour wheel and a minute wheel,
// applied with "Aceptar". Light whatever the theme, like the date picker.
Popup {
    id: root
    objectName: "scheduleTimePicker"
    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    Component.onCompleted: root.contentItem.parent.Accessible.name = qsTr("Elegir hora")

    property ScheduleMessageDialogState dialogState

    function openAt(hour, minute) {
        _hour = hour
        _minute = minute
        hours.currentIndex = hour
        minutes.currentIndex = minute
        open()
    }

    property int _hour: 0
    property int _minute: 0

    // A wheel that was hidden when its index was set still shows its first
    // row in the middle; once shown, it is turned to the time it holds.
    onOpened: {
        hours.positionViewAtIndex(_hour, Tumbler.Center)
        minutes.positionViewAtIndex(_minute, Tumbler.Center)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    padding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.3) }
    background: Rectangle { radius: 16; color: "white" }

    component Wheel: Tumbler {
        id: wheel
        implicitWidth: 72
        implicitHeight: 180
        visibleItemCount: 5
        // Explicit: an inline component does not wrap its delegate itself.
        delegate: Component {
            Label {
                id: wheelLabel
                required property int index
                readonly property bool current: wheelLabel.index === wheelLabel.Tumbler.tumbler.currentIndex
                text: String(wheelLabel.index).padStart(2, "0")
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: wheelLabel.current ? 24 : 18
                font.bold: wheelLabel.current
                color: "black"
                opacity: 1.0 - Math.abs(wheelLabel.Tumbler.displacement) / (wheelLabel.Tumbler.tumbler.visibleItemCount / 2)
            }
        }
    }

    ColumnLayout {
        spacing: 8
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 4
            Wheel { id: hours; objectName: "timePickerHours"; model: 24 }
            Label { text: ":"; font.pixelSize: 24; font.bold: true; color: "black" }
            Wheel { id: minutes; objectName: "timePickerMinutes"; model: 60 }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 2
            color: Theme.primary
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            DialogTextButton {
                objectName: "timePickerCancel"
                text: qsTr("Cancelar")
                textColor: Theme.primaryText
                onClicked: root.close()
            }
            DialogTextButton {
                objectName: "timePickerAccept"
                text: qsTr("Aceptar")
                filledColor: Theme.primary
                onClicked: {
                    root.dialogState.pickTime(hours.currentIndex, minutes.currentIndex)
                    root.close()
                }
            }
        }
    }
}
