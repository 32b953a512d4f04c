import QtQuick
import Wyrmlight
import Wyrmlight.Moderation

// The moderation views over the chat screen: the user menu and its
// dialogs, the moderator menu's dialogs, the ban list, the WHOIS, NAMES,
// LIST and WHO windows, the channel browser, the channel settings menu and
// the channel modes. The chat screen holds one; what they ask of the screen
// (a snack bar, a toast, the gift picker, a private conversation, a join,
// the channel-history confirmation) goes out as signals.
Item {
    id: root
    objectName: "moderationLayer"

    // Every text is drawn this many times its size.
    property real textScale: 1

    // A snack bar: its text, how long it stays, a Material icon name ("" for
    // none) and its background colour ("" for the usual one).
    signal snackBarRequested(string text, int durationMs, string icon, string color)
    // A snack bar carrying "Ver bans", which opens the ban list of `channel`;
    // it stays until used or dismissed.
    signal banListSnackBarRequested(string text, string channel)
    signal toastRequested(string text, int durationMs)
    // The gift picker under the composer, with `nick` as the recipient.
    signal giftPickerRequested(string nick)
    // Open (or switch to) the private conversation with `nick`.
    signal privateConversationRequested(string nick)
    // Join (or switch to) the channel `name`.
    signal joinChannelRequested(string name)
    // The confirmation "Borrar historial" of a channel's stored messages.
    signal clearChannelHistoryRequested(string channel)

    readonly property ModerationLayerState state: layerState

    // Opens the ban list of a channel (the "Ver bans" of a snack bar).
    function openBanList(channel) { layerState.openBanList(channel) }
    // The kick, ban and topic dialogs of a channel; each returns whether it
    // opened (not for a blank channel or nick).
    function openKickDialog(channel, nick) { return channelDialog.openKick(channel, nick) }
    function openBanDialog(channel, nick) { return channelDialog.openBan(channel, nick) }
    function openTopicDialog(channel) { return channelDialog.openTopic(channel) }

    ModerationLayerState {
        id: layerState
        onClearPrivateHistoryRequested: (nick) => clearPrivateHistoryDialog.openFor(nick)
        onUserMenuRequested: (nick) => userMenu.openFor(nick)
        onChannelListRequested: channelList.openDialog()
        onChannelModesRequested: (channel) => channelModes.openFor(channel)
        onChannelSettingsMenuRequested: (channel) => channelSettings.openFor(channel)
    }

    ResultWindowsLayer {
        id: resultWindows
        anchors.fill: parent
        windows: layerState.results
        textScale: root.textScale
        onToastRequested: (text, durationMs) => root.toastRequested(text, durationMs)
        onUserMenuRequested: (nick) => layerState.showUserContextMenu(nick)
        onJoinChannelRequested: (name) => root.joinChannelRequested(name)
    }
    ChannelListDialog {
        id: channelList
        textScale: root.textScale
        onJoinChannelRequested: (name) => root.joinChannelRequested(name)
    }
    ChannelSettingsMenu {
        id: channelSettings
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
        onTopicDialogRequested: (channel) => root.openTopicDialog(channel)
        onClearChannelHistoryRequested: (channel) => root.clearChannelHistoryRequested(channel)
        onGiftPickerRequested: (nick) => root.giftPickerRequested(nick)
    }
    ChannelModesDialog {
        id: channelModes
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }

    UserMenuSheet {
        id: userMenu
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
        onGiftPickerRequested: (nick) => root.giftPickerRequested(nick)
        onPrivateConversationRequested: (nick) => root.privateConversationRequested(nick)
        onCustomActionDialogRequested: (nick) => customAction.openFor(nick)
        onKickDialogRequested: (channel, nick) => root.openKickDialog(channel, nick)
        onBanDialogRequested: (channel, nick) => root.openBanDialog(channel, nick)
        onTopicDialogRequested: (channel) => root.openTopicDialog(channel)
        onBanListSnackBarRequested: (text, channel) => root.banListSnackBarRequested(text, channel)
    }
    CustomActionDialog {
        id: customAction
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }
    ChannelReasonDialog {
        id: channelDialog
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }
    ClearPrivateHistoryDialog {
        id: clearPrivateHistoryDialog
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }

    // The ban list of a channel, over the screen.
    Connections {
        target: layerState
        function onBanListRequested(channel) { banList.show(channel) }
    }
    ChannelBanListDialog {
        id: banList
        textScale: root.textScale
        onSnackBarRequested: (text, durationMs, icon, color) => root.snackBarRequested(text, durationMs, icon, color)
    }

    // The WHOIS waits: a card per wait, the dialog once the answer is there.
    Component {
        id: whoisWaitCard
        WhoisWaitCard {}
    }
    Component {
        id: whoisDialog
        WhoisDialog {}
    }
    property var _whoisCards: ({})
    Connections {
        target: layerState.whois
        function onWaitCardOpened(cycle, nick) {
            const card = whoisWaitCard.createObject(root, { nick: nick, textScale: root.textScale })
            root._whoisCards[cycle] = card
            card.closed.connect(function() {
                if (root._whoisCards[cycle] === card) {
                    delete root._whoisCards[cycle]
                    layerState.whois.waitCardDismissed(cycle)
                }
                card.destroy()
            })
            card.open()
        }
        function onWaitCardClosed(cycle) {
            const card = root._whoisCards[cycle]
            if (!card)
                return
            delete root._whoisCards[cycle]
            card.close()
        }
        function onToastRequested(text, durationMs) { root.toastRequested(text, durationMs) }
        function onDialogRequested(record, isBot, isOfficialBot) {
            const dialog = whoisDialog.createObject(root, { record: record, isBot: isBot,
                                                            isOfficialBot: isOfficialBot,
                                                            textScale: root.textScale })
            if (!dialog) {
                console.warn("No se pudo abrir el diálogo WHOIS")
                return
            }
            dialog.closed.connect(function() { dialog.destroy() })
            dialog.open()
        }
    }
}
