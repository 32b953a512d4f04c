import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The message search: every message held when it opened, narrowed by the
// query, the nick and the dates; Ctrl+G / Shift+Ctrl+G move the selection,
// Enter or a tap brings the message into view.
Dialog {
    id: root
    objectName: "messageSearchDialog"

    // A MessageSearchState.
    required property var search
    property real textScale: 1

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(600, parent ? parent.width - 32 : 600)
    height: Math.min(540, parent ? parent.height - 32 : 540)
    modal: true
    padding: 16
    // Not drawn (no header); it names the dialog for a screen reader.
    title: qsTr("Buscar mensajes")
    header: null
    // While the date picker is up, Escape and a press outside are its own:
    // they dismiss the picker, not the search.
    closePolicy: datePicker.visible ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }

    onAboutToShow: {
        search.open()
        queryField.text = ""
        userField.text = ""
        queryField.forceActiveFocus()
    }
    onClosed: {
        datePicker.close()
        search.close()
    }

    // A calendar icon and the label, with the chosen day when set.
    // An outlined field in the theme's colours (the toolkit's own is white
    // whatever the theme).
    component SearchField: TextField {
        font.pixelSize: 14
        color: Theme.textPrimary
        placeholderTextColor: Theme.textSecondary
        background: Rectangle {
            radius: 8
            color: Theme.background
            border.width: parent.activeFocus ? 2 : 1
            border.color: parent.activeFocus ? Theme.primary
                                             : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5)
        }
    }

    component DateButton: Button {
        id: dateButton
        implicitHeight: 36
        font.pixelSize: 13
        Accessible.name: text
        contentItem: RowLayout {
            spacing: 6
            Icon { name: "calendar_today"; size: 16; color: Theme.primaryText }
            Label {
                text: dateButton.text
                textFormat: Text.PlainText
                font: dateButton.font
                color: Theme.textPrimary
            }
        }
        background: Rectangle {
            radius: 8
            color: dateButton.down ? Theme.focusColor : (dateButton.hovered ? Theme.hoverColor : "transparent")
            border.width: 1
            border.color: Theme.textSecondary
        }
    }

    // Which bound the open picker sets: "from" or "to".
    property string _picking: ""
    // A day handed over by the state as yyyymmdd.
    function _key(day) { return Number(Qt.formatDate(day, "yyyyMMdd")) }
    function pickDay(which) {
        _picking = which
        datePicker.openOn(_key(which === "from" ? search.fromDay : search.toDay),
                          _key(search.firstPickableDay), _key(search.lastPickableDay))
    }

    SearchDatePicker {
        id: datePicker
        onPicked: (year, month, day) => {
            if (!root.opened)
                return
            // Noon keeps the day the same in every time zone's conversion.
            const picked = new Date(year, month - 1, day, 12)
            if (root._picking === "from")
                root.search.pickFromDay(picked)
            else
                root.search.pickToDay(picked)
        }
    }

    Connections {
        target: root.search
        function onCloseRequested() { root.close() }
    }

    Shortcut {
        sequences: ["Ctrl+G", "Meta+G"]
        enabled: root.opened
        onActivated: root.search.selectNext()
    }
    Shortcut {
        sequences: ["Shift+Ctrl+G", "Shift+Meta+G"]
        enabled: root.opened
        onActivated: root.search.selectPrevious()
    }

    contentItem: ColumnLayout {
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            SearchField {
                id: queryField
                objectName: "searchQueryField"
                Accessible.name: qsTr("Buscar en todos los canales")
                Layout.fillWidth: true
                placeholderText: "Buscar en todos los canales..."
                leftPadding: 34
                onTextChanged: root.search.query = text
                onAccepted: root.search.selectCurrent()
                Icon { name: "search"; size: 18; color: Theme.textSecondary; x: 10; anchors.verticalCenter: parent.verticalCenter }
            }
            SearchField {
                id: userField
                objectName: "searchUserField"
                Accessible.name: qsTr("Filtrar por usuario")
                Layout.preferredWidth: 150
                placeholderText: "Filtrar por usuario..."
                leftPadding: 34
                onTextChanged: root.search.userFilter = text
                Icon { name: "person"; size: 18; color: Theme.textSecondary; x: 10; anchors.verticalCenter: parent.verticalCenter }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            DateButton {
                objectName: "searchFromButton"
                text: root.search.fromText
                onClicked: root.pickDay("from")
            }
            DateButton {
                objectName: "searchToButton"
                text: root.search.toText
                onClicked: root.pickDay("to")
            }
            Button {
                id: clearDatesButton
                objectName: "searchClearDatesButton"
                visible: root.search.hasDates
                text: "Limpiar fechas"
                flat: true
                font.pixelSize: 13
                onClicked: root.search.clearDates()
                contentItem: Label {
                    text: clearDatesButton.text
                    font: clearDatesButton.font
                    color: Theme.primaryText
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 8
                    color: clearDatesButton.down ? Theme.focusColor : (clearDatesButton.hovered ? Theme.hoverColor : "transparent")
                }
            }
            Item { Layout.fillWidth: true }
            Label {
                objectName: "searchCountLabel"
                text: root.search.countText
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: 12
            }
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.2) }

        ListView {
            id: list
            objectName: "searchResultList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.search
            // Every keystroke gives a new list of results (a model reset).
            // With a cache buffer the view would be making the rows below
            // the visible ones asynchronously, and a reset meanwhile makes
            // it cancel that row by an index the new list may not hold. The
            // rows are light: they are made when they come into view.
            cacheBuffer: 0
            visible: count > 0
            delegate: ItemDelegate {
                id: row
                required property int index
                required property string nick
                required property string conversation
                required property string timeText
                required property var spans
                required property bool selected
                required property string accessibleName
                width: ListView.view.width
                Accessible.name: row.accessibleName
                background: Rectangle { color: row.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.2) : "transparent" }
                // The list's model is the search itself.
                onClicked: row.ListView.view.model.choose(row.index)
                contentItem: ColumnLayout {
                    spacing: 2
                    RowLayout {
                        spacing: 8
                        Label { text: row.nick; textFormat: Text.PlainText; font.bold: true; color: Theme.primaryText }
                        Label { text: row.conversation; textFormat: Text.PlainText; font.pixelSize: 11; color: Theme.textSecondary }
                        Item { Layout.fillWidth: true }
                        Label { text: row.timeText; textFormat: Text.PlainText; font.pixelSize: 11; color: Theme.textSecondary }
                    }
                    Flow {
                        Layout.fillWidth: true
                        Repeater {
                            model: row.spans
                            Label {
                                id: span
                                required property var modelData
                                readonly property color markColor: "yellow"
                                text: span.modelData.text
                                textFormat: Text.PlainText
                                // The match is marked in yellow in every theme:
                                // its letters in the colour that reads on it.
                                color: span.modelData.highlighted ? Theme.contrastOn(span.markColor) : Theme.textPrimary
                                font.bold: span.modelData.highlighted
                                background: Rectangle { color: span.modelData.highlighted ? span.markColor : "transparent" }
                            }
                        }
                    }
                }
            }
        }
        Label {
            objectName: "searchEmptyLabel"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: list.count === 0
            text: root.search.emptyText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: Theme.textSecondary
        }

        Rectangle { Layout.fillWidth: true; height: 1; color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.2) }

        Label {
            Layout.fillWidth: true
            text: root.search.footerText
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 11
            color: Theme.textSecondary
        }
    }
}
