import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The aura tab of the emoji picker: every nick aura as a tile, the current
// one marked. A tile stores and publishes the aura; "Quitar aura" and
// "Color por defecto" change only the settings held in memory.
Flickable {
    id: root

    property EmojiPickerState picker
    signal backRequested()
    signal closeRequested()

    objectName: "nickAuraPanel"
    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + 16
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar { }

    Column {
        id: column
        x: 12
        y: 4
        width: root.width - 24
        spacing: 8

        RowLayout {
            width: parent.width
            spacing: 4
            IconButton {
                objectName: "auraBackButton"
                text: qsTr("Volver a emoticonos")
                iconName: "arrow_back"
                onClicked: root.backRequested()
            }
            Label {
                text: qsTr("✨ Aura de nick")
                textFormat: Text.PlainText
                font.pixelSize: 14
                font.bold: true
                color: Theme.textPrimary
                Layout.fillWidth: true
            }
            IconButton {
                objectName: "auraCloseButton"
                text: qsTr("Cerrar")
                iconName: "close"
                onClicked: root.closeRequested()
            }
        }
        Label {
            text: qsTr("Selecciona un efecto para tu nick")
            textFormat: Text.PlainText
            font.pixelSize: 11
            color: Theme.textSecondary
        }
        Flow {
            id: auraFlow
            width: parent.width
            spacing: 8
            Repeater {
                model: root.picker ? root.picker.auras : null
                // A tapped tile chooses its aura.
                onItemAdded: (index, item) => item.chosen.connect(() => root.picker.chooseAura(item.name))
                // The tiles come with the picker, just after the panel is made:
                // place them and what follows at once, so that a tap before the
                // next frame lands on the tile it was aimed at.
                onCountChanged: {
                    auraFlow.forceLayout()
                    column.forceLayout()
                }
                delegate: Rectangle {
                    id: tile
                    required property string name
                    required property string label
                    required property string emoji
                    required property color auraColor
                    required property bool current
                    signal chosen()

                    objectName: "auraTile_" + name
                    width: 72
                    height: 64
                    radius: 10
                    color: current ? Qt.rgba(auraColor.r, auraColor.g, auraColor.b, 0.2)
                                   : (auraTap.pressed ? Theme.focusColor : Theme.surface)
                    border.width: current ? 2 : 1
                    border.color: current ? auraColor
                                          : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g,
                                                    Theme.textSecondary.b, 0.2)
                    Accessible.role: Accessible.Button
                    Accessible.name: label

                    Column {
                        anchors.centerIn: parent
                        width: parent.width - 6
                        spacing: 2
                        Text {
                            width: parent.width
                            text: tile.emoji
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            font.pixelSize: 24
                            color: Theme.textPrimary
                        }
                        Text {
                            width: parent.width
                            text: tile.label
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                            font.pixelSize: 10
                            font.bold: tile.current
                            color: tile.current ? tile.auraColor : Theme.textSecondary
                        }
                    }
                    TapHandler {
                        id: auraTap
                        onTapped: tile.chosen()
                    }
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.2)
        }
        RowLayout {
            width: parent.width
            spacing: 8
            Repeater {
                model: [
                    { name: "removeAuraButton", text: qsTr("Quitar aura"), icon: "close", tint: Theme.textSecondary },
                    { name: "defaultColorButton", text: qsTr("Color por defecto"), icon: "restore", tint: Theme.primary }
                ]
                onItemAdded: (index, item) => item.clicked.connect(
                                 () => index === 0 ? root.picker.removeAuraInMemory() : root.picker.defaultColorInMemory())
                delegate: AbstractButton {
                    id: action
                    required property var modelData
                    objectName: modelData.name
                    text: modelData.text
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 36
                    Accessible.name: text
                    background: Rectangle {
                        radius: 8
                        color: action.down ? Theme.focusColor : (action.hovered ? Theme.hoverColor : "transparent")
                        border.width: 1
                        border.color: Qt.rgba(action.modelData.tint.r, action.modelData.tint.g, action.modelData.tint.b, 0.3)
                    }
                    contentItem: Row {
                        spacing: 6
                        leftPadding: Math.max(0, (action.width - implicitWidth) / 2)
                        Icon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: action.modelData.icon
                            size: 16
                            color: action.modelData.tint
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: action.text
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: action.modelData.tint
                        }
                    }
                }
            }
        }
    }
}
