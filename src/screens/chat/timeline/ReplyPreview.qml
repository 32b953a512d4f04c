import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The answered message above a reply: its nick, its text cut short, the
// edit and pin marks and the count of its answers. A tap shows it whole.
// Drawn only while the row's `replyPreview` is shown.
Item {
    id: root
    objectName: "replyPreview"

    // { nick, text, fullText, edited, pinned, count, countText, title }.
    property rowReply preview
    property real textScale: 1

    // Drawn on the own bubble's primary fill: the ink of that fill instead.
    property bool onOwnColour: false

    readonly property color primary: onOwnColour ? Theme.onPrimary : Theme.primaryText
    readonly property color secondary: onOwnColour ? Qt.rgba(Theme.onPrimary.r, Theme.onPrimary.g, Theme.onPrimary.b, 0.8)
                                                   : Theme.textSecondary
    function tint(alpha) { return Qt.rgba(primary.r, primary.g, primary.b, alpha) }

    implicitHeight: box.implicitHeight + 12
    implicitWidth: 320

    Rectangle {
        id: box
        y: 8
        width: parent.width
        implicitHeight: boxRow.implicitHeight + 20
        radius: 10
        border.width: 1.5
        border.color: root.tint(0.3)
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: root.tint(0.15) }
            GradientStop { position: 1; color: root.tint(0.08) }
        }

        RowLayout {
            id: boxRow
            x: 10
            y: 10
            width: parent.width - 20
            spacing: 10
            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 24
                implicitHeight: 24
                radius: 6
                color: root.tint(0.2)
                Icon { anchors.centerIn: parent; name: "reply"; size: 16; color: root.primary }
            }
            Column {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4
                Row {
                    spacing: 4
                    Label {
                        objectName: "replyPreviewNick"
                        text: root.preview.nick
                        textFormat: Text.PlainText
                        font.pixelSize: 12 * root.textScale
                        font.bold: true
                        color: root.primary
                    }
                    Icon {
                        visible: root.preview.edited
                        name: "edit"
                        size: 10
                        anchors.verticalCenter: parent.verticalCenter
                        color: Qt.rgba(root.secondary.r, root.secondary.g, root.secondary.b, 0.6)
                    }
                    Icon {
                        visible: root.preview.pinned
                        name: "push_pin"
                        size: 10
                        anchors.verticalCenter: parent.verticalCenter
                        color: root.primary
                    }
                }
                Label {
                    objectName: "replyPreviewText"
                    width: parent.width
                    text: root.preview.text
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.italic: true
                    font.pixelSize: 11 * root.textScale
                    color: root.secondary
                }
            }
            Icon {
                Layout.alignment: Qt.AlignTop
                name: "arrow_forward"
                size: 12
                color: root.tint(0.5)
            }
            Rectangle {
                objectName: "replyCountPill"
                Layout.alignment: Qt.AlignTop
                visible: root.preview.count > 0
                implicitWidth: pill.implicitWidth + 12
                implicitHeight: pill.implicitHeight + 4
                radius: 10
                color: root.tint(0.2)
                Row {
                    id: pill
                    anchors.centerIn: parent
                    spacing: 2
                    Icon { name: "reply"; size: 10; color: root.primary; anchors.verticalCenter: parent.verticalCenter }
                    Label {
                        text: String(root.preview.count)
                        font.pixelSize: 10 * root.textScale
                        font.bold: true
                        color: root.primary
                    }
                }
            }
        }

        TapHandler { onTapped: original.open() }
    }

    // "Mensaje original de …".
    Dialog {
        id: original
        objectName: "originalMessageDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: parent ? Math.min(parent.width - 48, 480) : 480
        modal: true
        padding: 20
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.54) }
        background: Rectangle { radius: 16; color: Theme.surface }
        header: RowLayout {
            spacing: 10
            Item { implicitWidth: 10 }
            Icon { name: "reply"; size: 20; color: root.primary; Layout.topMargin: 20 }
            Label {
                text: root.preview.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.bold: true
                font.pixelSize: 18 * root.textScale
                color: Theme.textPrimary
                topPadding: 20
                Layout.fillWidth: true
            }
        }
        contentItem: ScrollView {
            implicitHeight: Math.min(originalColumn.implicitHeight, 400)
            Column {
                id: originalColumn
                width: original.availableWidth
                spacing: 12
                Label {
                    width: parent.width
                    text: root.preview.fullText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.pixelSize: 14 * root.textScale
                    color: Theme.textPrimary
                }
                Rectangle {
                    visible: root.preview.count > 0
                    width: countRow.implicitWidth + 16
                    height: countRow.implicitHeight + 16
                    radius: 8
                    color: root.tint(0.1)
                    Row {
                        id: countRow
                        anchors.centerIn: parent
                        spacing: 6
                        Icon { name: "reply"; size: 16; color: root.primary }
                        Label {
                            objectName: "originalCount"
                            text: root.preview.countText
                            font.bold: true
                            font.pixelSize: 13 * root.textScale
                            color: root.primary
                        }
                    }
                }
            }
        }
        footer: DialogButtonBox {
            background: null
            alignment: Qt.AlignRight
            DialogTextButton {
                text: qsTr("Cerrar")
                textColor: Theme.textSecondary
                textScale: root.textScale
                onClicked: original.close()
            }
        }
    }
}
