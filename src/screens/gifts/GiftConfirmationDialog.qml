import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// "Enviar <regalo>": the gift's cost and what would be left of the
// balance. "Enviar regalo" is offered only while that is not negative.
Dialog {
    id: root
    objectName: "giftConfirmationDialog"

    property GiftConfirmationState confirmation
    property real textScale: 1

    title: confirmation ? confirmation.title : ""
    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 32 : 400, 400)
    modal: true
    padding: 24
    topPadding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
    background: Rectangle { radius: 16; color: Theme.surface }

    header: RowLayout {
        spacing: 12
        EmojiImage {
            objectName: "giftConfirmationEmoji"
            emoji: root.confirmation ? root.confirmation.emoji : ""
            size: 40
            Layout.leftMargin: 24
            Layout.topMargin: 24
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Layout.topMargin: 24
            Layout.rightMargin: 24
            Label {
                objectName: "giftConfirmationTitle"
                text: root.title
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 18 * root.textScale
                color: Theme.textPrimary
                elide: Text.ElideRight
                Layout.fillWidth: true
                Accessible.role: Accessible.Heading
            }
            Label {
                objectName: "giftConfirmationRecipient"
                text: root.confirmation ? root.confirmation.recipientText : ""
                textFormat: Text.PlainText
                font.pixelSize: 14 * root.textScale
                color: Theme.textSecondary
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }

    contentItem: Control {
        padding: 12
        background: Rectangle {
            radius: 12
            color: Theme.background
            border.width: 1
            border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.3)
        }
        contentItem: GridLayout {
            columns: 2
            rowSpacing: 10
            Label {
                text: qsTr("Coste:")
                textFormat: Text.PlainText
                font.pixelSize: 14 * root.textScale
                color: Theme.textSecondary
                Layout.fillWidth: true
            }
            Label {
                objectName: "giftConfirmationPrice"
                text: "♦ " + (root.confirmation ? root.confirmation.price : 0)
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 14 * root.textScale
                color: Theme.isDark ? "#FFD700" : "#8A6D00"
            }
            Label {
                text: qsTr("Te quedarán:")
                textFormat: Text.PlainText
                font.pixelSize: 14 * root.textScale
                color: Theme.textSecondary
                Layout.fillWidth: true
            }
            RowLayout {
                spacing: 4
                Label {
                    text: "♦"
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pixelSize: 14 * root.textScale
                    color: Theme.isDark ? "#FFD700" : "#8A6D00"
                }
                Label {
                    objectName: "giftConfirmationRemaining"
                    text: root.confirmation ? root.confirmation.remainingText : ""
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pixelSize: 14 * root.textScale
                    color: root.confirmation && !root.confirmation.canSend ? Theme.errorText : "#4CAF50"
                }
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        DialogTextButton {
            objectName: "giftConfirmationCancel"
            text: qsTr("Cancelar")
            textColor: Theme.textSecondary
            textScale: root.textScale
            Layout.bottomMargin: 20
            onClicked: root.close()
        }
        DialogTextButton {
            objectName: "giftConfirmationSend"
            text: qsTr("Enviar regalo")
            enabled: root.confirmation !== null && root.confirmation.canSend
            filledColor: Theme.primary
            textColor: Theme.onPrimary
            textScale: root.textScale
            Layout.rightMargin: 24
            Layout.bottomMargin: 20
            onClicked: if (root.confirmation) root.confirmation.confirm()
        }
    }

    // Escape, a tap outside and "Cancelar" send nothing.
    onClosed: if (confirmation) confirmation.cancel()
}
