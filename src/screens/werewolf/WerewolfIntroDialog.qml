import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Bienvenido a #werewolf": what the game is and its basic commands, shown
// after joining the game's channel. "Ver comandos del juego" puts the
// command sheet in its place; a tap outside closes it.
Popup {
    id: root
    objectName: "werewolfIntroDialog"
    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    Component.onCompleted: root.contentItem.parent.Accessible.name = qsTr("Bienvenido a #werewolf")

    property WerewolfLayerState layerState
    property real textScale: 1

    // Text on the accent colour.
    readonly property color onAccent: Theme.contrastOn(Theme.accent)

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 480, 480)
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)
    modal: true
    focus: true
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onClosed: if (root.layerState) root.layerState.closeIntro()

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }

    // The one child: the popup takes its size.
    ScrollView {
        id: scroller
        anchors.fill: parent
        Accessible.role: Accessible.Dialog
        Accessible.name: qsTr("Bienvenido a #werewolf")
        contentWidth: availableWidth
        implicitHeight: body.implicitHeight
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

        ColumnLayout {
            id: body
            width: scroller.availableWidth
            spacing: 12

            RowLayout {
                Layout.fillWidth: true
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
                        text: qsTr("Bienvenido a #werewolf")
                        textFormat: Text.PlainText
                        font.pixelSize: 20 * root.textScale
                        font.bold: true
                        color: Theme.textPrimary
                        wrapMode: Text.Wrap
                    }
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Aquí se juega al clásico juego de “Hombre Lobo” directamente en IRC.")
                        textFormat: Text.PlainText
                        font.pixelSize: 13 * root.textScale
                        color: Theme.textSecondary
                        wrapMode: Text.Wrap
                    }
                }
                IconButton {
                    objectName: "werewolfIntroClose"
                    iconName: "close"
                    text: qsTr("Cerrar")
                    Layout.alignment: Qt.AlignTop
                    onClicked: root.close()
                }
            }

            Label {
                Layout.fillWidth: true
                text: qsTr("Resumen rápido del juego")
                textFormat: Text.PlainText
                font.pixelSize: 15 * root.textScale
                font.bold: true
                color: Theme.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                objectName: "werewolfIntroSummary"
                Layout.fillWidth: true
                text: qsTr("• El bot reparte roles secretos (aldeanos, hombres lobo, vidente, protectores...).\n"
                           + "• El juego alterna entre noche y día: por la noche los lobos matan, por el día el pueblo vota a quién linchar.\n"
                           + "• Ganas si tu equipo (pueblo o lobos) consigue eliminar al otro.")
                textFormat: Text.PlainText
                font.pixelSize: 13 * root.textScale
                lineHeight: 1.2
                color: Theme.textPrimary
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("Comandos básicos:")
                textFormat: Text.PlainText
                font.pixelSize: 15 * root.textScale
                font.bold: true
                color: Theme.textPrimary
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Label {
                objectName: "werewolfIntroCommands"
                Layout.fillWidth: true
                text: qsTr("• begingame / joingame / leavegame\n"
                           + "• startgame para comenzar la partida\n"
                           + "• votekill NICK para votar a quién linchar\n"
                           + "• whatami para recordar tu rol\n"
                           + "• listplayers / listscores / myscore para ver jugadores y puntuaciones")
                textFormat: Text.PlainText
                font.pixelSize: 13 * root.textScale
                lineHeight: 1.2
                color: Theme.textPrimary
                wrapMode: Text.Wrap
            }

            // One row at the right end; one above the other when the card
            // is too narrow for both.
            GridLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                columns: guideButton.implicitWidth + commandsButton.implicitWidth + 8 <= body.width ? 3 : 1
                columnSpacing: 8
                rowSpacing: 4
                Item { Layout.fillWidth: true }
                DialogTextButton {
                    id: guideButton
                    Layout.alignment: Qt.AlignRight
                    objectName: "werewolfIntroGuide"
                    text: qsTr("Ver guía completa")
                    textScale: root.textScale
                    onClicked: root.layerState.openRulesPage()
                }
                Button {
                    id: commandsButton
                    objectName: "werewolfIntroCommandsButton"
                    Layout.alignment: Qt.AlignRight
                    text: qsTr("Ver comandos del juego")
                    Accessible.name: text
                    font.pixelSize: 14 * root.textScale
                    font.weight: Font.Medium
                    leftPadding: 14
                    rightPadding: 16
                    onClicked: root.layerState.showCommandsFromIntro()
                    contentItem: RowLayout {
                        spacing: 6
                        Icon {
                            name: "play_arrow"
                            size: 20 * root.textScale
                            color: root.onAccent
                        }
                        Label {
                            text: commandsButton.text
                            textFormat: Text.PlainText
                            font: commandsButton.font
                            color: root.onAccent
                        }
                    }
                    background: Rectangle {
                        implicitHeight: 40
                        radius: 8
                        color: commandsButton.down ? Qt.darker(Theme.accent, 1.15) : Theme.accent
                        border.width: commandsButton.visualFocus ? 2 : 0
                        border.color: Theme.focusColor
                    }
                }
            }
        }
    }
}
