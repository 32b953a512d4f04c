import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

// A plain row: a light box with a header line.
RowLook {
    id: row
    implicitHeight: frame.implicitHeight

    Rectangle {
        id: frame
        objectName: "plainRow"
        width: parent.width
        implicitHeight: plainColumn.implicitHeight + (row.tile.dense ? 8 : 16)
        radius: 8
        color: row.colorAt(Theme.surface, 0.5)
        border.color: row.colorAt(Theme.textPrimary, 0.1)
        Column {
            id: plainColumn
            x: 10
            y: row.tile.dense ? 4 : 8
            width: parent.width - 20
            spacing: 4
            Row {
                objectName: "messageHeader"
                visible: row.tile.header
                spacing: 0
                Label {
                    objectName: "messageTime"
                    visible: row.times.beforeNick
                    text: row.tile.time
                    font.pixelSize: 12 * row.textScale
                    color: row.secondary
                    rightPadding: 8
                    anchors.verticalCenter: parent.verticalCenter
                }
                UserAvatar {
                    visible: row.tile.inlineAvatarLeft
                    anchors.verticalCenter: parent.verticalCenter
                    readonly property rowAvatar look: row.tile.inlineAvatar
                    // A hidden avatar looks nothing up.
                    nick: visible ? look.nick : ""
                    size: look.size
                    icon: look.icon
                    gradientFrom: look.from
                    gradientTo: look.to
                    borderColor: look.border
                    borderWidth: look.borderWidth
                    shadow: look.shadow.valid
                    shadowColor: look.shadow
                    shadowOffsetY: 1
                    shadowBlur: 3
                    isRobot: look.robot
                    rolePrefix: look.mode
                    badgeText: look.badge
                    square: look.square
                    TapHandler { onTapped: if (row.area) row.area.showUserMenu(row.model.nick) }
                }
                Item { width: row.tile.inlineAvatarLeft ? 6 : 0; height: 1 }
                Text {
                    objectName: "messageNick"
                    text: row.tile.nick
                    textFormat: Text.StyledText
                    font.pixelSize: 14 * row.textScale
                    font.bold: true
                    color: row.tile.nickColor
                    anchors.verticalCenter: parent.verticalCenter
                }
                Item { width: row.tile.inlineAvatarRight ? 6 : 0; height: 1 }
                UserAvatar {
                    visible: row.tile.inlineAvatarRight
                    anchors.verticalCenter: parent.verticalCenter
                    readonly property rowAvatar look: row.tile.inlineAvatar
                    // A hidden avatar looks nothing up.
                    nick: visible ? look.nick : ""
                    size: look.size
                    icon: look.icon
                    gradientFrom: look.from
                    gradientTo: look.to
                    borderColor: look.border
                    borderWidth: look.borderWidth
                    shadow: look.shadow.valid
                    shadowColor: look.shadow
                    shadowOffsetY: 1
                    shadowBlur: 3
                    isRobot: look.robot
                    rolePrefix: look.mode
                    badgeText: look.badge
                    square: look.square
                    TapHandler { onTapped: if (row.area) row.area.showUserMenu(row.model.nick) }
                }
                Label {
                    visible: row.times.afterNick
                    text: row.tile.time
                    font.pixelSize: 12 * row.textScale
                    color: row.secondary
                    leftPadding: 8
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    visible: text !== ""
                    text: row.tile.conversation
                    textFormat: Text.PlainText
                    font.pixelSize: 11 * row.textScale
                    font.italic: true
                    color: row.colorAt(row.secondary, 0.7)
                    leftPadding: 8
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Loader {
                objectName: "replyPreviewSlot"
                width: Math.min(parent.width, 420)
                active: row.tile.reply && row.model.replyPreview.shown
                visible: active
                sourceComponent: ReplyPreview {}
                onLoaded: row.wireReplyPreview(item)
            }
            RowBody { width: parent.width; values: row.values }
            Label {
                visible: row.times.afterMessage
                text: row.tile.time
                font.pixelSize: 12 * row.textScale
                color: row.secondary
                topPadding: 2
            }
            RowThreadBadge { text: row.tile.threadText; textScale: row.textScale; onOpened: row.openThread() }
            Loader {
                width: parent.width
                active: row.pending
                visible: active
                sourceComponent: PendingMessageIndicator {}
                onLoaded: row.wirePending(item)
            }
            Loader {
                objectName: "actionBarSlot"
                // Kept while the row waits for reuse: a flood brings every row back
                // for another message at once, and the controls only take its values.
                active: row.controls !== null
                sourceComponent: MessageActionBar {}
                onLoaded: row.wireActionBar(item)
            }
        }
    }
}
