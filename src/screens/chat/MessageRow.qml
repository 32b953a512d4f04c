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
    property real textScale: 1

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
    // In the list's pool of unused rows.
    property bool pooled: false
    ListView.onPooled: pooled = true
    ListView.onReused: pooled = false

    width: ListView.view ? ListView.view.width : 0
    implicitHeight: hidden ? 0 : body.implicitHeight + 8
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

    Column {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        visible: !row.hidden

        // Time, role icon and nick.
        Row {
            objectName: "messageHeader"
            visible: row.hasHeader
            spacing: 6
            Label {
                objectName: "messageTime"
                text: row.header.time !== undefined ? row.header.time : ""
                textFormat: Text.PlainText
                font.pixelSize: 12 * row.textScale
                color: row.pending ? Theme.onPrimary : Theme.textSecondary
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "messageRoleIcon"
                text: row.header.icon !== undefined ? row.header.icon : ""
                textFormat: Text.PlainText
                visible: text !== ""
                font.pixelSize: 14 * row.textScale
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                objectName: "messageNick"
                // StyledText of the nick (escaped), letters coloured or not.
                text: row.header.nick !== undefined ? row.header.nick : ""
                textFormat: Text.StyledText
                font.pixelSize: 14 * row.textScale
                font.bold: true
                color: row.pending ? Theme.onPrimary : Theme.accent
                anchors.verticalCenter: parent.verticalCenter
            }
        }

        // The answered message, when this row answers one that is held.
        Loader {
            id: replyPreviewLoader
            width: parent.width
            readonly property var preview: row.model.replyPreview !== undefined ? row.model.replyPreview : ({})
            active: Object.keys(preview).length > 0
            visible: active
            sourceComponent: ReplyPreview {
                preview: replyPreviewLoader.preview
                textScale: row.textScale
            }
        }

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

        Loader {
            width: parent.width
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
        id: contentView
        MessageContentView {
            // Rows without a plan (a list model of plain lines) show their
            // escaped line as one text piece.
            pieces: row.model.content !== undefined ? row.model.content
                  : [{ kind: "text", styled: row.model.styledText !== undefined ? row.model.styledText : "" }]
            textScale: row.textScale
            onAddressActivated: address => row.addressActivated(address)
            onConferenceRequested: url => row.conferenceRequested(url)
            accessibleText: row.model.displayText !== undefined ? row.model.displayText : ""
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
                accessibleText: row.model.displayText !== undefined ? row.model.displayText : ""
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
            accessibleText: row.model.displayText !== undefined ? row.model.displayText : ""
            onLinkActivated: link => row.addressActivated(link)
        }
    }
}
