pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Gestión de Robots": the nicks treated as robots, one card each, and the
// dialogs to add, edit and delete one. The page owns no data: the cards
// follow the stored list.
SettingsSectionPage {
    id: root
    objectName: "robotsSettingsScreen"
    title: qsTr("Gestión de Robots")
    focus: true

    readonly property RobotsSettingsState controller: robots

    function withAlpha(c, a) { return Qt.rgba(c.r, c.g, c.b, a) }

    RobotsSettingsState {
        id: robots
        onSnackBarRequested: (text, ms, icon, color) => root.showSnack(text, ms, icon, color)
    }

    // Opens the icon selector for `nick` (as typed); `done(icon)` gets the
    // saved icon, or "" when the user went back.
    function chooseIcon(nick, done) {
        const view = root.StackView.view
        if (!view)
            return
        const page = view.push(iconSelectorPage, { nick: nick })
        let chosen = ""
        page.iconChosen.connect((icon) => { chosen = icon })
        page.pageLeft.connect(() => { if (done) done(chosen) })
    }

    // --- header --------------------------------------------------------------
    Rectangle {
        id: headerBox
        objectName: "robotsHeader"
        radius: 12
        color: root.withAlpha(Theme.primary, 0.1)
        implicitHeight: headerRow.implicitHeight + 32
        Layout.fillWidth: true
        RowLayout {
            id: headerRow
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12
            Icon {
                name: "info"
                size: 20
                color: Theme.primaryText
                Layout.alignment: Qt.AlignTop
            }
            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                Label {
                    text: qsTr("Robots por defecto")
                    color: Theme.textPrimary
                    font.pixelSize: 16
                    font.bold: true
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "robotsHeaderText"
                    text: robots.headerText
                    textFormat: Text.PlainText
                    color: Theme.textSecondary
                    font.pixelSize: 14
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }
        }
    }

    // --- the list ------------------------------------------------------------
    ColumnLayout {
        objectName: "robotsEmpty"
        visible: robots.robots.count === 0
        spacing: 8
        Layout.fillWidth: true
        Layout.topMargin: 48
        Icon {
            name: "smart_toy"
            size: 64
            color: Theme.textSecondary
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: qsTr("No hay robots configurados")
            color: Theme.textPrimary
            font.pixelSize: 18
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: qsTr("Añade robots para asignarles iconos personalizados")
            color: Theme.textSecondary
            font.pixelSize: 14
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
    }

    // The list scrolls by itself and makes only the cards in view, so that a
    // long list stays quick.
    ListView {
        id: list
        objectName: "robotsList"
        visible: robots.robots.count > 0
        model: robots.robots
        spacing: 12
        clip: true
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.preferredHeight: Math.max(160, root.availableHeight - headerBox.height - 12 - 24 - 16)
        // Room for the floating button below the last card.
        bottomMargin: 72
        delegate: ItemDelegate {
            id: card
            required property string nick
            required property string glyph
            required property string host
            required property string subtitle
            required property bool showsRobotPicture
            required property url iconPicture
            objectName: "robot_" + nick
            width: ListView.view.width
            padding: 12
            focusPolicy: Qt.StrongFocus
            Accessible.name: nick
            onClicked: robotDialog.showEdit(card.nick, card.host, card.glyph)
            Keys.onReturnPressed: robotDialog.showEdit(card.nick, card.host, card.glyph)
            background: Rectangle {
                radius: 12
                color: Theme.surface
                border.width: card.visualFocus ? 2 : 0
                border.color: Theme.primary
            }
            contentItem: RowLayout {
                spacing: 12
                RobotIconCircle {
                    size: 50
                    icon: card.glyph
                    picture: card.iconPicture
                    showsRobotPicture: card.showsRobotPicture
                    textSize: 24
                }
                ColumnLayout {
                    spacing: 2
                    Layout.fillWidth: true
                    Label {
                        text: card.nick
                        textFormat: Text.PlainText
                        color: Theme.textPrimary
                        font.bold: true
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "robotSubtitle"
                        text: card.subtitle
                        textFormat: Text.PlainText
                        color: Theme.textSecondary
                        font.pixelSize: 12
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
                IconButton {
                    objectName: "editRobot"
                    text: qsTr("Editar")
                    iconName: "edit"
                    iconColor: Theme.primaryText
                    onClicked: robotDialog.showEdit(card.nick, card.host, card.glyph)
                }
                IconButton {
                    objectName: "deleteRobot"
                    text: qsTr("Eliminar")
                    iconName: "delete"
                    iconColor: "#e53935"
                    onClicked: deleteDialog.show(card.nick)
                }
            }
        }
    }

    RoundButton {
        id: addButton
        objectName: "addRobotButton"
        parent: root.contentItem
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        width: 56
        height: 56
        Accessible.name: qsTr("Añadir Robot")
        onClicked: robotDialog.showAdd()
        contentItem: Icon { name: "add"; size: 28; color: Theme.onPrimary }
        background: Rectangle { radius: 28; color: Theme.primary }
    }

    // --- add and edit --------------------------------------------------------
    SettingsDialog {
        id: robotDialog
        objectName: "robotDialog"
        // The nick the edited robot had when the dialog opened; empty when
        // adding.
        property string editedNick
        property bool editing: false
        property string chosenIcon: "🤖"
        title: editing ? qsTr("Editar Robot: ") + editedNick : qsTr("Añadir Robot")

        function showAdd() {
            editing = false
            editedNick = ""
            nickField.text = ""
            hostField.text = ""
            chosenIcon = "🤖"
            open()
            nickField.forceActiveFocus()
        }
        function showEdit(nick, host, icon) {
            editing = true
            editedNick = nick
            nickField.text = nick
            hostField.text = host
            chosenIcon = icon
            open()
            nickField.forceActiveFocus()
        }
        function save() {
            // A blank nick: nothing happens and the dialog stays.
            const saved = editing ? robots.update(editedNick, nickField.text, hostField.text, chosenIcon)
                                  : robots.add(nickField.text, hostField.text, chosenIcon)
            if (saved)
                close()
        }
        // The selector is a page of its own: the dialog steps aside while it
        // is shown and comes back with what was typed.
        function selectIcon() {
            close()
            root.chooseIcon(nickField.text, (icon) => {
                if (icon !== "")
                    robotDialog.chosenIcon = icon
                robotDialog.open()
            })
        }

        ColumnLayout {
            width: parent.width
            spacing: 8
            TextField {
                id: nickField
                objectName: "robotNickField"
                placeholderText: robotDialog.editing ? qsTr("Nick del robot") : robots.nickHint
                selectByMouse: true
                Layout.fillWidth: true
                Accessible.name: qsTr("Nick del robot")
                onAccepted: robotDialog.save()
            }
            Label { text: qsTr("Nick del robot"); color: Theme.textSecondary; font.pixelSize: 12 }
            TextField {
                id: hostField
                objectName: "robotHostField"
                placeholderText: robotDialog.editing ? qsTr("Host/IP (opcional)") : robots.hostHint
                selectByMouse: true
                Layout.fillWidth: true
                Layout.topMargin: 8
                Accessible.name: qsTr("Host/IP (opcional)")
                onAccepted: robotDialog.save()
            }
            Label { text: qsTr("Host/IP (opcional)"); color: Theme.textSecondary; font.pixelSize: 12 }
            Label {
                text: qsTr("Si se especifica, solo se detectará si el host contiene este texto")
                color: Theme.textSecondary
                font.pixelSize: 12
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 12
                Layout.topMargin: 8
                Label { text: qsTr("Icono:"); color: Theme.textPrimary; font.bold: true }
                RobotIconCircle {
                    objectName: "robotDialogIcon"
                    size: 80
                    textSize: 40
                    icon: robotDialog.chosenIcon
                    picture: robots.iconPicture(robotDialog.chosenIcon)
                    showsRobotPicture: false
                    TapHandler { onTapped: robotDialog.selectIcon() }
                }
                DialogTextButton {
                    objectName: "selectRobotIcon"
                    text: qsTr("Seleccionar icono")
                    onClicked: robotDialog.selectIcon()
                }
            }
        }
        actions: [
            DialogTextButton {
                text: qsTr("Cancelar")
                onClicked: robotDialog.close()
            },
            DialogTextButton {
                objectName: "saveRobot"
                text: qsTr("Guardar")
                onClicked: robotDialog.save()
            }
        ]
    }

    // --- delete --------------------------------------------------------------
    SettingsDialog {
        id: deleteDialog
        objectName: "deleteRobotDialog"
        property string nick
        title: qsTr("Eliminar Robot")
        function show(nick) {
            deleteDialog.nick = nick
            open()
        }
        Label {
            width: parent.width
            text: qsTr("¿Eliminar el robot \"%1\"?").arg(deleteDialog.nick)
            textFormat: Text.PlainText
            color: Theme.textPrimary
            wrapMode: Text.Wrap
        }
        actions: [
            DialogTextButton {
                text: qsTr("Cancelar")
                onClicked: deleteDialog.close()
            },
            DialogTextButton {
                objectName: "confirmDeleteRobot"
                text: qsTr("Eliminar")
                textColor: "#e53935"
                onClicked: {
                    deleteDialog.close()
                    robots.remove(deleteDialog.nick)
                }
            }
        ]
    }

    Component {
        id: iconSelectorPage
        IconSelectorScreen {}
    }
}
