import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// A notice of the nick service about the own nick, drawn as a card in the
// chat: a head with the sender, the time and "Registro de Nick", then a box
// that says what the notice means and, where the user can act, one large
// button. What it says and offers comes worked out in `card`.
Item {
    id: root
    objectName: "nickRegistrationCard"

    property registrationCard card
    property real textScale: 1

    // The card's button: "identify" or "register".
    signal actionRequested(string action)

    readonly property bool hasAction: card.action !== ""
    // The not-registered body sits in a plain box; the others are tinted.
    readonly property bool plainBox: card.kind === "notRegistered"
    readonly property color tone: card.color
    // Text in the card's colour, darkened on light themes so it stays
    // readable on the tinted box.
    readonly property color toneText: Theme.isDark ? Qt.lighter(tone, 1.25) : Qt.darker(tone, 1.6)

    function colorAt(c, alpha) { return Qt.rgba(c.r, c.g, c.b, alpha) }

    implicitHeight: frame.implicitHeight
    Accessible.role: Accessible.Grouping
    Accessible.name: card.accessibleName

    Rectangle {
        id: frame
        width: parent.width
        implicitHeight: content.implicitHeight + 24
        radius: 12
        border.width: 1.5
        border.color: Theme.primary
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: root.colorAt(Theme.primary, 0.12) }
            GradientStop { position: 1; color: root.colorAt(Theme.secondary, 0.08) }
        }

        ColumnLayout {
            id: content
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 10

            // Head: the sender, the time and the caption.
            RowLayout {
                spacing: 8
                Layout.fillWidth: true
                Icon {
                    name: "info"
                    size: 22 * root.textScale
                    color: Theme.primaryText
                }
                ColumnLayout {
                    spacing: 0
                    Layout.fillWidth: true
                    RowLayout {
                        spacing: 6
                        Layout.fillWidth: true
                        Label {
                            objectName: "registrationCardSender"
                            text: root.card.sender
                            textFormat: Text.PlainText
                            font.bold: true
                            font.pixelSize: 14 * root.textScale
                            color: Theme.primaryText
                            elide: Text.ElideRight
                            Layout.maximumWidth: content.width - 120
                        }
                        Label {
                            objectName: "registrationCardTime"
                            text: root.card.time
                            textFormat: Text.PlainText
                            font.pixelSize: 11 * root.textScale
                            color: Theme.textSecondary
                        }
                        Item { Layout.fillWidth: true }
                    }
                    Label {
                        text: qsTr("Registro de Nick")
                        textFormat: Text.PlainText
                        font.pixelSize: 12 * root.textScale
                        color: Theme.textSecondary
                    }
                }
            }

            // Body: what the notice means.
            Rectangle {
                objectName: "registrationCardBody"
                Layout.fillWidth: true
                implicitHeight: bodyColumn.implicitHeight + 20
                radius: 8
                color: root.plainBox ? root.colorAt(Theme.surface, 0.9) : root.colorAt(root.tone, 0.14)
                border.width: 1
                border.color: root.plainBox ? root.colorAt(Theme.textSecondary, 0.3) : root.colorAt(root.tone, 0.6)

                ColumnLayout {
                    id: bodyColumn
                    x: 10
                    y: 10
                    width: parent.width - 20
                    spacing: 6
                    RowLayout {
                        spacing: 8
                        Layout.fillWidth: true
                        Icon {
                            name: root.card.icon
                            size: 20 * root.textScale
                            color: root.tone
                        }
                        Label {
                            objectName: "registrationCardTitle"
                            text: root.card.title
                            textFormat: Text.PlainText
                            font.bold: true
                            font.pixelSize: 14 * root.textScale
                            color: root.plainBox ? Theme.textPrimary : root.toneText
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                    }
                    Label {
                        objectName: "registrationCardText"
                        visible: text !== ""
                        // The service's own words: never read as markup.
                        text: root.card.body
                        textFormat: Text.PlainText
                        font.pixelSize: 13 * root.textScale
                        color: root.plainBox ? Theme.textSecondary : Theme.textPrimary
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }

            Button {
                id: action
                objectName: "registrationCardAction"
                visible: root.hasAction
                text: root.card.actionText
                Layout.fillWidth: true
                implicitHeight: 44 * root.textScale
                font.pixelSize: 14 * root.textScale
                font.bold: true
                Accessible.name: text
                readonly property color fill: root.card.action === "identify" ? root.tone : Theme.primary
                readonly property color ink: Theme.contrastOn(fill)
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    Icon {
                        name: root.card.actionIcon
                        size: 20 * root.textScale
                        color: action.ink
                    }
                    Label {
                        text: action.text
                        textFormat: Text.PlainText
                        font: action.font
                        color: action.ink
                        elide: Text.ElideRight
                        Layout.maximumWidth: content.width - 60
                    }
                    Item { Layout.fillWidth: true }
                }
                background: Rectangle {
                    radius: 10
                    color: action.down ? Qt.darker(action.fill, 1.15) : action.fill
                    border.width: action.visualFocus ? 2 : 0
                    border.color: Theme.focusColor
                }
                onClicked: root.actionRequested(root.card.action)
            }
        }
    }
}
