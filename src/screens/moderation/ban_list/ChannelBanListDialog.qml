import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Lista de baneados" of one channel: the bans as the server lists them,
// each with its remove button, a reload, and "Añadir ban", which opens the
// add-ban dialog. What the user did is confirmed by snack bars, handed to
// the screen.
Dialog {
    id: root
    objectName: "banListDialog"

    property real textScale: 1
    readonly property BanListState listState: banState

    // A snack bar for the screen: text, duration, Material icon ("" for
    // none), background colour ("" for the usual one).
    signal snackBarRequested(string text, int durationMs, string icon, string color)

    // Opens the list of `channel` (as the opener spelled it) and asks the
    // server for it.
    function show(channel) {
        banState.channel = channel
        open()
        banState.open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 440, 440)
    modal: true
    padding: 20
    topPadding: 12
    title: qsTr("Lista de baneados")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: banState.close()

    BanListState {
        id: banState
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
        onAddBanDialogRequested: addBan.show()
    }

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Item {
        implicitHeight: headerRow.implicitHeight + 20
        RowLayout {
            id: headerRow
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            spacing: 10
            Icon {
                name: "gavel"
                size: 24 * root.textScale
                color: Theme.primaryText
            }
            Label {
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 18 * root.textScale
                color: Theme.textPrimary
                elide: Text.ElideRight
            }
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                objectName: "banListChannel"
                Layout.fillWidth: true
                text: banState.channel
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 15 * root.textScale
                color: Theme.textPrimary
                elide: Text.ElideRight
            }
            Label {
                objectName: "banListCount"
                text: banState.countText
                textFormat: Text.PlainText
                font.pixelSize: 13 * root.textScale
                color: Theme.textSecondary
            }
            IconButton {
                objectName: "banListReload"
                text: qsTr("Recargar lista de bans")
                iconName: "refresh"
                iconColor: Theme.primaryText
                onClicked: banState.reload()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
        }

        Item {
            objectName: "banListEmpty"
            visible: banState.count === 0
            Layout.fillWidth: true
            implicitHeight: emptyColumn.implicitHeight + 32
            Column {
                id: emptyColumn
                anchors.centerIn: parent
                spacing: 8
                Icon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "verified_user"
                    size: 48 * root.textScale
                    color: Theme.readable("#4CAF50")
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("No hay usuarios baneados")
                    textFormat: Text.PlainText
                    font.pixelSize: 14 * root.textScale
                    color: Theme.textSecondary
                }
            }
        }

        BanListView {
            id: list
            objectName: "banListRows"
            visible: banState.count > 0
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(contentHeight,
                                             root.parent ? Math.max(120, root.parent.height - 320) : 400)
            textScale: root.textScale
            clip: true
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            model: banState.bans
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Baneados")
            // Always shown while the rows do not all fit, so that a long
            // list is seen to go on.
            ScrollBar.vertical: ScrollBar {
                policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }
            onUnbanRequested: (mask) => banState.unban(mask)

            delegate: BanRow { }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "banListAdd"
            text: qsTr("Añadir ban")
            textScale: root.textScale
            onClicked: banState.showAddBanDialog()
        }
        DialogTextButton {
            objectName: "banListClose"
            text: qsTr("Cerrar")
            textScale: root.textScale
            onClicked: root.close()
        }
    }

    AddBanDialog {
        id: addBan
        listState: banState
        textScale: root.textScale
    }
}
