pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The gift picker under the composer: the balance, the recipient and the
// catalogue. Gifts the balance does not reach are greyed out and say what
// is missing when tapped. It only chooses: gift() hands over the gift and
// the trimmed recipient, or the id -1 when it is closed.
Rectangle {
    id: root
    objectName: "giftPicker"

    property GlobalPointsService pointsService
    // The recipient the field starts with; later changes leave the field
    // until resetRecipient().
    property string initialRecipient

    signal gift(int giftId, string giftName, string recipient)
    signal snackBarRequested(string text, int durationMs)

    readonly property GiftPickerState pickerState: picker

    // The recipient field back to initialRecipient (the picker opens again).
    function resetRecipient() { recipientField.text = initialRecipient }
    // Each opening starts from the preset recipient.
    onVisibleChanged: if (visible) resetRecipient()

    implicitHeight: 380
    color: Theme.surface
    Accessible.role: Accessible.Pane
    Accessible.name: qsTr("Enviar regalo")

    GiftPickerState {
        id: picker
        pointsService: root.pointsService
        onGift: (giftId, giftName, recipient) => root.gift(giftId, giftName, recipient)
        onSnackBarRequested: (text, durationMs) => root.snackBarRequested(text, durationMs)
    }

    // The thin top border.
    Rectangle {
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: Theme.textSecondary
        opacity: 0.5
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 8

        RowLayout {
            spacing: 8
            Layout.leftMargin: 14
            Layout.rightMargin: 6
            Icon {
                name: "card_giftcard"
                size: 22
                color: Theme.primaryText
            }
            Label {
                text: qsTr("Enviar regalo")
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 16
                color: Theme.textPrimary
                Accessible.role: Accessible.Heading
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
            Rectangle {
                objectName: "giftBalanceBadge"
                radius: 12
                color: Qt.rgba(1, 0.843, 0, 0.18)
                border.color: "#FFD700"
                border.width: 1
                implicitWidth: balanceLabel.implicitWidth + 20
                implicitHeight: balanceLabel.implicitHeight + 8
                Label {
                    id: balanceLabel
                    objectName: "giftBalance"
                    anchors.centerIn: parent
                    text: "♦ " + picker.balance + " GP"
                    textFormat: Text.PlainText
                    font.bold: true
                    font.pixelSize: 13
                    color: Theme.isDark ? "#FFD700" : "#8A6D00"
                }
            }
            IconButton {
                objectName: "giftPickerClose"
                text: qsTr("Cerrar")
                iconName: "close"
                onClicked: picker.close()
            }
        }

        TextField {
            id: recipientField
            objectName: "giftRecipientField"
            Accessible.name: qsTr("Enviar a (nick)")
            placeholderText: qsTr("Enviar a (nick)")
            leftPadding: 40
            font.pixelSize: 14
            color: Theme.textPrimary
            placeholderTextColor: Theme.textSecondary
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            Component.onCompleted: text = root.initialRecipient
            background: Rectangle {
                radius: 8
                color: Theme.background
                border.width: recipientField.activeFocus ? 2 : 1
                border.color: recipientField.activeFocus ? Theme.primary : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.4)
            }
            Icon {
                name: "person"
                size: 20
                color: Theme.textSecondary
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        GridView {
            id: grid
            objectName: "giftGrid"
            readonly property int columns: 4
            readonly property real gap: 6
            clip: true
            model: picker.catalogue
            cellWidth: width / columns
            // Each cell is 0.85 times as wide as it is high.
            cellHeight: (cellWidth - gap) / 0.85 + gap
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Regalos")
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 10 - gap / 2
            Layout.rightMargin: 10 - gap / 2
            ScrollBar.vertical: ScrollBar {}

            delegate: Item {
                id: cell
                required property int index
                required property int giftId
                required property string name
                required property string emoji
                required property int price
                required property bool affordable

                width: grid.cellWidth
                height: grid.cellHeight

                Rectangle {
                    objectName: "giftCell-" + cell.giftId
                    anchors.fill: parent
                    anchors.margins: grid.gap / 2
                    radius: 10
                    color: Theme.background
                    opacity: cell.affordable ? 1 : 0.5
                    border.width: activeFocus ? 2 : 1
                    border.color: activeFocus ? Theme.focusColor
                                              : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, cell.affordable ? 0.45 : 0.15)
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: cell.name + ", " + cell.price + " GP"
                    Accessible.onPressAction: picker.choose(cell.index, recipientField.text)
                    Keys.onReturnPressed: picker.choose(cell.index, recipientField.text)
                    Keys.onEnterPressed: picker.choose(cell.index, recipientField.text)
                    Keys.onSpacePressed: picker.choose(cell.index, recipientField.text)

                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: 4
                        spacing: 2
                        EmojiImage {
                            emoji: cell.emoji
                            size: 32
                            opacity: cell.affordable ? 1 : 0.45
                            Layout.alignment: Qt.AlignHCenter
                        }
                        Label {
                            text: cell.name
                            textFormat: Text.PlainText
                            font.pixelSize: 11
                            color: cell.affordable ? Theme.textPrimary : Theme.textSecondary
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Layout.fillWidth: true
                        }
                        Rectangle {
                            radius: 8
                            color: cell.affordable ? "#FFD700" : "#9E9E9E"
                            implicitWidth: priceLabel.implicitWidth + 12
                            implicitHeight: priceLabel.implicitHeight + 2
                            Layout.alignment: Qt.AlignHCenter
                            Label {
                                id: priceLabel
                                anchors.centerIn: parent
                                text: cell.price
                                textFormat: Text.PlainText
                                font.pixelSize: 10
                                font.bold: true
                                color: cell.affordable ? "#3E2F00" : "white"
                            }
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: picker.choose(cell.index, recipientField.text)
                    }
                }
            }
        }
    }
}
