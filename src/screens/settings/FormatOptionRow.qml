pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// A row of equal option tiles of which one is selected (the message
// formats): a large icon over the label; the selected one is tinted and
// framed in the primary colour with a check mark under its label.
RowLayout {
    id: root

    property ChoiceRowsModel model

    spacing: 12
    Layout.fillWidth: true

    Repeater {
        model: root.model
        delegate: AbstractButton {
            id: tile
            required property int index
            required property var model
            objectName: "option_" + model.key
            text: model.label
            // Checked says which option is on (a screen reader reads it from
            // the button itself); exclusive, so pressing the chosen one
            // keeps it.
            checkable: true
            autoExclusive: true
            checked: tile.model.selected
            focusPolicy: Qt.StrongFocus
            padding: 12
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Accessible.role: Accessible.RadioButton
            Accessible.checkable: true
            Accessible.checked: tile.model.selected
            onClicked: root.model.choose(tile.index)
            Keys.onReturnPressed: root.model.choose(tile.index)
            Keys.onEnterPressed: root.model.choose(tile.index)

            background: Rectangle {
                radius: 12
                color: tile.model.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.2) : Theme.surface
                border.width: tile.model.selected || tile.visualFocus ? 2 : 1
                border.color: tile.model.selected || tile.visualFocus
                              ? Theme.primary
                              : Qt.rgba(Theme.textPrimary.r, Theme.textPrimary.g, Theme.textPrimary.b, 0.2)
            }
            contentItem: ColumnLayout {
                spacing: 6
                Icon {
                    name: tile.model.icon
                    size: 32
                    color: tile.model.selected ? Theme.primaryText : Theme.textSecondary
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    text: tile.text
                    color: tile.model.selected ? Theme.primaryText : Theme.textPrimary
                    font.bold: tile.model.selected
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
                // The check mark keeps its room on every tile, so the tiles
                // stay the same height.
                Icon {
                    name: "check_circle"
                    size: 20
                    color: Theme.primaryText
                    opacity: tile.model.selected ? 1 : 0
                    Layout.alignment: Qt.AlignHCenter
                }
            }
        }
    }
}
