import QtQuick
import QtQuick.Controls
import Wyrmlight
import Wyrmlight.Controls

// The bubble, on the sender's side.
RowLook {
    id: row
    implicitHeight: frame.implicitHeight

    Item {
        id: frame
        objectName: "bubbleRow"
        readonly property bool own: row.tile.own
        readonly property real sideWidth: (row.tile.sideAvatar && sideAvatar.visible ? sideAvatar.width + 8 : 0)
                                        + (own && ownAvatar.visible ? ownAvatar.width + 8 : 0)
        implicitHeight: Math.max(bubble.height, sideAvatar.visible ? sideAvatar.height : 0,
                                 ownAvatar.visible ? ownAvatar.height : 0) + (row.tile.dense ? 2 : 6)
        width: parent ? parent.width : 0

        UserAvatar {
            id: sideAvatar
            visible: row.tile.sideAvatar
            anchors.bottom: bubble.bottom
            readonly property rowAvatar look: row.tile.side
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
        UserAvatar {
            id: ownAvatar
            visible: frame.own
            anchors.right: parent.right
            anchors.bottom: bubble.bottom
            readonly property rowAvatar look: row.tile.ownAvatar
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
        Rectangle {
            id: bubble
            objectName: "bubble"
            readonly property real bw: row.tile.borderWidth
            // Fills laid on the area's background, so the square corner
            // drawn over the round one matches it.
            readonly property color fillFrom: Qt.tint(Theme.background, row.tile.fillFrom)
            readonly property color fillTo: Qt.tint(Theme.background, row.tile.fillTo)
            width: Math.min(500, frame.width - frame.sideWidth,
                            Math.max(bubbleHeader.implicitWidth, textMeasure.advanceWidth + 4,
                                     pinnedBadge.width, editedLine.implicitWidth, readByLine.implicitWidth,
                                     actionBarSlot.implicitWidth) + 28)
            TextMetrics {
                id: textMeasure
                font.pixelSize: 15 * row.textScale
                text: row.model.displayText !== undefined ? row.model.displayText : ""
            }
            height: bubbleColumn.implicitHeight + 24
            x: frame.own ? frame.width - width - (ownAvatar.visible ? ownAvatar.width + 8 : 0)
                          : (sideAvatar.visible ? sideAvatar.width + 8 : 0)
            radius: 20
            border.width: bw
            border.color: row.tile.borderColor
            gradient: Gradient {
                GradientStop { position: 0; color: bubble.fillFrom }
                GradientStop { position: 1; color: bubble.fillTo }
            }
            // The nearly square corner on the sender's side.
            Rectangle {
                objectName: "squareCorner"
                width: 20; height: 20; radius: 4
                x: bubbleRowOwn ? parent.width - width : 0
                y: parent.height - height
                color: bubble.fillTo
                border.width: bubble.bw
                border.color: bubble.border.color
                readonly property bool bubbleRowOwn: frame.own
                Rectangle {
                    x: parent.bubbleRowOwn ? -2 : bubble.bw
                    y: -2
                    width: 22 - bubble.bw
                    height: 22 - bubble.bw
                    color: bubble.fillTo
                }
            }

            Column {
                id: bubbleColumn
                x: 14
                y: 12
                width: bubble.width - 28
                spacing: 0
                Row {
                    id: bubbleHeader
                    objectName: "messageHeader"
                    spacing: 0
                    Label {
                        objectName: "messageTime"
                        visible: row.times.beforeNick
                        text: row.tile.time
                        font.pixelSize: 11 * row.textScale
                        font.weight: Font.Medium
                        color: frame.own ? Qt.rgba(1, 1, 1, 0.9) : row.colorAt(Theme.textPrimary, 0.6)
                        rightPadding: 6
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Row {
                        objectName: "nickGroup"
                        spacing: 4
                        anchors.verticalCenter: parent.verticalCenter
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
                            visible: text !== ""
                            text: row.tile.icon
                            textFormat: Text.PlainText
                            font.pixelSize: 14 * row.textScale
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            id: bubbleNick
                            objectName: "messageNick"
                            text: row.tile.nick
                            textFormat: Text.StyledText
                            font.pixelSize: row.tile.nickPixelSize * row.textScale
                            font.weight: row.tile.nickWeight === 700 ? Font.Bold : Font.DemiBold
                            font.letterSpacing: 0.2
                            color: row.tile.nickColor
                            anchors.verticalCenter: parent.verticalCenter
                            Rectangle {
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                height: 1
                                color: row.tile.underline
                            }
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
                        TapHandler { onTapped: if (row.area) row.area.showUserMenu(row.model.nick) }
                    }
                    Item { width: 10; height: 1 }
                    Rectangle {
                        id: buttonBox
                        objectName: "buttonBox"
                        width: boxRow.implicitWidth + 8
                        height: boxRow.implicitHeight + 4
                        radius: 8
                        color: frame.own ? Qt.rgba(1, 1, 1, 0.2) : row.colorAt(Theme.textPrimary, 0.08)
                        anchors.verticalCenter: parent.verticalCenter
                        readonly property color idle: frame.own ? Qt.rgba(1, 1, 1, 0.6) : row.colorAt(Theme.textPrimary, 0.4)
                        Row {
                            id: boxRow
                            anchors.centerIn: parent
                            spacing: 4
                            Label {
                                visible: row.times.afterNick
                                text: row.tile.time
                                font.pixelSize: 10 * row.textScale
                                font.weight: Font.Medium
                                font.letterSpacing: 0.3
                                color: frame.own ? Qt.rgba(1, 1, 1, 0.9) : row.colorAt(Theme.textPrimary, 0.6)
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Icon {
                                objectName: "localPinButton"
                                name: "push_pin"; size: 14
                                color: row.tile.localPinned ? Theme.accentText : buttonBox.idle
                                TapHandler { onTapped: if (row.area) row.area.toggleLocalPin(row.index) }
                            }
                            Icon {
                                objectName: "copyButton"
                                name: "content_copy"; size: 14
                                color: buttonBox.idle
                                TapHandler { onTapped: if (row.area) row.area.copyMessage(row.index) }
                            }
                            Icon {
                                objectName: "favouriteButton"
                                name: row.tile.favourite ? "star" : "star_border"; size: 14
                                color: row.tile.favourite ? row.amber : buttonBox.idle
                                TapHandler { onTapped: if (row.area) row.area.toggleFavourite(row.index) }
                            }
                        }
                    }
                }
                Item { width: 1; height: 8 }
                RowBody { width: parent.width; values: row.values }
                Label {
                    visible: row.times.afterMessage
                    text: row.tile.time
                    font.pixelSize: 10 * row.textScale
                    font.weight: Font.Medium
                    color: frame.own ? Qt.rgba(1, 1, 1, 0.7) : row.colorAt(Theme.textPrimary, 0.5)
                    topPadding: 4
                }
                Loader {
                    width: parent.width
                    active: row.pending
                    visible: active
                    sourceComponent: PendingMessageIndicator {}
                    onLoaded: row.wirePending(item)
                }
                Rectangle {
                    id: pinnedBadge
                    objectName: "pinnedBadge"
                    visible: row.tile.serverPinned
                    width: visible ? pinnedRow.implicitWidth + 16 : 0
                    height: visible ? pinnedRow.implicitHeight + 8 : 0
                    radius: 8
                    // On the own bubble's primary fill the mark takes its ink.
                    readonly property color ink: frame.own ? Theme.onPrimary : Theme.primaryText
                    color: row.colorAt(ink, 0.1)
                    border.color: row.colorAt(ink, 0.3)
                    Row {
                        id: pinnedRow
                        anchors.centerIn: parent
                        spacing: 4
                        Icon { name: "push_pin"; size: 12; color: pinnedBadge.ink; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            text: "Mensaje fijado"
                            textFormat: Text.PlainText
                            font.pixelSize: 11 * row.textScale
                            font.weight: Font.Medium
                            color: pinnedBadge.ink
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            visible: row.tile.pinnedBy !== ""
                            text: "por " + row.tile.pinnedBy
                            textFormat: Text.PlainText
                            font.pixelSize: 10 * row.textScale
                            font.italic: true
                            color: frame.own ? Qt.rgba(1, 1, 1, 0.75) : row.colorAt(Theme.textSecondary, 0.7)
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
                RowThreadBadge { text: row.tile.threadText; textScale: row.textScale; onOpened: row.openThread() }
                Row {
                    id: editedLine
                    objectName: "editedLine"
                    visible: row.tile.edited
                    spacing: 4
                    Icon { name: "edit"; size: 12; color: row.colorAt(Theme.textSecondary, 0.6) }
                    Text {
                        text: "editado"
                        textFormat: Text.PlainText
                        font.pixelSize: 11 * row.textScale
                        font.italic: true
                        color: row.colorAt(Theme.textSecondary, 0.6)
                    }
                }
                Row {
                    id: readByLine
                    objectName: "readByLine"
                    visible: row.tile.readBy !== ""
                    spacing: 4
                    Icon { name: "done_all"; size: 12; color: row.colorAt(Theme.primaryText, 0.7) }
                    Text {
                        text: row.tile.readBy
                        textFormat: Text.PlainText
                        font.pixelSize: 11 * row.textScale
                        font.italic: true
                        // Secondary text would vanish on the own colour.
                        color: row.tile.own ? Qt.rgba(1, 1, 1, 0.75) : row.colorAt(Theme.textSecondary, 0.6)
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
                Loader {
                    id: actionBarSlot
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
}
