pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Menú IRCop": a sheet from the bottom edge, 90 % of the screen high, with
// the operator tiles in their sections. openMenu() reads the operator flag
// once (subtitle and warning banner); the staff gate was passed before it
// is called. A tile's dialog opens over the sheet or after it closed, as
// IRCOpMenuState decides.
Drawer {
    id: root
    objectName: "ircOpMenu"
    // A popup has no title: its item, the node a screen reader meets,
    // carries the name.
    Component.onCompleted: root.contentItem.parent.Accessible.name = qsTr("Menú IRCop")

    property real textScale: 1
    readonly property IRCOpMenuState menuState: menuLogic

    signal snackBarRequested(string text, int durationMs, string icon, string color)
    // A tile's command dialog (`id` of the menu's table) or results window.
    signal commandDialogRequested(string id)
    signal resultsRequested(string title)
    signal operDialogRequested()
    // "Panel de Administración": the staff page.
    signal staffPanelRequested()

    function openMenu() {
        menuLogic.refresh()
        tiles.positionViewAtBeginning()
        root.open()
    }

    edge: Qt.BottomEdge
    modal: true
    width: parent ? parent.width : 560
    height: (parent ? parent.height : 720) * 0.9
    padding: 0

    IRCOpMenuState {
        id: menuLogic
        onCloseRequested: root.close()
        onCommandDialogRequested: (id) => root.commandDialogRequested(id)
        onResultsRequested: (title) => root.resultsRequested(title)
        onStaffPanelRequested: root.staffPanelRequested()
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }

    background: Item {
        Rectangle {
            width: Math.min(parent.width, 640)
            height: parent.height + radius
            anchors.horizontalCenter: parent.horizontalCenter
            radius: 20
            color: Theme.surface
        }
    }

    ColumnLayout {
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 640)
        height: parent.height
        spacing: 0

        // --- header -------------------------------------------------------
        Item {
            Layout.fillWidth: true
            implicitHeight: header.implicitHeight + 32
            clip: true
            // Rounded at the top only: the lower corners are cut off.
            Rectangle {
                width: parent.width
                height: parent.height + radius
                radius: 20
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: Theme.primary }
                    GradientStop { position: 1.0; color: Theme.secondary }
                }
            }
            RowLayout {
                id: header
                anchors.fill: parent
                anchors.margins: 16
                spacing: 12
                Icon {
                    name: "admin_panel_settings"
                    size: 32
                    color: Theme.onBand
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        objectName: "ircOpMenuTitle"
                        Layout.fillWidth: true
                        text: qsTr("Menú IRCop")
                        textFormat: Text.PlainText
                        color: Theme.onBand
                        font.pixelSize: Math.round(20 * root.textScale)
                        font.bold: true
                        elide: Text.ElideRight
                        Accessible.role: Accessible.Heading
                    }
                    Label {
                        objectName: "ircOpMenuSubtitle"
                        Layout.fillWidth: true
                        text: menuLogic.subtitle
                        textFormat: Text.PlainText
                        color: Theme.onBand
                        opacity: 0.9
                        font.pixelSize: Math.round(13 * root.textScale)
                        wrapMode: Text.Wrap
                    }
                }
                IconButton {
                    objectName: "ircOpMenuClose"
                    iconName: "close"
                    iconColor: Theme.onBand
                    text: qsTr("Cerrar")
                    onClicked: root.close()
                }
            }
        }

        // --- not an operator yet -----------------------------------------
        Rectangle {
            objectName: "ircOpMenuBanner"
            visible: !menuLogic.isIRCOp
            Layout.fillWidth: true
            Layout.margins: 12
            implicitHeight: banner.implicitHeight + 24
            radius: 8
            color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.15)
            border.width: 1
            border.color: Theme.accent
            Accessible.role: Accessible.AlertMessage
            Accessible.name: bannerTitle.text + ". " + bannerDetail.text
            RowLayout {
                id: banner
                anchors.fill: parent
                anchors.margins: 12
                spacing: 12
                Icon {
                    name: "warning"
                    size: 24
                    color: Theme.accentText
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        id: bannerTitle
                        Layout.fillWidth: true
                        text: qsTr("No estás identificado como IRCop")
                        textFormat: Text.PlainText
                        color: Theme.textPrimary
                        font.pixelSize: Math.round(14 * root.textScale)
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                    Label {
                        id: bannerDetail
                        Layout.fillWidth: true
                        text: qsTr("Usa /oper nick contraseña o el menú de perfil para autenticarte")
                        textFormat: Text.PlainText
                        color: Theme.textSecondary
                        font.pixelSize: Math.round(12 * root.textScale)
                        wrapMode: Text.Wrap
                    }
                }
            }
        }

        // --- the tiles, by section -----------------------------------------
        ListView {
            id: tiles
            objectName: "ircOpMenuTiles"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: menuLogic.items
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Accessible.name: qsTr("Comandos de operador")

            delegate: ColumnLayout {
                id: entry
                required property string section
                required property string sectionIcon
                required property bool firstInSection
                required property string tileId
                required property string title
                required property string subtitle
                required property string iconName
                required property string tileColor
                readonly property color tint: entry.tileColor === "" ? Theme.primary : entry.tileColor
                width: ListView.view.width
                spacing: 0

                // The section's header, above its first tile.
                RowLayout {
                    visible: entry.firstInSection
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 16
                    Layout.bottomMargin: 4
                    spacing: 8
                    Icon {
                        name: entry.sectionIcon
                        size: 20
                        color: Theme.primaryText
                    }
                    Label {
                        Layout.fillWidth: true
                        text: entry.section
                        textFormat: Text.PlainText
                        color: Theme.primaryText
                        font.pixelSize: Math.round(15 * root.textScale)
                        font.bold: true
                        elide: Text.ElideRight
                        Accessible.role: Accessible.Heading
                        Accessible.name: text
                    }
                }

                ItemDelegate {
                    id: tile
                    objectName: "ircOpTile_" + entry.tileId
                    Layout.fillWidth: true
                    leftPadding: 16
                    rightPadding: 16
                    text: entry.title
                    Accessible.name: entry.title
                    Accessible.description: entry.subtitle
                    onClicked: menuLogic.choose(entry.tileId)
                    contentItem: RowLayout {
                        spacing: 12
                        Rectangle {
                            implicitWidth: 36
                            implicitHeight: 36
                            radius: 8
                            color: Qt.rgba(entry.tint.r, entry.tint.g, entry.tint.b, 0.15)
                            Icon {
                                anchors.centerIn: parent
                                name: entry.iconName
                                size: 20
                                color: entry.tint
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 0
                            Label {
                                Layout.fillWidth: true
                                text: entry.title
                                textFormat: Text.PlainText
                                font.pixelSize: Math.round(15 * root.textScale)
                                font.bold: true
                                color: Theme.textPrimary
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: entry.subtitle
                                textFormat: Text.PlainText
                                font.pixelSize: Math.round(12 * root.textScale)
                                color: Theme.textSecondary
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }
        }
    }
}
