import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Modos del canal" of one channel: its mode text, a reload, and a switch
// per simple mode that changes it on the server at once. The key and the
// limit ask for their value in a small prompt first. What was done is
// confirmed by snack bars, handed to the screen.
Dialog {
    id: root
    objectName: "channelModesDialog"

    property real textScale: 1
    readonly property ChannelModesDialogState modesState: modesStateItem

    // A snack bar for the screen: text, duration, Material icon ("" for
    // none), background colour ("" for the usual one).
    signal snackBarRequested(string text, int durationMs, string icon, string color)

    // Opens the modes of `channel` (as the opener spelled it) and asks the
    // server for them. False for a blank channel.
    function openFor(channel) {
        if (channel.trim().length === 0)
            return false
        modesStateItem.channel = channel
        open()
        modesStateItem.open()
        return true
    }

    function _wire(row) {
        row.textScale = Qt.binding(() => root.textScale)
        row.toggleRequested.connect(modesStateItem.setModeSwitch)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 420, 420)
    height: Math.min(implicitHeight, parent ? parent.height - 32 : implicitHeight)
    modal: true
    padding: 20
    topPadding: 12
    title: qsTr("Modos del canal")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onClosed: {
        modesStateItem.close()
        keyPrompt.close()
        limitPrompt.close()
    }

    ChannelModesDialogState {
        id: modesStateItem
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
        onKeyPromptRequested: keyPrompt.show()
        onLimitPromptRequested: limitPrompt.show()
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
                name: "shield"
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

    // The one child of the dialog's content: the dialog takes its size.
    Flickable {
        id: scroller
        objectName: "channelModesScroll"
        anchors.fill: parent
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight
        contentHeight: content.implicitHeight
        contentWidth: width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Shown only, and always, while the rows do not all fit.
        ScrollBar.vertical: ScrollBar {
            id: bar
            visible: scroller.contentHeight > scroller.height
            policy: ScrollBar.AlwaysOn
        }

        ColumnLayout {
            id: content
            // Clear of the scroll bar while the rows do not all fit.
            width: scroller.width - (bar.visible ? bar.width + 4 : 0)
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    objectName: "channelModesChannel"
                    Layout.fillWidth: true
                    text: modesStateItem.channel
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pixelSize: 15 * root.textScale
                    color: Theme.textPrimary
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "channelModesText"
                    Layout.maximumWidth: content.width / 2
                    text: modesStateItem.modeText
                    textFormat: Text.PlainText
                    font.family: "monospace"
                    font.pixelSize: 13 * root.textScale
                    color: Theme.textSecondary
                    elide: Text.ElideRight
                }
                IconButton {
                    objectName: "channelModesReload"
                    text: qsTr("Recargar modos")
                    iconName: "refresh"
                    iconColor: Theme.primaryText
                    onClicked: modesStateItem.reload()
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
            }

            Repeater {
                model: modesStateItem.modes
                delegate: ChannelModeRow { Layout.fillWidth: true }
                onItemAdded: (index, item) => root._wire(item)
            }

            Label {
                Layout.fillWidth: true
                Layout.topMargin: 4
                text: qsTr("Los cambios se aplican de inmediato.")
                textFormat: Text.PlainText
                font.italic: true
                font.pixelSize: 12 * root.textScale
                color: Theme.textSecondary
                wrapMode: Text.Wrap
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "channelModesClose"
            text: qsTr("Cerrar")
            textScale: root.textScale
            onClicked: root.close()
        }
    }

    ChannelModePrompt {
        id: keyPrompt
        objectName: "channelKeyPrompt"
        modesState: modesStateItem
        forKey: true
        title: qsTr("Establecer clave del canal")
        fieldLabel: qsTr("Escribe la clave (dejar vacío para cancelar)")
        textScale: root.textScale
    }
    ChannelModePrompt {
        id: limitPrompt
        objectName: "channelLimitPrompt"
        modesState: modesStateItem
        forKey: false
        title: qsTr("Establecer límite de usuarios")
        fieldLabel: qsTr("Máximo de usuarios simultáneos")
        textScale: root.textScale
    }
}
