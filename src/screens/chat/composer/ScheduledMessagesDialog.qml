import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Mensajes programados": the conversation's scheduled messages as cards,
// each with its delete button, and "Cancelar todos" for all of them. The
// cards and the cancellations are the state's (a ScheduledMessagesListState).
Dialog {
    id: root
    objectName: "scheduledMessagesDialog"

    property ScheduledMessagesListState listState
    property real textScale: 1

    readonly property int count: listState ? listState.count : 0

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: parent ? Math.min(parent.width - 48, 560) : 560
    modal: true
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }
    header: RowLayout {
        spacing: 10
        Item { implicitWidth: 10 }
        Icon { name: "list"; color: Theme.primaryText; Layout.topMargin: 20 }
        Label {
            text: qsTr("Mensajes programados")
            font.bold: true
            font.pixelSize: 18 * root.textScale
            color: Theme.textPrimary
            topPadding: 20
        }
        Rectangle {
            objectName: "scheduledCountBadge"
            visible: root.count > 0
            Layout.topMargin: 20
            implicitWidth: Math.max(22, badgeText.implicitWidth + 12)
            implicitHeight: 22
            radius: 11
            color: Theme.primary
            Label {
                id: badgeText
                anchors.centerIn: parent
                text: root.count
                font.pixelSize: 12 * root.textScale
                color: Theme.onPrimary
            }
        }
        Item { Layout.fillWidth: true }
    }

    onClosed: if (listState) listState.close()

    Connections {
        target: root.listState
        function onOpenRequested() { root.open() }
        function onCloseRequested() { root.close() }
    }

    ColumnLayout {
        width: parent.width
        spacing: 8

        ColumnLayout {
            objectName: "scheduledEmpty"
            visible: root.count === 0
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            spacing: 12
            Icon {
                name: "schedule"
                size: 64
                color: Theme.textSecondary
                Layout.alignment: Qt.AlignHCenter
            }
            Label {
                text: qsTr("No hay mensajes programados")
                font.pixelSize: 15 * root.textScale
                color: Theme.textSecondary
                Layout.alignment: Qt.AlignHCenter
            }
        }

        ScheduledCardList {
            objectName: "scheduledCards"
            visible: root.count > 0
            Layout.fillWidth: true
            implicitHeight: Math.min(contentHeight, root.parent ? root.parent.height - 240 : contentHeight)
            clip: true
            spacing: 8
            model: root.listState ? root.listState.cards : []
            boundsBehavior: Flickable.StopAtBounds
            textScale: root.textScale
            onCancelRequested: (messageId) => root.listState.cancel(messageId)
            delegate: Rectangle {
                id: card
                required property var modelData
                required property int index
                readonly property ScheduledCardList host: card.ListView.view as ScheduledCardList
                readonly property real textScale: card.host ? card.host.textScale : 1
                objectName: "scheduledCard_" + index
                width: ListView.view.width
                implicitHeight: cardRow.implicitHeight + 20
                radius: 10
                color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.08)
                border.width: 1
                border.color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.25)
                RowLayout {
                    id: cardRow
                    anchors.fill: parent
                    anchors.margins: 10
                    spacing: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            text: card.modelData.message
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font.pixelSize: 15 * card.textScale
                            font.weight: Font.Medium
                            color: Theme.textPrimary
                            Layout.fillWidth: true
                        }
                        Label {
                            text: qsTr("Fecha: ") + card.modelData.dateText
                            font.pixelSize: 13 * card.textScale
                            color: Theme.textSecondary
                        }
                        Label {
                            visible: card.modelData.recurring
                            text: qsTr("Recurrente: ") + card.modelData.recurrenceText
                            font.pixelSize: 13 * card.textScale
                            color: Theme.primaryText
                        }
                        Label {
                            visible: card.modelData.repetitionsText !== ""
                            text: qsTr("Repeticiones: ") + card.modelData.repetitionsText
                            font.pixelSize: 13 * card.textScale
                            color: Theme.textSecondary
                        }
                    }
                    IconButton {
                        objectName: "scheduledDelete_" + card.index
                        text: qsTr("Eliminar")
                        iconName: "delete"
                        iconColor: "#F44336"
                        onClicked: if (card.host) card.host.cancelRequested(card.modelData.id)
                    }
                }
            }
        }
    }

    footer: DialogButtonBox {
        alignment: Qt.AlignRight
        background: null
        padding: 12
        DialogTextButton {
            objectName: "scheduledCancelAll"
            visible: root.count > 0
            text: qsTr("Cancelar todos")
            textColor: "#F44336"
            textScale: root.textScale
            onClicked: root.listState.cancelAll()
        }
        DialogTextButton {
            objectName: "scheduledClose"
            text: qsTr("Cerrar")
            textScale: root.textScale
            onClicked: root.close()
        }
    }
}
