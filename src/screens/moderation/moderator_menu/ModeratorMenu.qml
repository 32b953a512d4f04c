import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.qmlmodels
import Wyrmlight
import Wyrmlight.Controls

// The channel moderator's menu for one user: a shield button that opens the
// moderation actions, with the kick and channel-service dialogs. Nothing at
// all (no size) unless the own user moderates `channel`. What it asks of the
// screen (a snack bar, the ban list) goes out as signals.
Item {
    id: root
    objectName: "moderatorMenu"

    property string channel
    property string targetNick
    // Every text is drawn this many times its size.
    property real textScale: 1

    signal snackBarRequested(string text, int durationMs)
    // A snack bar carrying "Ver bans", which opens the ban list of `channel`.
    signal banListSnackBarRequested(string text, string channel)
    signal banListRequested(string channel)

    readonly property ModeratorMenuState controller: menuState
    readonly property color red: "#F44336"

    visible: menuState.isModerator
    implicitWidth: visible ? menuButton.implicitWidth : 0
    implicitHeight: visible ? menuButton.implicitHeight : 0

    ModeratorMenuState {
        id: menuState
        channel: root.channel
        targetNick: root.targetNick
        onSnackBarRequested: (text, durationMs) => root.snackBarRequested(text, durationMs)
        onBanListSnackBarRequested: (text, channel) => root.banListSnackBarRequested(text, channel)
        onBanListRequested: (channel) => root.banListRequested(channel)
        onKickDialogRequested: kickDialog.open()
        onChanServDialogRequested: chanServDialog.open()
    }

    IconButton {
        id: menuButton
        objectName: "moderatorMenuButton"
        visible: menuState.isModerator
        text: qsTr("Menú de Moderador")
        iconName: "admin_panel_settings"
        iconColor: Theme.primaryText
        onClicked: {
            // Prefixes are read again as the menu opens.
            menuState.refresh()
            menu.popup(menuButton, 0, menuButton.height)
        }
    }

    Menu {
        id: menu
        objectName: "moderatorMenuPopup"
        background: Rectangle {
            implicitWidth: 230
            radius: 8
            color: Theme.surface
            border.width: 1
            border.color: Theme.primary
        }
        Repeater {
            id: rows
            model: menuState.items
            delegate: DelegateChooser {
                role: "isDivider"
                DelegateChoice {
                    roleValue: true
                    MenuSeparator {
                        contentItem: Rectangle {
                            implicitHeight: 1
                            color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.3)
                        }
                    }
                }
                DelegateChoice {
                    roleValue: false
                    MenuItem {
                        id: row
                        required property string label
                        required property string word
                        required property string iconName
                        required property string tone
                        required property bool orangeLabel
                        required property bool itemEnabled
                        objectName: "moderatorItem_" + row.word
                        height: 44
                        text: row.label
                        enabled: row.itemEnabled
                        opacity: enabled ? 1 : 0.45
                        contentItem: Row {
                            spacing: 12
                            Icon {
                                name: row.iconName
                                size: 20
                                color: row.tone === "danger" ? "#F44336"
                                     : row.tone === "safe" ? "#4CAF50"
                                     : row.tone === "removing" ? "#FF9800"
                                     : Theme.textPrimary
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Label {
                                text: row.label
                                color: row.orangeLabel ? "#FF9800" : Theme.textPrimary
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                }
            }
            // The rows belong in the menu's own list to be laid out there.
            // A repeated row sees nothing outside itself: its action word
            // is tied to it as it is made.
            onItemAdded: (index, item) => {
                menu.insertItem(index, item)
                const entry = item as MenuItem
                const word = menuState.items.actionAt(index)
                if (entry && word !== "")
                    entry.triggered.connect(() => menuState.handleAction(word))
            }
            onItemRemoved: (index, item) => menu.removeItem(item)
        }
    }

    // --- "Expulsar usuario" ----------------------------------------------------
    Dialog {
        id: kickDialog
        objectName: "kickDialog"
        title: qsTr("Expulsar usuario")
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 32 : 400, 400)
        modal: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        padding: 24
        topPadding: 12
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
        // The field starts empty each time the dialog opens.
        onAboutToShow: kickReason.text = ""
        onOpened: kickReason.forceActiveFocus()

        background: Rectangle {
            radius: 16
            color: Theme.surface
            border.width: 1
            border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
        }
        header: Label {
            text: kickDialog.title
            color: Theme.textPrimary
            font.pixelSize: 20 * root.textScale
            font.bold: true
            padding: 24
            bottomPadding: 0
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
        }

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 12
            Label {
                objectName: "kickDialogNick"
                text: qsTr("Usuario: %1").arg(root.targetNick)
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: 15 * root.textScale
                wrapMode: Text.WrapAnywhere
                Layout.fillWidth: true
            }
            TextField {
                id: kickReason
                objectName: "kickReasonField"
                Accessible.name: qsTr("Razón (opcional)")
                Layout.fillWidth: true
                placeholderText: qsTr("Razón (opcional)")
                placeholderTextColor: Theme.textSecondary
                font.pixelSize: 14 * root.textScale
                color: Theme.textPrimary
                onAccepted: kickConfirm.clicked()
                background: Rectangle {
                    radius: 8
                    color: "transparent"
                    border.width: kickReason.activeFocus ? 2 : 1
                    border.color: kickReason.activeFocus ? Theme.primary : Theme.textSecondary
                }
            }
        }

        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            DialogTextButton {
                objectName: "kickDialogCancel"
                text: qsTr("Cancelar")
                textScale: root.textScale
                Layout.bottomMargin: 20
                onClicked: kickDialog.close()
            }
            DialogTextButton {
                id: kickConfirm
                objectName: "kickDialogConfirm"
                text: qsTr("Expulsar")
                textScale: root.textScale
                filledColor: root.red
                Layout.rightMargin: 24
                Layout.bottomMargin: 20
                // Nothing written: the dialog stays, the snack bar says why.
                onClicked: {
                    if (menuState.kick(kickReason.text))
                        kickDialog.close()
                }
            }
        }
    }

    // --- the channel service's commands -----------------------------------------
    Dialog {
        id: chanServDialog
        objectName: "chanServDialog"
        title: menuState.chanServTitle
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 32 : 420, 420)
        modal: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        padding: 24
        topPadding: 12
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
        onAboutToShow: chanServParameters.text = ""
        onOpened: chanServParameters.forceActiveFocus()

        background: Rectangle {
            radius: 16
            color: Theme.surface
            border.width: 1
            border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
        }
        header: Label {
            text: chanServDialog.title
            color: Theme.textPrimary
            font.pixelSize: 20 * root.textScale
            font.bold: true
            padding: 24
            bottomPadding: 0
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
        }

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 8
            Label {
                objectName: "chanServHint"
                text: menuState.chanServHint
                textFormat: Text.PlainText
                color: Theme.textSecondary
                font.pixelSize: 12 * root.textScale
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                objectName: "chanServExample"
                text: qsTr("Ejemplo: %1").arg(menuState.chanServExample)
                textFormat: Text.PlainText
                color: Theme.primaryText
                font.pixelSize: 12 * root.textScale
                font.italic: true
                wrapMode: Text.WrapAnywhere
                Layout.fillWidth: true
            }
            TextField {
                id: chanServParameters
                objectName: "chanServParametersField"
                Accessible.name: qsTr("Parámetros")
                Layout.fillWidth: true
                Layout.topMargin: 4
                placeholderText: qsTr("Parámetros")
                placeholderTextColor: Theme.textSecondary
                font.pixelSize: 14 * root.textScale
                color: Theme.textPrimary
                onAccepted: chanServSend.clicked()
                background: Rectangle {
                    radius: 8
                    color: "transparent"
                    border.width: chanServParameters.activeFocus ? 2 : 1
                    border.color: chanServParameters.activeFocus ? Theme.primary : Theme.textSecondary
                }
            }
        }

        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            DialogTextButton {
                objectName: "chanServDialogCancel"
                text: qsTr("Cancelar")
                textScale: root.textScale
                Layout.bottomMargin: 20
                onClicked: chanServDialog.close()
            }
            DialogTextButton {
                id: chanServSend
                objectName: "chanServDialogSend"
                text: qsTr("Enviar")
                textScale: root.textScale
                filledColor: Theme.primary
                textColor: Theme.onPrimary
                Layout.rightMargin: 24
                Layout.bottomMargin: 20
                onClicked: {
                    if (menuState.sendChanServ(menuState.chanServCommand, chanServParameters.text))
                        chanServDialog.close()
                }
            }
        }
    }
}
