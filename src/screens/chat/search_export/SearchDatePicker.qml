import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The date picker of the message search's "Desde"/"Hasta": one month at a
// time, only the days from `firstDay` to `lastDay` can be picked. Light
// whatever the theme, like the scheduling picker. Dismissing it picks
// nothing.
Popup {
    id: root
    objectName: "searchDatePicker"
    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    Component.onCompleted: root.contentItem.parent.Accessible.name = qsTr("Elegir fecha")

    // Days as numbers that order: yyyymmdd (month 1..12).
    property int firstDay: 0
    property int lastDay: 0
    property int chosenDay: 0
    // The month shown (0..11) and its year.
    property int shownMonth: 0
    property int shownYear: 2000

    // A day of the grid was tapped (month 1..12); the picker has closed.
    signal picked(int year, int month, int day)

    // Opens on the month of `chosen` (yyyymmdd) with that day marked.
    function openOn(chosen, first, last) {
        firstDay = first
        lastDay = last
        chosenDay = chosen
        shownYear = Math.floor(chosen / 10000)
        shownMonth = Math.floor(chosen / 100) % 100 - 1
        open()
    }
    function step(months) {
        const index = shownYear * 12 + shownMonth + months
        shownYear = Math.floor(index / 12)
        shownMonth = index % 12
    }
    function dayKey(year, month, day) { return year * 10000 + month * 100 + day }
    // Months counted from year 0, for the arrows' bounds.
    function _monthIndex(key) { return Math.floor(key / 10000) * 12 + Math.floor(key / 100) % 100 - 1 }
    readonly property int _shown: shownYear * 12 + shownMonth
    // The month and day names are Spanish whatever the system's language.
    readonly property var calendarLocale: Qt.locale("es_ES")

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // Takes the keys while up, so Escape dismisses it and not the search.
    focus: true
    padding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.3) }
    background: Rectangle { radius: 16; color: "white" }

    ColumnLayout {
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            ToolButton {
                objectName: "searchDatePickerPrevious"
                text: "‹"
                enabled: root._shown > root._monthIndex(root.firstDay)
                font.pixelSize: 22
                Accessible.name: qsTr("Mes anterior")
                onClicked: root.step(-1)
            }
            Label {
                objectName: "searchDatePickerTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.calendarLocale.standaloneMonthName(root.shownMonth) + " " + root.shownYear
                font.bold: true
                font.pixelSize: 16
                color: "black"
            }
            ToolButton {
                objectName: "searchDatePickerNext"
                text: "›"
                enabled: root._shown < root._monthIndex(root.lastDay)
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
        SearchMonthGrid {
            id: grid
            month: root.shownMonth
            year: root.shownYear
            firstDay: root.firstDay
            lastDay: root.lastDay
            chosenDay: root.chosenDay
            Layout.preferredWidth: 300
            Layout.preferredHeight: 240
            onPicked: (year, month, day) => {
                root.close()
                root.picked(year, month, day)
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
                objectName: inMonth ? "searchDatePickerDay_" + key : ""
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
        // Qt 6.4 declares no QML type for a locale value, so the calendar's
        // locale is handed over by name rather than by a typed binding.
        Binding { target: weekDays; property: "locale"; value: root.calendarLocale }
        Binding { target: grid; property: "locale"; value: root.calendarLocale }
        DialogTextButton {
            objectName: "searchDatePickerCancel"
            Layout.alignment: Qt.AlignRight
            text: qsTr("Cancelar")
            textColor: Theme.primaryText
            onClicked: root.close()
        }
    }
}
