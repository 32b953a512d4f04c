import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The GIF picker under the composer: a search field and, below it, a spinner
// while searching, the invitation to type, "Sin resultados", or the hits as
// a grid of animated thumbnails three to a row. A tap hands the tapped hit's
// full-size address to the screen; the picker never closes itself. Its state
// lives as long as the panel: the screen makes the panel when it opens and
// drops it when it closes.
Rectangle {
    id: root
    objectName: "gifPicker"

    // A hit was tapped: its full-size address.
    signal selected(string address)

    readonly property GiphyPickerState picker: pickerState
    // Grid: side margins, the gap between cells, cells 1.2 times as wide as high.
    readonly property int _margin: 8
    readonly property int _gap: 4
    readonly property real _aspect: 1.2

    implicitHeight: 280
    color: Theme.surface
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("GIFs")

    GiphyPickerState {
        id: pickerState
        onSelected: (address) => root.selected(address)
    }

    // The thin top border.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: Theme.textSecondary
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 1
        spacing: 0

        TextField {
            id: field
            objectName: "gifSearchField"
            Layout.fillWidth: true
            Layout.leftMargin: root._margin
            Layout.rightMargin: root._margin
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            enabled: pickerState.view !== GiphyPickerState.Unavailable
            opacity: enabled ? 1 : 0.5
            placeholderText: qsTr("Buscar GIFs...")
            placeholderTextColor: Theme.textSecondary
            color: Theme.textPrimary
            font.pixelSize: 14
            leftPadding: 34
            rightPadding: clearButton.visible ? 36 : 10
            selectByMouse: true
            Accessible.name: qsTr("Buscar GIFs")
            onTextChanged: pickerState.searchFor(text)
            background: Rectangle {
                implicitHeight: 38
                radius: 8
                color: Theme.background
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
                objectName: "gifClearButton"
                visible: field.text !== ""
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 34
                implicitHeight: 34
                iconSize: 18
                iconName: "close"
                text: qsTr("Borrar búsqueda")
                onClicked: field.clear()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            SmallSpinner {
                objectName: "gifLoading"
                visible: pickerState.view === GiphyPickerState.Loading
                anchors.centerIn: parent
                width: 32
                height: 32
                lineWidth: 3
                color: Theme.primary
            }
            Text {
                objectName: "gifIdleText"
                // Read by a screen reader as the picker's state.
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                visible: pickerState.view === GiphyPickerState.Idle
                anchors.centerIn: parent
                text: qsTr("Escribe para buscar GIFs")
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.textSecondary
            }
            Text {
                objectName: "gifNoResults"
                // Read by a screen reader as the picker's state.
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                visible: pickerState.view === GiphyPickerState.NoResults
                anchors.centerIn: parent
                text: qsTr("Sin resultados")
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.textSecondary
            }
            Text {
                objectName: "gifUnavailable"
                // Read by a screen reader as the picker's state.
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                visible: pickerState.view === GiphyPickerState.Unavailable
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - 2 * root._margin)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("Búsqueda de GIFs no disponible")
                textFormat: Text.PlainText
                font.pixelSize: 14
                color: Theme.textSecondary
            }

            GifResultsGrid {
                id: grid
                objectName: "gifGrid"
                visible: pickerState.view === GiphyPickerState.Results
                anchors.fill: parent
                anchors.leftMargin: root._margin
                // Each cell carries the gap on its right: the last one's
                // gap takes that much of the right margin.
                anchors.rightMargin: root._margin - root._gap
                gap: root._gap
                aspect: root._aspect
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: pickerState.results
                ScrollBar.vertical: ScrollBar { }
                onPicked: (index) => pickerState.pickHit(index)
                delegate: AbstractButton {
                    id: cell
                    required property int index
                    required property string url
                    readonly property GifResultsGrid view: GridView.view as GifResultsGrid

                    objectName: "gifResult_" + index
                    width: view ? view.tileWidth : 0
                    height: view ? view.tileHeight : 0
                    padding: 0
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTr("GIF %1 de %2").arg(index + 1).arg(view ? view.count : 0)
                    onClicked: view.picked(index)

                    background: Rectangle {
                        radius: 8
                        color: Theme.background
                    }
                    // Drawn over the background as children, not as the
                    // content item, so the thumbnail can carry an id.
                    PacedGifImage {
                        id: gif
                        objectName: "gifThumbnail"
                        anchors.fill: parent
                        url: cell.url
                        size: cell.width
                        // A thumbnail holds the pixels its cell shows, no more.
                        decodeForBox: true
                        radius: 8
                    }
                    SmallSpinner {
                        visible: !gif.hasFrame && !gif.broken
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        lineWidth: 2
                        color: Theme.primary
                    }
                    Icon {
                        visible: gif.broken
                        anchors.centerIn: parent
                        name: "broken_image"
                        size: 28
                        color: Theme.textSecondary
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: cell.down ? Theme.focusColor : Theme.hoverColor
                        visible: cell.down || cell.hovered
                    }
                }
            }
        }
    }
}
