pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Accesibilidad": reduced motion and the chat text scale.
ColumnLayout {
    spacing: 4
    Layout.fillWidth: true

    AccessibilitySectionState {
        id: access
    }
    SwitchRowsColumn {
        model: access.switches
    }
    Label {
        text: qsTr("Escala de texto del chat")
        color: Theme.textPrimary
        font.pixelSize: 16
        font.weight: Font.DemiBold
        Layout.topMargin: 12
    }
    Label {
        text: qsTr("Ajusta el tamaño global del texto en los mensajes")
        color: Theme.textSecondary
        font.pixelSize: 12
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    Flow {
        objectName: "fontSizeChoices"
        spacing: 8
        Layout.fillWidth: true
        Layout.topMargin: 8
        Repeater {
            model: access.fontSizes
            delegate: AbstractButton {
                id: chip
                required property int index
                required property var model
                objectName: "fontSize_" + model.key
                text: model.label
                focusPolicy: Qt.StrongFocus
                leftPadding: 12
                rightPadding: 14
                topPadding: 8
                bottomPadding: 8
                Accessible.role: Accessible.RadioButton
                // Checked says which size is on (a screen reader reads it
                // from the button itself); exclusive, so pressing the chosen
                // one keeps it.
                checkable: true
                autoExclusive: true
                checked: chip.model.selected
                Accessible.checkable: true
                Accessible.checked: chip.model.selected
                onClicked: access.fontSizes.choose(chip.index)
                Keys.onReturnPressed: access.fontSizes.choose(chip.index)
                Keys.onEnterPressed: access.fontSizes.choose(chip.index)
                background: Rectangle {
                    radius: height / 2
                    color: chip.model.selected ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.3) : Theme.surface
                    border.width: chip.visualFocus ? 2 : 1
                    border.color: chip.visualFocus
                                  ? Theme.primary
                                  : Qt.rgba(Theme.textPrimary.r, Theme.textPrimary.g, Theme.textPrimary.b, 0.25)
                }
                contentItem: Row {
                    spacing: 6
                    Icon {
                        visible: chip.model.selected
                        name: "check"
                        size: 18
                        color: Theme.primaryText
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        text: chip.text
                        color: Theme.textPrimary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }
}
