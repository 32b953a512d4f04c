import QtQuick
import QtQuick.Controls
import Wyrmlight

// A compact row: one or two lines, no box.
RowLook {
    id: row
    implicitHeight: frame.implicitHeight

    Column {
        id: frame
        objectName: "compactRow"
        width: parent.width
        spacing: row.tile.dense === true ? 0 : 2
        Row {
            objectName: "messageHeader"
            visible: row.tile.header === true
            spacing: 6
            MessageAvatar {
                visible: row.tile.inlineAvatarLeft === true
                look: row.tile.inlineAvatar !== undefined ? row.tile.inlineAvatar : ({})
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "messageRoleIcon"
                visible: !row.planned && text !== ""
                text: row.header.icon !== undefined ? row.header.icon : ""
                textFormat: Text.PlainText
                font.pixelSize: 14 * row.textScale
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "messageNick"
                text: row.tile.nick !== undefined ? row.tile.nick : ""
                textFormat: Text.StyledText
                font.pixelSize: 14 * row.textScale
                font.bold: true
                color: row.pending ? Theme.onPrimary : (row.tile.nickColor !== undefined ? row.tile.nickColor : Theme.accent)
                anchors.verticalCenter: parent.verticalCenter
                TapHandler { onTapped: if (row.area) row.area.showUserMenu(row.model.nick) }
            }
            MessageAvatar {
                visible: row.tile.inlineAvatarRight === true
                look: row.tile.inlineAvatar !== undefined ? row.tile.inlineAvatar : ({})
                anchors.verticalCenter: parent.verticalCenter
            }
            Label {
                objectName: "messageTime"
                visible: row.times.afterNick === true
                text: row.tile.time !== undefined ? row.tile.time : ""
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
            active: row.tile.reply === true && row.model.replyPreview !== undefined
                    && Object.keys(row.model.replyPreview).length > 0
            visible: active
            sourceComponent: row.replyPreviewPart
        }
        Row {
            width: row.textWidth
            spacing: 8
            Label {
                objectName: "compactLeadTime"
                // Before the text; a transparent copy keeps a group's
                // texts in line when the header shows the time.
                visible: row.tile.header === true ? (row.times.secondLine === true || row.times.secondLineInvisible === true)
                                                  : row.times.oneLine === true
                opacity: row.tile.header === true && row.times.secondLineInvisible === true ? 0 : 1
                text: row.tile.time !== undefined ? row.tile.time : (row.header.time !== undefined ? row.header.time : "")
                font.pixelSize: 12 * row.textScale
                color: row.colorAt(row.secondary, 0.7)
                topPadding: 1
            }
            Loader {
                id: compactBody
                width: parent.width - x - (afterTime.visible ? afterTime.width + 4 : 0)
                sourceComponent: row.bodyPart
            }
            Label {
                id: afterTime
                objectName: "compactAfterTime"
                visible: row.times.afterMessage === true
                text: row.tile.time !== undefined ? row.tile.time : ""
                font.pixelSize: 12 * row.textScale
                color: row.colorAt(row.secondary, 0.7)
                topPadding: 1
            }
        }
        Loader { objectName: "reactionsSlot"; x: 4; active: row.chat !== null && !row.pooled; sourceComponent: row.compactReactionsPart }
        Loader { x: 4; active: row.tile.serverPinned === true; visible: active; sourceComponent: row.pinnedMarkPart }
        Loader { width: row.textWidth; sourceComponent: row.pendingPart }
    }
}
