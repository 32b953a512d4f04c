pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The icon of one nick: a preview, the packaged avatar pictures and the
// emoji palette. "Guardar" keeps the choice and hands it back through
// `iconChosen` before the page leaves; leaving any other way hands back
// nothing.
SettingsSectionPage {
    id: root
    objectName: "iconSelectorScreen"
    title: selector.title
    focus: true

    // The nick exactly as the opening page has it.
    property alias nick: selector.nick
    readonly property IconSelectorState controller: selector

    signal iconChosen(string icon)
    // The page left the page stack, with or without a choice.
    signal pageLeft()
    StackView.onRemoved: root.pageLeft()

    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    IconSelectorState {
        id: selector
        onSnackBarRequested: (text) => root.showSnack(text, 2000, "check_circle", Theme.primary)
    }

    function save() {
        const icon = selector.save()
        if (icon === "")
            return
        root.iconChosen(icon)
        root.goBack()
    }

    // --- preview -------------------------------------------------------------
    Rectangle {
        objectName: "iconPreviewHeader"
        radius: 16
        implicitHeight: headerColumn.implicitHeight + 48
        Layout.fillWidth: true
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.primary }
            GradientStop { position: 1; color: Theme.secondary }
        }
        ColumnLayout {
            id: headerColumn
            anchors.centerIn: parent
            spacing: 8
            Rectangle {
                objectName: "iconPreview"
                implicitWidth: 120
                implicitHeight: 120
                radius: 60
                color: Qt.rgba(1, 1, 1, 0.2)
                border.width: 3
                border.color: Qt.rgba(1, 1, 1, 0.3)
                Layout.alignment: Qt.AlignHCenter
                Label {
                    objectName: "iconPreviewText"
                    anchors.centerIn: parent
                    visible: previewPicture.status !== Image.Ready
                    text: selector.previewText
                    textFormat: Text.PlainText
                    color: Theme.onBand
                    font.pixelSize: 60
                }
                Image {
                    id: previewPicture
                    objectName: "iconPreviewPicture"
                    anchors.fill: parent
                    anchors.margins: 3
                    source: selector.previewPicture
                    sourceSize.width: 240
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    visible: status === Image.Ready
                }
            }
            Label {
                text: qsTr("Vista previa")
                color: Theme.onBand
                font.pixelSize: 16
                font.bold: true
                Layout.alignment: Qt.AlignHCenter
            }
            Button {
                objectName: "removeCustomIcon"
                visible: selector.hasStoredIcon
                text: qsTr("Eliminar icono personalizado")
                Layout.alignment: Qt.AlignHCenter
                onClicked: selector.removeIcon()
            }
        }
    }

    // --- avatar pictures -----------------------------------------------------
    Label {
        text: qsTr("Avatares")
        color: Theme.textPrimary
        font.pixelSize: 18
        font.bold: true
        Layout.topMargin: 8
        Accessible.role: Accessible.Heading
    }
    ListView {
        objectName: "avatarStrip"
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        implicitHeight: 88
        Layout.fillWidth: true
        model: selector.avatars
        delegate: ItemDelegate {
            id: tile
            required property string glyph
            required property string label
            required property url picture
            required property bool selected
            objectName: "avatarTile"
            width: 72
            height: 88
            padding: 0
            Accessible.name: label
            // Checked says which icon is chosen (a screen reader reads it
            // from the tile itself); exclusive, so pressing the chosen one
            // keeps it.
            checkable: true
            autoExclusive: true
            checked: tile.selected
            onClicked: selector.select(tile.glyph)
            background: null
            contentItem: ColumnLayout {
                spacing: 2
                Rectangle {
                    implicitWidth: 72
                    implicitHeight: 72
                    radius: 12
                    clip: true
                    color: tile.selected ? root.withAlpha(Theme.primary, 0.3) : Theme.surface
                    border.width: tile.selected ? 2 : 1
                    border.color: tile.selected ? Theme.primary : root.withAlpha(Theme.surface, 0.3)
                    Image {
                        id: tileImage
                        anchors.fill: parent
                        anchors.margins: 2
                        source: tile.picture
                        sourceSize.width: 144
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                    }
                    Icon {
                        anchors.centerIn: parent
                        visible: tileImage.status === Image.Error
                        name: "broken_image"
                        size: 32
                        color: Theme.textSecondary
                    }
                }
                Label {
                    text: tile.label
                    textFormat: Text.PlainText
                    color: Theme.textPrimary
                    font.pixelSize: 11
                    font.bold: tile.selected
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    maximumLineCount: 1
                    Layout.preferredWidth: 72
                }
            }
        }
    }

    // --- emoji palette -------------------------------------------------------
    GridLayout {
        id: grid
        objectName: "iconPalette"
        readonly property real cell: Math.floor((width - 5 * 8) / 6)
        columns: 6
        rowSpacing: 8
        columnSpacing: 8
        Layout.fillWidth: true
        Layout.topMargin: 8
        // Room for the floating button below the last row.
        Layout.bottomMargin: 64
        Repeater {
            model: selector.palette
            delegate: ItemDelegate {
                id: cellItem
                required property string glyph
                required property bool selected
                objectName: "paletteCell"
                padding: 0
                Layout.preferredWidth: grid.cell
                Layout.preferredHeight: grid.cell
                Accessible.name: glyph
                checkable: true
                autoExclusive: true
                checked: cellItem.selected
                onClicked: selector.select(cellItem.glyph)
                background: Rectangle {
                    radius: 12
                    color: cellItem.selected ? root.withAlpha(Theme.primary, 0.3) : Theme.surface
                    border.width: cellItem.selected ? 2 : (cellItem.visualFocus ? 2 : 1)
                    border.color: cellItem.selected || cellItem.visualFocus ? Theme.primary : root.withAlpha(Theme.surface, 0.3)
                }
                contentItem: Label {
                    text: cellItem.glyph
                    textFormat: Text.PlainText
                    font.pixelSize: 32
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }
    }

    Button {
        id: saveButton
        objectName: "saveIcon"
        parent: root.contentItem
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        enabled: selector.canSave
        text: qsTr("Guardar")
        highlighted: true
        onClicked: root.save()
        contentItem: RowLayout {
            spacing: 8
            Icon { name: "check"; size: 20; color: Theme.onPrimary }
            Label { text: saveButton.text; color: Theme.onPrimary; font.bold: true }
        }
        background: Rectangle {
            radius: 16
            color: Theme.primary
            opacity: saveButton.enabled ? 1 : 0.4
        }
    }
}
