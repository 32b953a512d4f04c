import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

// A compact row: one or two lines, no box.
RowLook {
    id: row
    implicitHeight: frame.implicitHeight

    Column {
        id: frame
        objectName: "compactRow"
        width: parent.width
        spacing: row.tile.dense ? 0 : 2
        Row {
            objectName: "messageHeader"
            visible: row.tile.header
            spacing: 6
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
            }
            Text {
                objectName: "messageRoleIcon"
                // A compact tile carries no role icon unless its list gives one.
                visible: text !== ""
                text: row.tile.icon
                textFormat: Text.PlainText
                font.pixelSize: 14 * row.textScale
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "messageNick"
                text: row.tile.nick
                textFormat: Text.StyledText
                font.pixelSize: 14 * row.textScale
                font.bold: true
                color: row.pending ? Theme.onPrimary : row.tile.nickColor
                anchors.verticalCenter: parent.verticalCenter
                TapHandler { onTapped: if (row.area) row.area.showUserMenu(row.model.nick) }
            }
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
            }
            Label {
                objectName: "messageTime"
                visible: row.times.afterNick
                text: row.tile.time
                font.pixelSize: 12 * row.textScale
                color: row.colorAt(row.secondary, 0.7)
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        // The answered message, as in the other layouts: a compact row
        // has no other way to say what it answers.
        Loader {
            objectName: "replyPreviewSlot"
            x: 4
            width: Math.min(row.textWidth - 4, 420)
            active: row.tile.reply && row.model.replyPreview.shown
            visible: active
            sourceComponent: ReplyPreview {}
            onLoaded: row.wireReplyPreview(item)
        }
        Row {
            width: row.textWidth
            spacing: 8
            Label {
                objectName: "compactLeadTime"
                // Before the text; a transparent copy keeps a group's
                // texts in line when the header shows the time.
                visible: row.tile.header ? (row.times.secondLine || row.times.secondLineInvisible)
                                                  : row.times.oneLine
                opacity: row.tile.header && row.times.secondLineInvisible ? 0 : 1
                text: row.tile.time
                font.pixelSize: 12 * row.textScale
                color: row.colorAt(row.secondary, 0.7)
                topPadding: 1
            }
            RowBody {
                id: compactBody
                width: parent.width - x - (afterTime.visible ? afterTime.width + 4 : 0)
                values: row.values
            }
            Label {
                id: afterTime
                objectName: "compactAfterTime"
                visible: row.times.afterMessage
                text: row.tile.time
                font.pixelSize: 12 * row.textScale
                color: row.colorAt(row.secondary, 0.7)
                topPadding: 1
            }
        }
        Loader {
            objectName: "reactionsSlot"
            x: 4
            // Kept while the row waits for reuse: a flood brings every row back
            // for another message at once, and the controls only take its values.
            active: row.controls !== null
            sourceComponent: MessageReactions {}
            onLoaded: row.wireReactions(item)
        }
        Loader {
            x: 4
            active: row.tile.serverPinned
            visible: active
            sourceComponent: RowPinnedMark {}
            onLoaded: row.wirePinnedMark(item)
        }
        Loader {
            width: row.textWidth
            active: row.pending
            visible: active
            sourceComponent: PendingMessageIndicator {}
            onLoaded: row.wirePending(item)
        }
    }
}
