pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Plantillas de moderación": four warnings for a channel; the one chosen
// goes into the composer for the user to edit and send.
Dialog {
    id: root
    objectName: "moderationTemplatesDialog"

    property real textScale: 1

    signal snackBarRequested(string text, int durationMs, string icon, string color)
    // Replace the composer's text with `text`.
    signal composerTextRequested(string text)

    function openFor(channel) {
        templatesState.openFor(channel)
        open()
    }

    ModerationTemplatesState {
        id: templatesState
        onCloseRequested: root.close()
        onComposerTextRequested: (text) => root.composerTextRequested(text)
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 460, 460)
    height: Math.min(parent ? parent.height - 32 : implicitHeight, implicitHeight)
    modal: true
    padding: 8
    title: qsTr("Plantillas de moderación")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onOpened: list.forceActiveFocus()

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Label {
        text: root.title
        textFormat: Text.PlainText
        font.bold: true
        font.pixelSize: 18 * root.textScale
        color: Theme.textPrimary
        elide: Text.ElideRight
        padding: 20
        bottomPadding: 4
    }

    ListView {
        id: list
        objectName: "moderationTemplatesList"
        anchors.fill: parent
        implicitHeight: contentHeight
        clip: true
        model: templatesState.templates
        boundsBehavior: Flickable.StopAtBounds
        keyNavigationEnabled: true
        ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height + 1 ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
        Accessible.name: qsTr("Plantillas de moderación")
        Keys.onReturnPressed: templatesState.choose(currentIndex)
        Keys.onEnterPressed: templatesState.choose(currentIndex)

        delegate: ItemDelegate {
            id: row
            required property int index
            required property string title
            required property string body
            objectName: "moderationTemplate" + index
            width: ListView.view.width
            padding: 12
            // Room for the scroll bar when the rows overflow.
            rightPadding: list.ScrollBar.vertical.visible ? 20 : 12
            highlighted: ListView.isCurrentItem && list.activeFocus
            Accessible.name: title
            Accessible.description: body
            onClicked: templatesState.choose(index)
            background: Rectangle {
                radius: 8
                color: row.down ? Theme.focusColor : (row.hovered || row.highlighted ? Theme.hoverColor : "transparent")
            }
            contentItem: ColumnLayout {
                spacing: 4
                Label {
                    Layout.fillWidth: true
                    text: row.title
                    textFormat: Text.PlainText
                    font.pixelSize: 15 * root.textScale
                    font.weight: Font.Medium
                    color: Theme.textPrimary
                    wrapMode: Text.Wrap
                }
                Label {
                    Layout.fillWidth: true
                    text: row.body
                    textFormat: Text.PlainText
                    font.pixelSize: 12 * root.textScale
                    color: Theme.textSecondary
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "moderationTemplatesClose"
            text: qsTr("Cerrar")
            textScale: root.textScale
            onClicked: root.close()
        }
    }
}
