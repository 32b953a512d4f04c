import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Mensajes fijados": the conversation's pinned messages (for everyone,
// then on this device only) as a row of cards, each with its close button.
// Not shown without pins.
Rectangle {
    id: root
    objectName: "pinnedStrip"

    property PinnedStripModel pins
    property real textScale: 1

    visible: pins !== null && pins.count > 0
    implicitHeight: visible ? column.implicitHeight + 12 : 0
    color: Theme.surface

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 6
        spacing: 4

        Row {
            spacing: 6
            Layout.leftMargin: 6
            Icon { name: "push_pin"; size: 14; color: Theme.accentText; anchors.verticalCenter: parent.verticalCenter }
            Label {
                text: qsTr("Mensajes fijados")
                font.pixelSize: 11 * root.textScale
                font.bold: true
                color: Theme.textPrimary
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        PinnedCardList {
            objectName: "pinnedCards"
            Layout.fillWidth: true
            implicitHeight: 72
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            pins: root.pins
            textScale: root.textScale
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Mensajes fijados")
            delegate: Rectangle {
                id: card
                objectName: "pinnedCard"
                required property int index
                required property string nick
                required property string text
                required property bool shared
                readonly property PinnedCardList list: ListView.view as PinnedCardList
                readonly property real textScale: list ? list.textScale : 1
                width: 260
                height: 72
                radius: 8
                color: Theme.background
                border.width: 1
                border.color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.4)
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 8
                    anchors.rightMargin: 30
                    spacing: 2
                    Label {
                        objectName: "pinnedCardNick"
                        text: card.nick
                        textFormat: Text.PlainText
                        font.pixelSize: 11 * card.textScale
                        font.bold: true
                        color: Theme.accentText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "pinnedCardText"
                        text: card.text
                        textFormat: Text.PlainText
                        font.pixelSize: 11 * card.textScale
                        color: Theme.textPrimary
                        wrapMode: Text.Wrap
                        elide: Text.ElideRight
                        maximumLineCount: 2
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                    }
                }
                IconButton {
                    objectName: "unpinButton"
                    anchors.top: parent.top
                    anchors.right: parent.right
                    implicitWidth: 28
                    implicitHeight: 28
                    iconSize: 16
                    // A shared pin is taken away for everyone.
                    text: card.shared ? qsTr("Desfijar mensaje") : qsTr("Quitar mensaje fijado")
                    iconName: "close"
                    onClicked: if (card.list && card.list.pins) card.list.pins.unpin(card.index)
                }
            }
        }
    }
}
