import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Werewolf en #werewolf": the game bot's commands as buttons in four
// groups. A button sends its line at once and the sheet stays open for the
// next one; "Votar matar" asks for the nick first.
Drawer {
    id: root
    objectName: "werewolfSheet"
    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    Component.onCompleted: root.contentItem.parent.Accessible.name = qsTr("Werewolf en #werewolf")

    property WerewolfLayerState layerState
    property real textScale: 1

    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 600
    height: Math.min(body.implicitHeight + 24, parent ? parent.height * 0.9 : 640)
    padding: 0

    onClosed: if (root.layerState) root.layerState.closeMenu()

    background: Item {
        Rectangle {
            width: Math.min(parent.width, 640)
            height: parent.height + radius
            anchors.horizontalCenter: parent.horizontalCenter
            color: Theme.surface
            radius: 16
        }
    }

    ScrollView {
        id: scroller
        Accessible.role: Accessible.Dialog
        Accessible.name: qsTr("Werewolf en #werewolf")
        width: Math.min(parent.width, 640)
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        contentWidth: availableWidth
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        ColumnLayout {
            id: body
            width: scroller.availableWidth
            spacing: 14

            // Header: the paw, the title, what the sheet is for, the X.
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 20
                Layout.leftMargin: 20
                Layout.rightMargin: 12
                spacing: 12
                Icon {
                    name: "pets"
                    size: 28 * root.textScale
                    color: Theme.readable("#4CAF50")
                    Layout.alignment: Qt.AlignTop
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Werewolf en #werewolf")
                        textFormat: Text.PlainText
                        font.pixelSize: 18 * root.textScale
                        font.bold: true
                        color: Theme.textPrimary
                        wrapMode: Text.Wrap
                    }
                    Label {
                        objectName: "werewolfSheetIntro"
                        Layout.fillWidth: true
                        text: qsTr("Comandos básicos para jugar al hombre lobo. Consulta las reglas completas en ")
                              + (root.layerState ? root.layerState.rulesPage : "") + "."
                        textFormat: Text.PlainText
                        font.pixelSize: 13 * root.textScale
                        color: Theme.textSecondary
                        wrapMode: Text.Wrap
                    }
                }
                IconButton {
                    objectName: "werewolfSheetClose"
                    iconName: "close"
                    text: qsTr("Cerrar")
                    Layout.alignment: Qt.AlignTop
                    onClicked: root.close()
                }
            }

            WerewolfCommandList {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                groups: root.layerState ? root.layerState.groups : []
                textScale: root.textScale
                onChosen: (command) => root.layerState.chooseCommand(command)
            }

            DialogTextButton {
                objectName: "werewolfSheetGuide"
                Layout.alignment: Qt.AlignRight
                Layout.rightMargin: 12
                Layout.bottomMargin: 8
                Layout.maximumWidth: body.width - 24
                text: qsTr("Ver guía completa en ") + (root.layerState ? root.layerState.rulesPage : "")
                textScale: root.textScale
                onClicked: root.layerState.openRulesPage()
            }
        }
    }
}
