import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Chat
import Wyrmlight.Timeline
import Wyrmlight.Controls

// The conversation's column from the topic bar down to the typing line: the
// topic bar, the older-history loading line, the message area (an empty
// state, the notice that the user left, or the conversation over its
// background with the pinned strip, the list and the new-messages badge),
// a divider and the typing line. The area's state decides; this draws it.
ColumnLayout {
    id: root
    objectName: "messageArea"

    // The screen's timeline (none in tests that give the pieces below).
    property ChatTimelineState timeline: null
    property MessageAreaState area: timeline ? timeline.area : null
    property TopicBarState topicBar: timeline ? timeline.topicBar : null
    // The whole screen's text scale; the message area's is that times the
    // conversation kind's font size / 15.
    property real textScale: 1
    property real messageTextScale: textScale * (timeline ? timeline.fontSizeFactor : 1)
    // The screen's new-message counter.
    property bool scrolledAway: timeline ? timeline.scrolledAwayFromBottom : false
    property int unseenCount: timeline ? timeline.unseenMessageCount : 0
    // Lines arrive faster than a frame can show them.
    readonly property bool flooding: listRows.flooding

    // "Unirse a un canal" of the notice after leaving a channel.
    signal joinChannelRequested()
    // A snack bar the area or the bar asks for: text, duration, a Material
    // icon name ("" for none) and a background colour ("" for the usual).
    signal snackBarRequested(string text, int durationMs, string icon, string color)

    onJoinChannelRequested: if (timeline) timeline.openChannelList()

    readonly property bool hasConversation: area !== null && area.view !== "empty"
    readonly property color grey: "#9E9E9E"
    readonly property color orange: "#FF9800"

    spacing: 0

    Connections {
        target: root.area
        function onSnackBarRequested(text, durationMs, icon, color) { root.snackBarRequested(text, durationMs, icon, color) }
    }
    Connections {
        target: root.topicBar
        function onSnackBarRequested(text, durationMs, icon, color) { root.snackBarRequested(text, durationMs, icon, color) }
    }

    TopicBar {
        ZoneReporter { zone: "topic" }
        bar: root.topicBar
        visible: root.hasConversation
        Layout.fillWidth: true
        Layout.preferredHeight: 40
    }

    HistoryLoadingLine {
        loading: root.area !== null && root.area.historyLoading
        textScale: root.textScale
        Layout.fillWidth: true
        Layout.preferredHeight: 24
    }

    Item {
        id: body
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true

        // No conversation.
        Column {
            objectName: "chatEmptyState"
            visible: root.area === null || root.area.view === "empty"
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 460)
            spacing: 12
            Icon {
                name: "chat_bubble_outline"
                size: 80
                color: root.grey
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Label {
                text: qsTr("Selecciona un canal para comenzar a chatear")
                textFormat: Text.PlainText
                font.pixelSize: 16 * root.messageTextScale
                color: root.grey
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                width: parent.width
            }
        }

        // A conversation the user is no longer in.
        Column {
            objectName: "chatLeftState"
            visible: root.area !== null && root.area.view === "left"
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 460)
            spacing: 12
            Icon {
                name: "block"
                size: 80
                color: Theme.readable(root.orange)
                anchors.horizontalCenter: parent.horizontalCenter
            }
            Label {
                objectName: "chatLeftTitle"
                text: root.area ? root.area.leftTitle : ""
                textFormat: Text.PlainText
                font.pixelSize: 18 * root.messageTextScale
                font.bold: true
                color: Theme.readable(root.orange)
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                width: parent.width
            }
            Label {
                text: qsTr("Esto solo afecta a este canal. Puedes unirte a otro canal o seguir conversando por privado.")
                textFormat: Text.PlainText
                font.pixelSize: 14 * root.messageTextScale
                color: root.grey
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                width: parent.width
            }
            Button {
                id: joinButton
                objectName: "joinChannelButton"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Unirse a un canal")
                contentItem: Row {
                    spacing: 6
                    Icon { name: "add"; size: 18; color: Theme.primaryText; anchors.verticalCenter: parent.verticalCenter }
                    Label { text: qsTr("Unirse a un canal"); color: Theme.primaryText; anchors.verticalCenter: parent.verticalCenter }
                }
                background: Rectangle {
                    radius: 8
                    color: joinButton.down ? Theme.focusColor : (joinButton.hovered ? Theme.hoverColor : "transparent")
                    border.width: 1
                    border.color: Theme.primary
                }
                onClicked: root.joinChannelRequested()
            }
        }

        // The conversation.
        Rectangle {
            visible: root.area !== null && root.area.view === "conversation"
            anchors.fill: parent
            color: Theme.background

            ColumnLayout {
                anchors.fill: parent
                spacing: 0

                PinnedMessagesStrip {
                    pins: root.area ? root.area.pinned : null
                    textScale: root.messageTextScale
                    Layout.fillWidth: true
                }

                Rectangle {
                    id: conversationView
                    objectName: "conversationView"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    color: root.area ? root.area.baseColor : Theme.background

                    Image {
                        objectName: "channelBackgroundImage"
                        anchors.fill: parent
                        source: root.area ? root.area.backgroundImage : ""
                        fillMode: Image.PreserveAspectFit
                        opacity: 0.25
                        asynchronous: true
                        // A huge image is decoded at the size it is drawn.
                        sourceSize.width: Math.max(1, width)
                        sourceSize.height: Math.max(1, height)
                        // A failed load shows nothing.
                        visible: status === Image.Ready
                    }
                    ThemedBackground {
                        anchors.fill: parent
                        kind: root.area ? root.area.themedBackground : ""
                        visible: kind !== ""
                        opacity: 0.38
                    }
                    IdleClockBackground {
                        objectName: "idleClockBackground"
                        anchors.fill: parent
                        visible: root.area !== null && root.area.showIdleClock
                        opacity: 0.55
                    }

                    MessageListView {
                        id: list
                        objectName: "chatMessageList"
                        area: root.area
                        controls: root.timeline ? root.timeline.rowActions : null
                        textScale: root.messageTextScale
                        onAddressActivated: address => { if (root.timeline) root.timeline.openMessageAddress(address) }
                        onConferenceRequested: url => { if (root.timeline) root.timeline.openConferenceLink(url) }
                        onCompactMenuRequested: (row, x, y, atPointer, actions) => root.openCompactMenu(row, x, y, atPointer, actions)
                        anchors.fill: parent
                        // Lines arriving between two frames reach the
                        // list together, before the frame lays it out.
                        // They share each frame's budget with the work
                        // on received lines.
                        model: FrameBatchedRows {
                            id: listRows
                            source: root.area ? root.area.rows : null
                            window: list.Window.window
                            budget: root.area ? root.area.frameBudget : null
                        }
                        // Row 0 is the newest message, at the bottom.
                        verticalLayoutDirection: ListView.BottomToTop
                        // Rows are built 1000 px ahead of the screen, but
                        // not while a flood pushes them away before anyone
                        // could scroll to them.
                        cacheBuffer: listRows.flooding ? 0 : 1000
                        topMargin: 8
                        bottomMargin: 8
                        reuseItems: true
                        // No current row: the view never moves by itself
                        // to keep one in sight.
                        currentIndex: -1
                        highlightFollowsCurrentItem: false
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        delegate: MessageRow {}
                        Accessible.role: Accessible.List
                        Accessible.name: qsTr("Mensajes")
                        ScrollBar.vertical: ScrollBar {}
                        // A screen reader reads the rows top to bottom, as
                        // they show, not newest first as they are made.
                        ReadingOrder { container: list.contentItem }

                        // Laid out from the bottom up, the newest message is
                        // at the largest contentY.
                        readonly property real newestY: originY + contentHeight + bottomMargin - height
                        readonly property real extent: Math.max(0, contentHeight + topMargin + bottomMargin - height)
                        // To the newest message: the view lays its rows
                        // out there first, then takes the bottom margin in.
                        function showNewest() {
                            positionViewAtBeginning()
                            contentY = newestY
                        }
                        function report() {
                            if (root.area)
                                root.area.onChatScroll(newestY - contentY, extent)
                        }
                        onContentYChanged: report()
                        onContentHeightChanged: report()
                        // At the newest message, a change of the list's
                        // height (the pinned strip, the window) keeps it there.
                        onHeightChanged: {
                            if (!root.scrolledAway)
                                showNewest()
                            report()
                        }

                        NumberAnimation {
                            id: toNewest
                            target: list
                            property: "contentY"
                            duration: Theme.reduceMotion ? 0 : 300
                            easing.type: Easing.OutQuad
                            onFinished: list.showNewest()
                        }
                        Connections {
                            target: root.area
                            function onScrollToNewestRequested() {
                                toNewest.stop()
                                toNewest.to = list.newestY
                                toNewest.start()
                            }
                        }
                        // A jumped-to message comes to the middle.
                        NumberAnimation {
                            id: toMessage
                            target: list
                            property: "contentY"
                            easing.type: Easing.InOutQuad
                        }
                        Connections {
                            target: root.timeline
                            function onScrollToMessageRequested(row, durationMs) {
                                toNewest.stop()
                                toMessage.stop()
                                const from = list.contentY
                                // The row is the message rows' own: the
                                // list must hold every line first.
                                list.model.flush()
                                list.positionViewAtIndex(row, ListView.Center)
                                const to = list.contentY
                                list.contentY = from
                                toMessage.duration = Theme.reduceMotion ? 0 : durationMs
                                toMessage.to = to
                                toMessage.start()
                            }
                        }
                    }

                    // Made only while shown: the badge pulses on the shared
                    // tick for as long as it exists.
                    Loader {
                        objectName: "newMessagesBadge"
                        active: root.scrolledAway && root.unseenCount > 0
                        visible: active
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 12
                        sourceComponent: NewMessagesBadge {
                            color: Theme.primary
                        }
                        onLoaded: {
                            const badge = item as NewMessagesBadge
                            badge.unseenCount = Qt.binding(() => root.unseenCount)
                            badge.clicked.connect(() => { if (root.area) root.area.jumpToBottom() })
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 1
        color: Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.25)
    }

    TypingLine {
        visible: root.hasConversation
        text: root.area ? root.area.typingText : ""
        textScale: root.textScale
        Layout.fillWidth: true
        Layout.preferredHeight: 24
    }

    // A compact row's menu: double tap or long press (at its fixed place)
    // or a right click (at the pointer), with the actions its row read.
    function openCompactMenu(row, x, y, atPointer, actions) {
        if (actions)
            compactMenu.openWith(actions, row, x, y, atPointer)
        else
            compactMenu.openFor(row, x, y, atPointer)
    }
    CompactMessageMenu {
        id: compactMenu
        controls: root.timeline ? root.timeline.rowActions : null
    }
}
