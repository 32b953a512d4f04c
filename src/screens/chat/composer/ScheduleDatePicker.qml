import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Chat
import Wyrmlight.Controls

// The date picker of "Programar mensaje": one month at a time, only the days
// from today to a year on can be picked. Light whatever the theme: white
// surface, black text, the theme's primary colour (white on it) for the
// chosen day. Dismissing it changes nothing.
Popup {
    id: root
    objectName: "scheduleDatePicker"

    property ScheduleMessageDialogState dialogState
    // The month shown (0..11) and its year.
    property int shownMonth: 0
    property int shownYear: 2000

    function openAt(year, month) {
        root.shownYear = year
        root.shownMonth = month
        root.open()
    }
    function step(months) {
        const index = root.shownYear * 12 + root.shownMonth + months
        root.shownYear = Math.floor(index / 12)
        root.shownMonth = index % 12
    }
    // Months counted from year 0, for the arrows' bounds.
    readonly property int _first: dialogState ? Math.floor(dialogState.firstDay / 10000) * 12 + Math.floor(dialogState.firstDay / 100) % 100 - 1 : 0
    readonly property int _last: dialogState ? Math.floor(dialogState.lastDay / 10000) * 12 + Math.floor(dialogState.lastDay / 100) % 100 - 1 : 0
    readonly property int _shown: shownYear * 12 + shownMonth

    // Spanish month and day names whatever the system's language.
    readonly property var spanish: Qt.locale("es_ES")

    // A day as a number that orders: yyyymmdd (month 1..12).
    function dayKey(year, month, day) { return year * 10000 + month * 100 + day }

    // Set once (the locale never changes) rather than bound.
    Component.onCompleted: {
        grid.locale = root.spanish
        weekDays.locale = root.spanish
        // A popup has no title: its item, the node a screen reader meets,
        // carries the name.
        root.contentItem.parent.Accessible.name = qsTr("Elegir fecha")
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    padding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.3) }
    background: Rectangle { radius: 16; color: "white" }

    ColumnLayout {
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            ToolButton {
                objectName: "datePickerPrevious"
                text: "‹"
                enabled: root._shown > root._first
                font.pixelSize: 22
                Accessible.name: qsTr("Mes anterior")
                onClicked: root.step(-1)
            }
            Label {
                objectName: "datePickerTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.spanish.standaloneMonthName(root.shownMonth) + " " + root.shownYear
                font.bold: true
                font.pixelSize: 16
                color: "black"
            }
            ToolButton {
                objectName: "datePickerNext"
                text: "›"
                enabled: root._shown < root._last
                font.pixelSize: 22
                Accessible.name: qsTr("Mes siguiente")
                onClicked: root.step(1)
            }
        }
        DayOfWeekRow {
            id: weekDays
            Layout.fillWidth: true
            delegate: Label {
                required property string shortName
                text: shortName
                horizontalAlignment: Text.AlignHCenter
                color: "#555555"
                font.pixelSize: 12
            }
        }
        // The search's month grid serves here too: it holds the bounds and
        // the chosen day its cells draw by.
        SearchMonthGrid {
            id: grid
            objectName: "datePickerGrid"
            month: root.shownMonth
            year: root.shownYear
            firstDay: root.dialogState ? root.dialogState.firstDay : 0
            lastDay: root.dialogState ? root.dialogState.lastDay : 0
            chosenDay: root.dialogState ? root.dayKey(root.dialogState.year, root.dialogState.month, root.dialogState.day) : 0
            Layout.preferredWidth: 300
            Layout.preferredHeight: 240
            onPicked: (year, month, day) => {
                root.dialogState.pickDate(year, month, day)
                root.close()
            }
            delegate: Rectangle {
                id: cell
                required property int year
                required property int month
                required property int day
                // The cells sit in the grid's content item, not in the grid.
                readonly property SearchMonthGrid grid: {
                    for (let item = cell.parent; item; item = item.parent) {
                        const found = item as SearchMonthGrid
                        if (found)
                            return found
                    }
                    return null
                }
                readonly property bool inMonth: cell.grid !== null && cell.month === cell.grid.month
                readonly property int key: cell.year * 10000 + (cell.month + 1) * 100 + cell.day
                readonly property bool pickable: inMonth && key >= cell.grid.firstDay && key <= cell.grid.lastDay
                readonly property bool chosen: inMonth && key === cell.grid.chosenDay
                objectName: inMonth ? "datePickerDay_" + key : ""
                radius: width / 2
                color: chosen ? Theme.primary : "transparent"
                opacity: inMonth ? 1 : 0
                Label {
                    anchors.centerIn: parent
                    text: cell.day
                    font.pixelSize: 14
                    color: cell.chosen ? Theme.onPrimary : (cell.pickable ? "black" : "#BDBDBD")
                }
                TapHandler {
                    enabled: cell.pickable
                    onTapped: cell.grid.picked(cell.year, cell.month + 1, cell.day)
                }
            }
        }
        DialogTextButton {
            objectName: "datePickerCancel"
            Layout.alignment: Qt.AlignRight
            text: qsTr("Cancelar")
            textColor: Theme.primaryText
            onClicked: root.close()
        }
    }
}
