import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The emoji picker under the composer: a search field, the category bar
// ("✨ Auras" and one tab per category) and the grid of the chosen category,
// of every category, or of the search results; the aura tab sets the own
// nick's aura. It never closes itself: its close buttons ask for it.
Item {
    id: root

    // A shortcode chosen (the picker stays open); the close buttons.
    signal emojiChosen(string code)
    signal closed()

    readonly property EmojiPickerState picker: pickerState
    // Inner padding of the grid; tiles and rows are 4 pixels apart.
    readonly property int _padding: 8
    // Keep equal to the grid rows' tileStep.
    readonly property int _tileStep: 44

    objectName: "emojiPicker"
    implicitHeight: 300

    // Escape from anywhere inside (the search field, a tile) asks to close,
    // as the close buttons do.
    Keys.onEscapePressed: (event) => {
        event.accepted = true
        root.closed()
    }

    EmojiPickerState {
        id: pickerState
        columns: Math.max(1, Math.floor((grid.width - 2 * root._padding + 4) / root._tileStep))
    }

    SoftShadow {
        anchors.fill: panel
        radius: 16
        blur: 10
        offsetY: -2
        color: Qt.rgba(0, 0, 0, 0.2)
    }
    Rectangle {
        id: panel
        anchors.fill: parent
        radius: 16
        color: Theme.surface
        clip: true
        // Only the top corners are round.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            // Search row.
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 52
                color: Theme.background
                radius: 16
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: parent.radius
                    color: parent.color
                }
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.2)
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 4
                    spacing: 4
                    TextField {
                        id: field
                        objectName: "emojiSearchField"
                        Accessible.name: qsTr("Buscar emoji")
                        Layout.fillWidth: true
                        placeholderText: qsTr("Buscar emoji...")
                        placeholderTextColor: Theme.textSecondary
                        color: Theme.textPrimary
                        font.pixelSize: 14
                        leftPadding: 34
                        rightPadding: clearButton.visible ? 36 : 10
                        selectByMouse: true
                        onTextChanged: pickerState.searchText = text
                        background: Rectangle {
                            implicitHeight: 38
                            radius: 8
                            color: Theme.surface
                            border.width: field.activeFocus ? 2 : 1
                            border.color: field.activeFocus ? Theme.primary
                                                            : Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.3)
                        }
                        Icon {
                            anchors.left: parent.left
                            anchors.leftMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            name: "search"
                            size: 18
                            color: Theme.textSecondary
                        }
                        IconButton {
                            id: clearButton
                            objectName: "emojiClearButton"
                            visible: pickerState.query !== ""
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            implicitWidth: 34
                            implicitHeight: 34
                            iconSize: 18
                            iconName: "clear"
                            text: qsTr("Borrar")
                            onClicked: field.clear()
                        }
                    }
                    IconButton {
                        objectName: "emojiCloseButton"
                        text: qsTr("Cerrar")
                        iconName: "close"
                        onClicked: root.closed()
                    }
                }
            }

            // Category bar, while nothing is searched.
            Rectangle {
                objectName: "emojiCategoryBar"
                visible: pickerState.query === ""
                Layout.fillWidth: true
                implicitHeight: 40
                color: Theme.background
                PickListView {
                    id: tabs
                    anchors.fill: parent
                    // A tab reports its category's name, or "" for the auras.
                    onPicked: (name) => name === "" ? pickerState.openAuras() : pickerState.selectCategory(name)
                    anchors.leftMargin: 4
                    anchors.rightMargin: 4
                    orientation: ListView.Horizontal
                    // Tabs are made as they scroll into view, not ahead:
                    // an opening builds only the ones it shows.
                    cacheBuffer: 0
                    clip: true
                    spacing: 2
                    boundsBehavior: Flickable.StopAtBounds
                    model: pickerState.tabs
                    delegate: AbstractButton {
                        id: tab
                        required property string name
                        required property bool highlighted
                        required property bool isAura
                        objectName: isAura ? "emojiAuraTab" : "emojiTab_" + name
                        text: name
                        height: tab.ListView.view.height
                        implicitWidth: label.implicitWidth + 20
                        Accessible.name: name
                        // Checked says which tab shows (a screen reader
                        // reads it from the button itself).
                        checkable: true
                        autoExclusive: true
                        checked: highlighted
                        Accessible.checkable: true
                        Accessible.checked: highlighted
                        background: Rectangle {
                            anchors.fill: parent
                            anchors.margins: 4
                            radius: 8
                            color: tab.down ? Theme.focusColor : (tab.hovered ? Theme.hoverColor : "transparent")
                        }
                        contentItem: Text {
                            id: label
                            text: tab.name
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 12
                            font.weight: tab.highlighted ? Font.Bold : Font.Medium
                            color: tab.highlighted ? Theme.primaryText : Theme.textSecondary
                        }
                        onClicked: (tab.ListView.view as PickListView).picked(tab.isAura ? "" : tab.name)
                    }
                }
            }

            // Body.
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                ListView {
                    id: grid
                    objectName: "emojiGrid"
                    anchors.fill: parent
                    anchors.leftMargin: root._padding
                    anchors.rightMargin: root._padding
                    visible: pickerState.body !== "aura" && !(pickerState.body === "search" && pickerState.resultCount === 0)
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: pickerState.grid
                    // Only the rows on screen are built: a keystroke
                    // rebinds those alone.
                    cacheBuffer: 0
                    // A row that leaves (a search with fewer results) is
                    // kept hidden for the next one that comes, with its tile
                    // views: a keystroke rebinds tiles instead of making
                    // rows of them afresh.
                    reuseItems: true
                    ScrollBar.vertical: ScrollBar { }
                    // The grid's rows are updated in place: a new listing
                    // starts at its top, as a fresh one would.
                    Connections {
                        target: pickerState
                        function onViewChanged() { grid.positionViewAtBeginning() }
                    }
                    delegate: Item {
                        id: gridRow
                        required property string kind
                        required property string text
                        required property int index
                        // A row of tiles is one tile step high (the picker's
                        // _tileStep, which sets the columns).
                        readonly property int tileStep: 44
                        width: gridRow.ListView.view.width
                        height: kind === "title" ? (index === 0 ? 26 : 34) : gridRow.tileStep
                        Text {
                            visible: gridRow.kind === "title"
                            anchors.left: parent.left
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: 6
                            text: gridRow.text
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            font.bold: true
                            color: Theme.textSecondary
                        }
                        Row {
                            visible: gridRow.kind === "tiles"
                            spacing: 4
                            // The row's model stays while its tiles change
                            // (a keystroke, a shorter last row, the row view
                            // reused for another row): a tile view whose
                            // entry changed rebinds its code and picture,
                            // and only a row that grows or shrinks makes or
                            // drops tile views at its end.
                            Repeater {
                                model: EmojiPickerTileRow {
                                    grid: gridRow.ListView.view.model
                                    row: gridRow.index
                                }
                                EmojiTile {
                                    required code
                                    required emoji
                                    required animated
                                    onChosen: (code) => root.emojiChosen(code)
                                }
                            }
                        }
                    }
                }

                Column {
                    objectName: "emojiNoResults"
                    visible: pickerState.body === "search" && pickerState.resultCount === 0
                    anchors.centerIn: parent
                    spacing: 0
                    Icon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "search_off"
                        size: 48
                        color: Theme.textSecondary
                    }
                    Item { width: 1; height: 16 }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: qsTr("No se encontraron emojis")
                        textFormat: Text.PlainText
                        font.pixelSize: 16
                        color: Theme.textSecondary
                    }
                    Item { width: 1; height: 8 }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: qsTr("Intenta con otra búsqueda")
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: Theme.textSecondary
                        opacity: 0.7
                    }
                }

                Loader {
                    id: auraLoader
                    anchors.fill: parent
                    active: pickerState.body === "aura"
                    sourceComponent: NickAuraPanel {}
                }
                Binding { target: auraLoader.item; property: "picker"; value: pickerState }
                Connections {
                    target: auraLoader.item as NickAuraPanel
                    function onBackRequested() { pickerState.closeAuras() }
                    function onCloseRequested() { root.closed() }
                }
            }
        }
    }
}
