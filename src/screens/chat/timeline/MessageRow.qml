import QtQuick
import QtQuick.Controls
import Wyrmlight

// One row of the message list, as the rows' roles describe it: nothing
// for an earlier member of a collapsed run; else the header (time, role
// icon and nick) unless the message continues its group, then the
// content's pieces or the action line, and under an own message waiting
// to be sent its countdown and buttons. System lines are text. The
// jumped-to row has an amber background, a row naming the user a tint and
// a bar along its left edge.
Item {
    id: row
    objectName: "messageRow"

    required property var model
    required property int index

    // Where the pending message's buttons go.
    property MessageAreaState area: null
    // The per-message controls' operations.
    property ChatScreenState chat: null
    // The row and the chat screen for the controls, whose own `row` and
    // `chat` properties would hide the id.
    readonly property int rowNumber: index
    readonly property ChatScreenState controlsChat: chat
    readonly property string controlsKey: model.rowKey !== undefined ? model.rowKey : ""
    readonly property var controlsRows: ListView.view ? ListView.view.model : null
    // What the row's controls offer, read once for the row (the rows'
    // `actions` role); null in a list without it, where each control asks.
    readonly property var actions: model.actions !== undefined ? model.actions : null
    readonly property var controlsActions: actions
    property real textScale: 1
    // A row the list keeps for reuse is off screen: what it asked for
    // (its translation line) is no longer wanted.
    property bool pooled: false
    ListView.onPooled: pooled = true
    ListView.onReused: pooled = false

    // A link, a video box: the address to open.
    signal addressActivated(string address)
    // A conference block's button: its link.
    signal conferenceRequested(string url)

    readonly property var record: model.record !== undefined ? model.record : ({})
    readonly property bool hidden: record.hidden === true
    readonly property bool continuation: record.continuation === true
    readonly property string kind: model.rowKind !== undefined ? model.rowKind : "message"
    readonly property var header: model.header !== undefined ? model.header : ({})
    readonly property string highlight: model.highlight !== undefined ? model.highlight : ""
    readonly property bool pending: model.pending === true
    readonly property bool hasHeader: !continuation && kind !== "system"
    // The message a jump brought into view, for a few seconds.
    readonly property bool jumpedTo: highlight === "deepLink"

    readonly property color amber: "#FFC107"

    width: ListView.view ? ListView.view.width : 0
    implicitHeight: hidden || !body.item ? 0 : body.item.implicitHeight + 8
    height: implicitHeight
    visible: !hidden

    Rectangle {
        objectName: "rowBackground"
        anchors.fill: parent
        anchors.leftMargin: row.pending ? 8 : 0
        anchors.rightMargin: row.pending ? 8 : 0
        radius: row.pending ? 8 : 0
        color: row.pending ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.85)
             : row.highlight === "deepLink" ? Qt.rgba(row.amber.r, row.amber.g, row.amber.b, 0.18)
             : row.highlight === "mention" ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.1)
             : "transparent"
    }
    Rectangle {
        objectName: "mentionBar"
        visible: row.highlight === "mention" && !row.pending
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: 3
        color: Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.75)
    }

    // The row's look: nothing, a pill, a bubble, a plain box or a compact
    // line; rows of a list without a plan are compact.
    // Rows of a list without a plan show the header role's time, icon and
    // nick on one line.
    readonly property bool planned: model.tile !== undefined
    readonly property var tile: planned ? model.tile
                                        : ({ kind: "compact", header: hasHeader, times: { afterNick: true },
                                             time: header.time, nick: header.nick })
    readonly property string look: tile.kind !== undefined ? tile.kind : "compact"
    readonly property var times: tile.times !== undefined ? tile.times : ({ secondLine: true })
    readonly property color secondary: row.pending ? Theme.onPrimary : Theme.textSecondary
    readonly property real textWidth: width - 32

    function colorAt(c, alpha) { return Qt.rgba(c.r, c.g, c.b, c.a * alpha) }

    // Double tap and long press ask for the compact menu at its fixed
    // place, a right click at the pointer (the window's coordinates).
    signal compactMenuRequested(int row, real x, real y, bool atPointer)
    readonly property point compactMenuPlace: Qt.point(100, 200)

    // Compact rows open their menu by gestures on the whole row: double
    // tap and long press at the menu's fixed place (under the row's texts,
    // so their links still answer), a right click at the pointer (over
    // them, so a text's own menu does not open as well, unless the click
    // is on a text being selected, whose "Copiar" takes the selection).
    MouseArea {
        objectName: "compactGestures"
        anchors.fill: parent
        enabled: row.look === "compact" && !row.hidden
        acceptedButtons: Qt.LeftButton
        onDoubleClicked: row.compactMenuRequested(row.index, row.compactMenuPlace.x, row.compactMenuPlace.y, false)
        onPressAndHold: row.compactMenuRequested(row.index, row.compactMenuPlace.x, row.compactMenuPlace.y, false)
    }
    MouseArea {
        objectName: "compactRightClick"
        anchors.fill: parent
        z: 1
        enabled: row.look === "compact" && !row.hidden
        acceptedButtons: Qt.RightButton
        function onSelectedText(x, y) {
            let item = body.item
            let p = mapToItem(item, x, y)
            while (item) {
                if (item.objectName === "messageTextEditor")
                    return true
                const next = item.childAt(p.x, p.y)
                if (!next)
                    return false
                p = item.mapToItem(next, p.x, p.y)
                item = next
            }
            return false
        }
        onPressed: mouse => { mouse.accepted = !onSelectedText(mouse.x, mouse.y) }
        onClicked: mouse => {
            const p = mapToItem(null, mouse.x, mouse.y)
            row.compactMenuRequested(row.index, p.x, p.y, true)
        }
    }

    Loader {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        active: !row.hidden
        sourceComponent: row.look === "pill" ? pillView
                       : row.look === "bubble" ? bubbleView
                       : row.look === "plain" ? plainView
                       : compactView
    }

    Component {
        id: bodyContent
        Column {
            width: parent ? parent.width : 0
            Loader {
                objectName: "messageBody"
                width: parent.width
                sourceComponent: row.kind === "action" ? actionLine : row.kind === "system" ? systemLine : contentView
            }
            // The Spanish translation under a message of another user, where
            // automatic translation is on. The line item asks for it after its
            // frame; a row leaving the screen drops the item, and with it the
            // request still waiting for its turn.
            Loader {
                objectName: "translationLineLoader"
                readonly property var line: row.model.translationLine !== undefined ? row.model.translationLine : ({})
                width: parent.width
                active: !row.pooled && (line.text !== undefined || line.ask === true)
                visible: active && item !== null && item.text !== ""
                sourceComponent: Text {
                    id: lineText
                    objectName: "translationLine"
                    topPadding: 6
                    text: parent && parent.line.text !== undefined ? parent.line.text : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 12 * row.textScale
                    font.italic: true
                    color: Theme.primary
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    Component.onCompleted: if (text === "" && row.ListView.view) row.ListView.view.model.requestTranslationLine(row.index, lineText)
                }
            }
        }
    }
    // The answered message, when this row answers one that is held.
    Component {
        id: replyPreviewView
        ReplyPreview {
            preview: row.model.replyPreview !== undefined ? row.model.replyPreview : ({})
            textScale: row.textScale
            onOwnColour: row.look === "bubble" && row.tile.own === true
        }
    }
    // "Mensaje fijado por …" under a compact row pinned for everyone.
    Component {
        id: pinnedMark
        Rectangle {
            objectName: "pinnedBadge"
            width: markRow.implicitWidth + 16
            height: markRow.implicitHeight + 8
            radius: 8
            color: row.colorAt(Theme.primary, 0.1)
            border.color: row.colorAt(Theme.primary, 0.3)
            Row {
                id: markRow
                anchors.centerIn: parent
                spacing: 4
                Icon { name: "push_pin"; size: 12; color: Theme.primary; anchors.verticalCenter: parent.verticalCenter }
                Label {
                    text: qsTr("Mensaje fijado")
                    textFormat: Text.PlainText
                    font.pixelSize: 11 * row.textScale
                    font.weight: Font.Medium
                    color: Theme.primary
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    visible: row.tile.pinnedBy !== undefined && row.tile.pinnedBy !== ""
                    text: qsTr("por %1").arg(row.tile.pinnedBy !== undefined ? row.tile.pinnedBy : "")
                    textFormat: Text.PlainText
                    font.pixelSize: 10 * row.textScale
                    font.italic: true
                    color: row.colorAt(Theme.textSecondary, 0.7)
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }
    // Reply, react, edit, pin and more: under every bubble and plain row.
    Component {
        id: actionBarView
        MessageActionBar {
            chat: controlsChat
            row: rowNumber
            key: controlsKey
            rows: controlsRows
            rowActions: controlsActions
        }
    }
    // A compact row's reactions.
    Component {
        id: compactReactionsView
        MessageReactions {
            chat: controlsChat
            row: rowNumber
            key: controlsKey
            rows: controlsRows
            rowActions: controlsActions
            compact: true
            availableWidth: row.textWidth
        }
    }
    Component {
        id: pendingLine
        Loader {
            width: parent ? parent.width : 0
            active: row.pending
            visible: active
            sourceComponent: PendingMessageIndicator {
                label: row.model.pendingLabel
                textScale: row.textScale
                onSendNow: row.area.sendPendingNow(row.model.channel, row.model.pendingId)
                onRemove: row.area.removePending(row.model.channel, row.model.pendingId)
            }
        }
    }
    Component {
        id: threadBadge
        Rectangle {
            objectName: "threadBadge"
            visible: row.tile.threadText !== undefined && row.tile.threadText !== ""
            width: visible ? threadRow.implicitWidth + 16 : 0
            height: visible ? threadRow.implicitHeight + 8 : 0
            radius: 8
            color: row.colorAt(Theme.accent, 0.1)
            border.color: row.colorAt(Theme.accent, 0.3)
            Row {
                id: threadRow
                anchors.centerIn: parent
                spacing: 4
                Icon { name: "reply"; size: 14; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    text: row.tile.threadText !== undefined ? row.tile.threadText : ""
                    textFormat: Text.PlainText
                    font.pixelSize: 11 * row.textScale
                    color: Theme.accent
                }
            }
            TapHandler { onTapped: if (row.area) row.area.openThread(row.index) }
        }
    }

    // --- compact: one or two lines, no box ---------------------------------
    Component {
        id: compactView
        Column {
            objectName: "compactRow"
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
                sourceComponent: replyPreviewView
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
                    sourceComponent: bodyContent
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
            Loader { objectName: "reactionsSlot"; x: 4; active: row.chat !== null && !row.pooled; sourceComponent: compactReactionsView }
            Loader { x: 4; active: row.tile.serverPinned === true; visible: active; sourceComponent: pinnedMark }
            Loader { width: row.textWidth; sourceComponent: pendingLine }
        }
    }

    // --- plain: a light box with a header line -----------------------------
    Component {
        id: plainView
        Rectangle {
            objectName: "plainRow"
            implicitHeight: plainColumn.implicitHeight + (row.tile.dense === true ? 8 : 16)
            radius: 8
            color: row.colorAt(Theme.surface, 0.5)
            border.color: row.colorAt(Theme.textPrimary, 0.1)
            Column {
                id: plainColumn
                x: 10
                y: row.tile.dense === true ? 4 : 8
                width: parent.width - 20
                spacing: 4
                Row {
                    objectName: "messageHeader"
                    visible: row.tile.header === true
                    spacing: 0
                    Label {
                        objectName: "messageTime"
                        visible: row.times.beforeNick === true
                        text: row.tile.time !== undefined ? row.tile.time : ""
                        font.pixelSize: 12 * row.textScale
                        color: row.secondary
                        rightPadding: 8
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    MessageAvatar {
                        visible: row.tile.inlineAvatarLeft === true
                        look: row.tile.inlineAvatar !== undefined ? row.tile.inlineAvatar : ({})
                        anchors.verticalCenter: parent.verticalCenter
                        onTapped: if (row.area) row.area.showUserMenu(row.model.nick)
                    }
                    Item { width: row.tile.inlineAvatarLeft === true ? 6 : 0; height: 1 }
                    Text {
                        objectName: "messageNick"
                        text: row.tile.nick !== undefined ? row.tile.nick : ""
                        textFormat: Text.StyledText
                        font.pixelSize: 14 * row.textScale
                        font.bold: true
                        color: row.tile.nickColor !== undefined ? row.tile.nickColor : Theme.accent
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Item { width: row.tile.inlineAvatarRight === true ? 6 : 0; height: 1 }
                    MessageAvatar {
                        visible: row.tile.inlineAvatarRight === true
                        look: row.tile.inlineAvatar !== undefined ? row.tile.inlineAvatar : ({})
                        anchors.verticalCenter: parent.verticalCenter
                        onTapped: if (row.area) row.area.showUserMenu(row.model.nick)
                    }
                    Label {
                        visible: row.times.afterNick === true
                        text: row.tile.time !== undefined ? row.tile.time : ""
                        font.pixelSize: 12 * row.textScale
                        color: row.secondary
                        leftPadding: 8
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        visible: text !== ""
                        text: row.tile.conversation !== undefined ? row.tile.conversation : ""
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
                    active: row.tile.reply === true && row.model.replyPreview !== undefined
                            && Object.keys(row.model.replyPreview).length > 0
                    visible: active
                    sourceComponent: replyPreviewView
                }
                Loader { width: parent.width; sourceComponent: bodyContent }
                Label {
                    visible: row.times.afterMessage === true
                    text: row.tile.time !== undefined ? row.tile.time : ""
                    font.pixelSize: 12 * row.textScale
                    color: row.secondary
                    topPadding: 2
                }
                Loader { sourceComponent: threadBadge }
                Loader { width: parent.width; sourceComponent: pendingLine }
                Loader { objectName: "actionBarSlot"; active: row.chat !== null && !row.pooled; sourceComponent: actionBarView }
            }
        }
    }

    // --- the bubble ----------------------------------------------------------
    Component {
        id: bubbleView
        Item {
            objectName: "bubbleRow"
            readonly property bool own: row.tile.own === true
            readonly property real sideWidth: (row.tile.sideAvatar === true && sideAvatar.visible ? sideAvatar.width + 8 : 0)
                                            + (own && ownAvatar.visible ? ownAvatar.width + 8 : 0)
            implicitHeight: Math.max(bubble.height, sideAvatar.visible ? sideAvatar.height : 0,
                                     ownAvatar.visible ? ownAvatar.height : 0) + (row.tile.dense === true ? 2 : 6)
            width: parent ? parent.width : 0

            MessageAvatar {
                id: sideAvatar
                visible: row.tile.sideAvatar === true
                look: row.tile.side !== undefined ? row.tile.side : ({})
                anchors.bottom: bubble.bottom
                onTapped: if (row.area) row.area.showUserMenu(row.model.nick)
            }
            MessageAvatar {
                id: ownAvatar
                visible: parent.own && row.tile.ownAvatar !== undefined
                look: row.tile.ownAvatar !== undefined ? row.tile.ownAvatar : ({})
                anchors.right: parent.right
                anchors.bottom: bubble.bottom
            }
            Rectangle {
                id: bubble
                objectName: "bubble"
                readonly property real bw: row.tile.borderWidth !== undefined ? row.tile.borderWidth : 0
                // Fills laid on the area's background, so the square corner
                // drawn over the round one matches it.
                readonly property color fillFrom: Qt.tint(Theme.background, row.tile.fillFrom !== undefined ? row.tile.fillFrom : Theme.surface)
                readonly property color fillTo: Qt.tint(Theme.background, row.tile.fillTo !== undefined ? row.tile.fillTo : Theme.surface)
                width: Math.min(500, parent.width - parent.sideWidth,
                                Math.max(bubbleHeader.implicitWidth, textMeasure.advanceWidth + 4,
                                         pinnedBadge.width, editedLine.implicitWidth, readByLine.implicitWidth,
                                         actionBarSlot.item ? actionBarSlot.item.implicitWidth : 0) + 28)
                TextMetrics {
                    id: textMeasure
                    font.pixelSize: 15 * row.textScale
                    text: row.model.displayText !== undefined ? row.model.displayText : ""
                }
                height: bubbleColumn.implicitHeight + 24
                x: parent.own ? parent.width - width - (ownAvatar.visible ? ownAvatar.width + 8 : 0)
                              : (sideAvatar.visible ? sideAvatar.width + 8 : 0)
                radius: 20
                border.width: bw
                border.color: row.tile.borderColor !== undefined ? row.tile.borderColor : "transparent"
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
                    readonly property bool bubbleRowOwn: bubble.parent.own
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
                            visible: row.times.beforeNick === true
                            text: row.tile.time !== undefined ? row.tile.time : ""
                            font.pixelSize: 11 * row.textScale
                            font.weight: Font.Medium
                            color: bubble.parent.own ? Qt.rgba(1, 1, 1, 0.9) : row.colorAt(Theme.textPrimary, 0.6)
                            rightPadding: 6
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Row {
                            objectName: "nickGroup"
                            spacing: 4
                            anchors.verticalCenter: parent.verticalCenter
                            MessageAvatar {
                                visible: row.tile.inlineAvatarLeft === true
                                look: row.tile.inlineAvatar !== undefined ? row.tile.inlineAvatar : ({})
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                objectName: "messageRoleIcon"
                                visible: text !== ""
                                text: row.tile.icon !== undefined ? row.tile.icon : ""
                                textFormat: Text.PlainText
                                font.pixelSize: 14 * row.textScale
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Text {
                                id: bubbleNick
                                objectName: "messageNick"
                                text: row.tile.nick !== undefined ? row.tile.nick : ""
                                textFormat: Text.StyledText
                                font.pixelSize: (row.tile.nickPixelSize !== undefined ? row.tile.nickPixelSize : 14) * row.textScale
                                font.weight: row.tile.nickWeight === 700 ? Font.Bold : Font.DemiBold
                                font.letterSpacing: 0.2
                                color: row.tile.nickColor !== undefined ? row.tile.nickColor : Theme.accent
                                anchors.verticalCenter: parent.verticalCenter
                                Rectangle {
                                    anchors.left: parent.left
                                    anchors.right: parent.right
                                    anchors.bottom: parent.bottom
                                    height: 1
                                    color: row.tile.underline !== undefined ? row.tile.underline : "transparent"
                                }
                            }
                            MessageAvatar {
                                visible: row.tile.inlineAvatarRight === true
                                look: row.tile.inlineAvatar !== undefined ? row.tile.inlineAvatar : ({})
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            TapHandler { onTapped: if (row.area) row.area.showUserMenu(row.model.nick) }
                        }
                        Item { width: 10; height: 1 }
                        Rectangle {
                            objectName: "buttonBox"
                            width: boxRow.implicitWidth + 8
                            height: boxRow.implicitHeight + 4
                            radius: 8
                            color: bubble.parent.own ? Qt.rgba(1, 1, 1, 0.2) : row.colorAt(Theme.textPrimary, 0.08)
                            anchors.verticalCenter: parent.verticalCenter
                            readonly property color idle: bubble.parent.own ? Qt.rgba(1, 1, 1, 0.6) : row.colorAt(Theme.textPrimary, 0.4)
                            Row {
                                id: boxRow
                                anchors.centerIn: parent
                                spacing: 4
                                Label {
                                    visible: row.times.afterNick === true
                                    text: row.tile.time !== undefined ? row.tile.time : ""
                                    font.pixelSize: 10 * row.textScale
                                    font.weight: Font.Medium
                                    font.letterSpacing: 0.3
                                    color: bubble.parent.own ? Qt.rgba(1, 1, 1, 0.9) : row.colorAt(Theme.textPrimary, 0.6)
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Icon {
                                    objectName: "localPinButton"
                                    name: "push_pin"; size: 14
                                    color: row.tile.localPinned === true ? Theme.accent : parent.parent.idle
                                    TapHandler { onTapped: if (row.area) row.area.toggleLocalPin(row.index) }
                                }
                                Icon {
                                    objectName: "copyButton"
                                    name: "content_copy"; size: 14
                                    color: parent.parent.idle
                                    TapHandler { onTapped: if (row.area) row.area.copyMessage(row.index) }
                                }
                                Icon {
                                    objectName: "favouriteButton"
                                    name: row.tile.favourite === true ? "star" : "star_border"; size: 14
                                    color: row.tile.favourite === true ? row.amber : parent.parent.idle
                                    TapHandler { onTapped: if (row.area) row.area.toggleFavourite(row.index) }
                                }
                            }
                        }
                    }
                    Item { width: 1; height: 8 }
                    Loader { width: parent.width; sourceComponent: bodyContent }
                    Label {
                        visible: row.times.afterMessage === true
                        text: row.tile.time !== undefined ? row.tile.time : ""
                        font.pixelSize: 10 * row.textScale
                        font.weight: Font.Medium
                        color: bubble.parent.own ? Qt.rgba(1, 1, 1, 0.7) : row.colorAt(Theme.textPrimary, 0.5)
                        topPadding: 4
                    }
                    Loader { width: parent.width; sourceComponent: pendingLine }
                    Rectangle {
                        id: pinnedBadge
                        objectName: "pinnedBadge"
                        visible: row.tile.serverPinned === true
                        width: visible ? pinnedRow.implicitWidth + 16 : 0
                        height: visible ? pinnedRow.implicitHeight + 8 : 0
                        radius: 8
                        // On the own bubble's primary fill the mark is white.
                        readonly property color ink: bubble.parent.own ? "white" : Theme.primary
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
                                visible: row.tile.pinnedBy !== undefined && row.tile.pinnedBy !== ""
                                text: "por " + (row.tile.pinnedBy !== undefined ? row.tile.pinnedBy : "")
                                textFormat: Text.PlainText
                                font.pixelSize: 10 * row.textScale
                                font.italic: true
                                color: bubble.parent.own ? Qt.rgba(1, 1, 1, 0.75) : row.colorAt(Theme.textSecondary, 0.7)
                                anchors.verticalCenter: parent.verticalCenter
                            }
                        }
                    }
                    Loader { sourceComponent: threadBadge }
                    Row {
                        id: editedLine
                        objectName: "editedLine"
                        visible: row.tile.edited === true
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
                        visible: row.tile.readBy !== undefined && row.tile.readBy !== ""
                        spacing: 4
                        Icon { name: "done_all"; size: 12; color: row.colorAt(Theme.primary, 0.7) }
                        Text {
                            text: row.tile.readBy !== undefined ? row.tile.readBy : ""
                            textFormat: Text.PlainText
                            font.pixelSize: 11 * row.textScale
                            font.italic: true
                            // Secondary text would vanish on the own colour.
                            color: row.tile.own === true ? Qt.rgba(1, 1, 1, 0.75) : row.colorAt(Theme.textSecondary, 0.6)
                        }
                    }
                    Loader {
                        objectName: "replyPreviewSlot"
                        width: Math.min(parent.width, 420)
                        active: row.tile.reply === true && row.model.replyPreview !== undefined
                            && Object.keys(row.model.replyPreview).length > 0
                        visible: active
                        sourceComponent: replyPreviewView
                    }
                    Loader { id: actionBarSlot; objectName: "actionBarSlot"; active: row.chat !== null && !row.pooled; sourceComponent: actionBarView }
                }
            }
        }
    }

    // --- the join and quit pill ---------------------------------------------
    Component {
        id: pillView
        Item {
            implicitHeight: pill.height + 4
            Rectangle {
                id: pill
                objectName: "systemPill"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, pillRow.implicitWidth + 20)
                height: pillRow.implicitHeight + 8
                radius: height / 2
                border.color: row.tile.family !== undefined ? row.tile.family : "transparent"
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: row.colorAt(row.tile.family !== undefined ? row.tile.family : Theme.accent, 0.2) }
                    GradientStop { position: 1; color: row.colorAt(row.tile.second !== undefined ? row.tile.second : Theme.accent, 0.15) }
                }
                Row {
                    id: pillRow
                    anchors.centerIn: parent
                    spacing: 6
                    Rectangle {
                        width: 22; height: 22; radius: 11
                        color: row.colorAt(row.tile.family !== undefined ? row.tile.family : Theme.accent, 0.2)
                        anchors.verticalCenter: parent.verticalCenter
                        Icon {
                            anchors.centerIn: parent
                            name: row.tile.icon !== undefined ? row.tile.icon : "person_remove"
                            size: 14
                            color: row.tile.shade700 !== undefined ? row.tile.shade700 : Theme.textPrimary
                        }
                    }
                    Text {
                        objectName: "pillSender"
                        text: row.tile.sender !== undefined ? row.tile.sender : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 13 * row.textScale
                        font.bold: true
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, 200)
                        color: row.tile.shade700 !== undefined ? row.tile.shade700 : Theme.textPrimary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        objectName: "pillText"
                        text: row.tile.pillText !== undefined ? row.tile.pillText : ""
                        textFormat: Text.PlainText
                        font.pixelSize: 12 * row.textScale
                        font.weight: Font.Medium
                        elide: Text.ElideRight
                        width: Math.min(implicitWidth, row.textWidth - 260)
                        color: row.tile.shade600 !== undefined ? row.tile.shade600 : Theme.textSecondary
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }


    Component {
        id: contentView
        MessageContentView {
            // Rows without a plan (a list model of plain lines) show their
            // escaped line as one text piece.
            pieces: row.model.content !== undefined ? row.model.content
                  : [{ kind: "text", styled: row.model.styledText !== undefined ? row.model.styledText : "" }]
            textScale: row.textScale
            onAddressActivated: address => row.addressActivated(address)
            onConferenceRequested: url => row.conferenceRequested(url)
            accessibleText: row.model.accessibleName !== undefined ? row.model.accessibleName : ""
        }
    }

    // "✨", then the nick in bold and the action text, italic.
    Component {
        id: actionLine
        Row {
            objectName: "actionLine"
            width: parent ? parent.width : 0
            readonly property var action: row.model.action !== undefined ? row.model.action : ({})
            spacing: 8
            Text {
                text: action.icon !== undefined ? action.icon : "✨"
                textFormat: Text.PlainText
                font.pixelSize: 18 * row.textScale
            }
            MessageText {
                objectName: "actionText"
                width: parent.width - x
                styled: action.styled !== undefined ? action.styled : ""
                pixelSize: 14 * row.textScale
                italic: true
                color: action.color !== undefined ? action.color : Theme.textPrimary
                accessibleText: row.model.accessibleName !== undefined ? row.model.accessibleName : ""
                onLinkActivated: link => row.addressActivated(link)
            }
        }
    }

    Component {
        id: systemLine
        MessageText {
            objectName: "systemText"
            styled: row.model.systemText !== undefined ? row.model.systemText : ""
            pixelSize: 13 * row.textScale
            italic: true
            color: Theme.textSecondary
            accessibleText: row.model.accessibleName !== undefined ? row.model.accessibleName : ""
            onLinkActivated: link => row.addressActivated(link)
        }
    }
}
