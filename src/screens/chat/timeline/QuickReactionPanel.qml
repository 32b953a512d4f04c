import QtQuick
import Wyrmlight
import Wyrmlight.Controls

// The quick reactions of a message's strip: eight emoji on one line over a
// shadowed card; a tap on one chooses it.
Item {
    id: panel

    // The emoji offered, in order.
    property var emojis: []

    signal chosen(string emoji)

    Accessible.role: Accessible.Grouping
    Accessible.name: qsTr("Reacciones rápidas")
    implicitWidth: quick.implicitWidth + 16
    implicitHeight: quick.implicitHeight + 16

    SoftShadow {
        anchors.fill: parent
        radius: 8
        blur: 12
        offsetY: 4
        color: Qt.rgba(0, 0, 0, 0.3)
    }
    Rectangle {
        anchors.fill: parent
        radius: 8
        color: Theme.surface
        border.width: 1
        border.color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.2)
    }
    Flow {
        id: quick
        x: 8
        y: 8
        spacing: 8
        // The eight on one line.
        width: 8 * 28 + 7 * 8
        Repeater {
            model: panel.emojis
            delegate: Item {
                id: quickEmoji
                required property string modelData
                required property int index
                // The panel, through the row's parent: a delegate does not
                // reach the ids around it.
                readonly property QuickReactionPanel host: quickEmoji.parent ? quickEmoji.parent.parent as QuickReactionPanel : null
                objectName: "quickReaction_" + index
                implicitWidth: 28
                implicitHeight: 28
                Accessible.role: Accessible.Button
                Accessible.name: modelData
                EmojiImage {
                    anchors.centerIn: parent
                    emoji: quickEmoji.modelData
                    size: 20
                }
                TapHandler {
                    onTapped: if (quickEmoji.host) quickEmoji.host.chosen(quickEmoji.modelData)
                }
            }
        }
    }
}
