import QtQuick
import QtQuick.Controls
import Wyrmlight

// What every look of a message row shares: the row's values, handed down
// by MessageRow through `values`, and the parts several looks draw (the
// body with its translation line, the reply preview, the pinned mark, the
// action bar, the reactions, the pending line and the thread badge).
Item {
    id: row

    required property RowValues values

    // Between the row's margins, centred in its height.
    x: 16
    width: parent ? parent.width - 32 : 0
    y: parent ? (parent.height - height) / 2 : 0

    readonly property var model: values.model
    readonly property int index: values.index
    readonly property string rowKey: values.rowKey
    readonly property rowTile tile: values.tile
    readonly property rowTimes times: values.times
    readonly property rowHeader header: values.header
    readonly property bool pending: values.pending
    readonly property string kind: values.kind
    readonly property string look: values.look
    readonly property real textScale: values.textScale
    readonly property real textWidth: values.textWidth
    readonly property color secondary: values.secondary
    readonly property color amber: values.amber
    readonly property MessageAreaState area: values.area
    readonly property ChatScreenState chat: values.chat
    readonly property bool pooled: values.pooled
    readonly property rowActions actions: values.actions
    readonly property var listModel: values.listModel
    // The same for the controls, whose own `row`, `chat` and `rows`
    // properties would hide the id.
    readonly property int rowNumber: index
    readonly property ChatScreenState controlsChat: chat
    readonly property string controlsKey: rowKey
    readonly property var controlsRows: listModel
    readonly property rowActions controlsActions: actions
    readonly property real controlsWidth: textWidth

    readonly property Component bodyPart: bodyContent
    readonly property Component replyPreviewPart: replyPreviewView
    readonly property Component pinnedMarkPart: pinnedMark
    readonly property Component actionBarPart: actionBarView
    readonly property Component compactReactionsPart: compactReactionsView
    readonly property Component pendingPart: pendingLine
    readonly property Component threadBadgePart: threadBadge

    function colorAt(c, alpha) { return Qt.rgba(c.r, c.g, c.b, c.a * alpha) }
    function addressActivated(address) { values.addressActivated(address) }
    function conferenceRequested(url) { values.conferenceRequested(url) }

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
                id: lineLoader
                objectName: "translationLineLoader"
                readonly property rowTranslation line: row.model.translationLine
                width: parent.width
                active: !row.pooled && (line.text !== "" || line.ask)
                visible: active && item !== null && item.text !== ""
                sourceComponent: Text {
                    id: lineText
                    objectName: "translationLine"
                    topPadding: 6
                    text: lineLoader.line.text
                    textFormat: Text.PlainText
                    font.pixelSize: 12 * row.textScale
                    font.italic: true
                    color: Theme.primary
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    Component.onCompleted: if (text === "" && row.listModel) row.listModel.requestTranslationLine(row.index, lineText)
                }
            }
        }
    }

    // The answered message, when this row answers one that is held.
    Component {
        id: replyPreviewView
        ReplyPreview {
            preview: row.model.replyPreview
            textScale: row.textScale
            onOwnColour: row.look === "bubble" && row.tile.own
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
                    visible: row.tile.pinnedBy !== ""
                    text: qsTr("por %1").arg(row.tile.pinnedBy)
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
            availableWidth: controlsWidth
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
            visible: row.tile.threadText !== ""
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
                    text: row.tile.threadText
                    textFormat: Text.PlainText
                    font.pixelSize: 11 * row.textScale
                    color: Theme.accent
                }
            }
            TapHandler { onTapped: if (row.area) row.area.openThread(row.index) }
        }
    }

    Component {
        id: contentView
        MessageContentView {
            pieces: row.model.content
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
            readonly property rowAction action: row.model.action
            spacing: 8
            Text {
                text: action.icon
                textFormat: Text.PlainText
                font.pixelSize: 18 * row.textScale
            }
            MessageText {
                objectName: "actionText"
                width: parent.width - x
                styled: action.styled
                pixelSize: 14 * row.textScale
                italic: true
                color: action.color
                accessibleText: row.model.accessibleName !== undefined ? row.model.accessibleName : ""
                onLinkActivated: link => row.addressActivated(link)
            }
        }
    }

    Component {
        id: systemLine
        MessageText {
            objectName: "systemText"
            styled: row.model.systemText
            pixelSize: 13 * row.textScale
            italic: true
            color: Theme.textSecondary
            accessibleText: row.model.accessibleName !== undefined ? row.model.accessibleName : ""
            onLinkActivated: link => row.addressActivated(link)
        }
    }
}
