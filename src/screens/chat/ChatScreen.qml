pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Chat
import Wyrmlight.Controls

// The chat screen: the header bar over the channel panel, the conversation
// (its messages and the line to type) and the user panel; in its place the
// channel loading screen while the connection is down, or the login screen
// before the first join. ChatScreenState decides everything; this file lays
// it out, shows what it asks for and forwards input.
Page {
    id: root
    objectName: "chatScreen"
    // What a screen reader calls the page.
    title: qsTr("Sala de chat")
    padding: 0

    // A text to show once (the keyring could not keep the password).
    property string notice
    // The screen's state (tests and the application root read it).
    readonly property ChatScreenState controller: chat
    // Every text of the screen is drawn this many times its size.
    readonly property real textScale: chat.textScale

    // The chat gives way to a new login screen.
    signal loginRequested()

    property bool _started: false

    ChatScreenState {
        id: chat
        onToastRequested: (text, durationMs) => toasts.show(text, durationMs)
        onSnackBarRequested: (text, durationMs) => snack.show(text, durationMs)
        onColoredSnackBarRequested: (text, durationMs, color) => snack.show(text, durationMs, "", color)
        onIconSnackBarRequested: (text, durationMs, icon, color) => snack.show(text, durationMs, icon, color)
        onExitDialogRequested: exitDialog.open()
        onBackExitDialogRequested: backExitDialog.open()
        onServerSwitchDialogRequested: {
            switchDialog.profiles = chat.serverProfiles
            switchDialog.currentProfileId = chat.currentServerProfileId
            switchDialog.open()
        }
        onCreditsDialogRequested: creditsDialog.open()
        onLoginRequested: root.loginRequested()
        onJoinChannelDialogRequested: joinChannelDialog.show()
        onExportRequested: chat.exporter.start()
        // Once the settings are left, the own avatars are looked up again.
        onSettingsRequested: root.openPage("settings", {}, chat.actions.settingsClosed)
        onStaffAdminRequested: root.openPage("staff")
    }

    // A page a feature asks for by name (the shell's table of pages) goes
    // on the page stack over this screen; a page that may be there only
    // once is not pushed again while it is on top. What a page asks of the
    // screen: its snack bars show here, and its private conversation
    // leaves it and opens. `onClosed` runs when a page with a `closed`
    // signal is closed.
    property var _pagesOnTop: ({})
    function openPage(name, properties, onClosed) {
        const view = root.StackView.view
        const source = shell.pageSource(name)
        if (!view || source === "")
            return null
        if (shell.pageIsSingle(name) && view.currentItem && view.currentItem === root._pagesOnTop[name])
            return null
        const page = view.push(ShellTables.fileUrl(source), properties ? properties : {})
        if (!page)
            return null
        root._pagesOnTop[name] = page
        if (onClosed && page.closed)
            page.closed.connect(onClosed)
        if (page.snackBarRequested)
            page.snackBarRequested.connect((text, durationMs, icon, color) => snack.show(text, durationMs, icon, color))
        if (page.privateMessageRequested) {
            page.privateMessageRequested.connect((who) => Qt.callLater(() => {
                // The page may have left the stack by itself already.
                if (view.currentItem === page)
                    view.pop()
                shell.openPrivateConversation(who)
            }))
        }
        return page
    }

    // The state starts once the first frame is on screen.
    Connections {
        target: root.Window.window
        enabled: !root._started
        function onFrameSwapped() {
            if (root._started)
                return
            root._started = true
            chat.start(root.Window.window ? root.Window.window.width : root.width)
            EmojiWarmUp.start(root.Window.window ? root.Screen.devicePixelRatio : 1)
        }
    }
    Component.onCompleted: if (root.Window.window) root.Window.window.update()
    // The emoji warm-up waits while a flood of lines keeps the loop busy,
    // and while an effect is on screen: its steps would take the time its
    // frames need.
    Binding {
        target: EmojiWarmUp
        property: "paused"
        value: messageArea.flooding || root._layersShowing > 0
    }

    background: Rectangle {
        color: Theme.background
        Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }
    }

    // --- the platform's back action -----------------------------------------
    // The mouse's back button anywhere on the screen, and Alt+Left; the
    // screen never leaves by itself.
    MouseArea {
        anchors.fill: parent
        z: 100
        acceptedButtons: Qt.BackButton
        onClicked: chat.onBackPress()
    }
    Shortcut {
        sequences: chatShortcuts.backSequences
        enabled: root.visible
        onActivated: chat.onBackPress()
    }

    // --- the desktop keyboard shortcuts -------------------------------------
    ChatShortcuts {
        id: chatShortcuts
        actions: chat.actions
        active: root.visible && chat.view === "chat"
    }

    // --- what the screen shows ------------------------------------------------
    Loader {
        anchors.fill: parent
        active: chat.view === "login"
        // By file, not as an inline component: this file's components are
        // bound to its context, which a Loader's own context is not.
        source: Qt.resolvedUrl("../Login/LoginScreen.qml")
    }
    Loader {
        id: loadingLoader
        anchors.fill: parent
        active: chat.view === "loading"
        source: Qt.resolvedUrl("ChannelLoadingScreen.qml")
    }
    Binding {
        target: loadingLoader.item
        property: "channelName"
        value: chat.loadingName
    }
    Binding {
        target: loadingLoader.item
        property: "textScale"
        value: root.textScale
    }
    Connections {
        target: loadingLoader.item
        ignoreUnknownSignals: true
        function onRetry() { chat.retryChannelJoin() }
        function onDisconnectRequested() { chat.disconnect() }
    }

    // The chat stays built while the loading screen stands in for it, so it
    // comes back as it was.
    ColumnLayout {
        id: frame
        objectName: "chatFrame"
        anchors.fill: parent
        spacing: 0
        visible: chat.view === "chat"

        // What a feature puts above the chat (the release notice).
        FeatureSlot {
            Layout.fillWidth: true
            file: shell.slotSource("aboveChat")
            onSnackBarRequested: (text, durationMs) => snack.show(text, durationMs)
        }

        ZonePreferredSize {
            zone: "topbar"
            Layout.fillWidth: true
            ChatHeaderBar {
                readonly property ChatHeaderState header: chat.header
                nick: header.nick
                avatarColor: header.ownAvatarColor.valid ? header.ownAvatarColor : Theme.primary
                title: header.title
                isPrivateConversation: header.isPrivateConversation
                unreadBadgeText: header.unreadBadgeText
                lagText: header.lagText
                lagColor: header.lagColor
                appVersionLabel: header.appVersionLabel
                menuItems: header.menuItems
                textScale: root.textScale
                onClosePrivateRequested: header.closePrivateConversation()
                onChannelListRequested: header.openChannelList()
                onSearchRequested: header.openSearch()
                onFavoritesRequested: header.openFavorites()
                onMenuItemChosen: (value) => header.chooseMenuItem(value)
                onOwnAvatarTapped: header.openOwnProfileMenu()
            }
        }

        Rectangle {
            visible: root.notice !== ""
            Layout.fillWidth: true
            Layout.margins: 12
            implicitHeight: noticeLabel.implicitHeight + 20
            radius: 8
            color: Qt.rgba(Theme.error.r, Theme.error.g, Theme.error.b, 0.15)
            border.width: 1
            border.color: Theme.error
            Label {
                id: noticeLabel
                objectName: "chatNotice"
                anchors.fill: parent
                anchors.margins: 10
                text: root.notice
                textFormat: Text.PlainText
                color: Theme.textPrimary
                font.pixelSize: 14 * root.textScale
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }

        // The body: the panels and the conversation, with the floating
        // buttons that bring hidden panels back.
        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            // The layers the features put at the body's bottom (the scares
            // that come by themselves): they draw nothing here, what they
            // start shows on the layers over the screen.
            Repeater {
                model: shell.bodyLayers
                delegate: Loader {
                    id: bodyLayer
                    required property string layerSource
                    required property int layerZ
                    z: bodyLayer.layerZ
                    source: ShellTables.fileUrl(bodyLayer.layerSource)
                }
            }

            RowLayout {
                anchors.fill: parent
                spacing: 0

                ChannelPanel {
                    ZoneReporter { zone: "sidebar" }
                    panels: chat.panels
                    textScale: root.textScale
                    onRadioSnackBarRequested: (text, durationMs, color, actionLabel) =>
                                              snack.showTimed(text, durationMs, color, actionLabel)
                    Layout.fillHeight: true
                    Layout.fillWidth: true
                    Layout.preferredWidth: panelWidth
                    Layout.maximumWidth: panelWidth
                    Layout.minimumWidth: 0
                }

                SidebarResizeHandle {
                    objectName: "channelSidebarHandle"
                    visible: chat.panels.showChannelSidebar
                    Layout.fillHeight: true
                    onDragged: (dx) => chat.composer.dragChannelSidebar(dx)
                }

                // The conversation: its messages over the line to type. It
                // keeps 200 px; the panels give way in a narrow window.
                ColumnLayout {
                    spacing: 0
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumWidth: Math.min(body.width, 200)
                    Layout.preferredWidth: Layout.minimumWidth

                    // The messages give way to the composer in a low
                    // window: their strips may shrink away, the line to
                    // type never leaves the window.
                    MessageArea {
                        id: messageArea
                        timeline: chat.timeline
                        textScale: root.textScale
                        clip: true
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.minimumHeight: 0
                        onSnackBarRequested: (text, durationMs, icon, color) => snack.show(text, durationMs, icon, color)
                    }

                    // Only with a conversation: without one the message
                    // area's empty state asks the user to pick a channel.
                    ComposerArea {
                        visible: chat.conversation !== ""
                        composer: chat.composer
                        pickers: chat.pickers
                        textScale: root.textScale
                        Layout.fillWidth: true
                    }

                    ChatPickers {
                        pickers: chat.pickers
                        Layout.fillWidth: true
                        onSnackBarRequested: (text, durationMs) => snack.show(text, durationMs)
                    }
                }

                SidebarResizeHandle {
                    objectName: "userSidebarHandle"
                    visible: chat.panels.userPanelVisible
                    Layout.fillHeight: true
                    onDragged: (dx) => chat.composer.dragUserSidebar(dx)
                }

                UserPanel {
                    panels: chat.panels
                    textScale: root.textScale
                    Layout.fillHeight: true
                    Layout.fillWidth: true
                    Layout.preferredWidth: panelWidth
                    Layout.maximumWidth: panelWidth
                    Layout.minimumWidth: 0
                }
            }

            FloatingPanelButton {
                objectName: "channelsFloatingButton"
                visible: chat.panels.showChannelsButton
                x: 8
                y: 100
                text: qsTr("Canales")
                iconName: "list"
                textScale: root.textScale
                onClicked: chat.panels.showChannelSidebar = true
            }
            FloatingPanelButton {
                objectName: "usersFloatingButton"
                visible: chat.panels.showUsersButton
                x: body.width - width - 8
                y: 100
                text: qsTr("Usuarios")
                iconName: "people"
                textScale: root.textScale
                onClicked: chat.panels.showUserSidebar = true
            }
        }
    }

    // --- what floats over the screen -----------------------------------------
    // The layers the features registered with the shell (the user menu, the
    // moderation, operator, profile, service, call, gift, effect, support,
    // werewolf, radio and assistant views); they live as long as this
    // screen. What a layer asks of the screen arrives as its signals.
    ChatShell {
        id: shell
    }
    property int _layersShowing: 0
    Repeater {
        model: shell.layers
        delegate: Loader {
            id: layer
            required property string layerSource
            required property int layerZ
            anchors.fill: parent
            z: layer.layerZ
            source: ShellTables.fileUrl(layer.layerSource)
            // An effect on screen holds the emoji warm-up back.
            // Any layer may say it is showing an effect.
            readonly property var loadedLayer: layer.item
            readonly property bool showing: layer.loadedLayer !== null && layer.loadedLayer.showing === true
            onShowingChanged: root._layersShowing += layer.showing ? 1 : -1
            Component.onDestruction: if (layer.showing) root._layersShowing -= 1
            onLoaded: {
                const loaded = layer.item
                if ("textScale" in loaded)
                    loaded["textScale"] = Qt.binding(() => root.textScale)
                if ("pointsService" in loaded)
                    loaded["pointsService"] = Qt.binding(() => chat.pickers.pointsService)
            }
            Connections {
                target: layer.item
                ignoreUnknownSignals: true
                function onSnackBarRequested(text, durationMs, icon, color) { snack.show(text, durationMs, icon, color) }
                function onToastRequested(text, durationMs) { toasts.show(text, durationMs) }
                function onBanListSnackBarRequested(text, channel) {
                    snack.showAction(text, qsTr("Ver bans"), () => shell.openBanList(channel))
                }
                function onPageRequested(name, properties) { root.openPage(name, properties) }
                function onJoinChannelRequested(name) { shell.joinChannel(name) }
                function onComposerTextRequested(text) { shell.replaceComposerText(text) }
                function onPrivateConversationRequested(nick) { shell.openPrivateConversation(nick) }
                function onClearChannelHistoryRequested(channel) { shell.confirmClearChannelHistory(channel) }
                function onGiftPickerRequested(nick) { shell.openGiftPicker(nick) }
                function onVoiceMessageRequested() { shell.startVoiceMessage() }
                function onGiftSent() { shell.closeGiftPicker() }
            }
        }
    }
    ToastLayer {
        id: toasts
        textScale: root.textScale
    }

    ChatExitDialog {
        id: exitDialog
        textScale: root.textScale
        onExitConfirmed: chat.exitApplication()
    }
    BackExitDialog {
        id: backExitDialog
        textScale: root.textScale
        onClosedWith: (leave) => chat.backExitDialogClosed(leave)
    }
    ServerSwitchDialog {
        id: switchDialog
        textScale: root.textScale
        onSwitchRequested: (profileId) => chat.switchServer(profileId)
    }
    CreditsDialog {
        id: creditsDialog
    }
    JoinChannelDialog {
        id: joinChannelDialog
        actions: chat.actions
        textScale: root.textScale
    }
    ChatReactionDialogs {
        controller: chat.eventDialogs
        textScale: root.textScale
    }
    // Reactions and replies on one message.
    ReactionPickerSheet {
        pickerState: chat.timeline.rowActions.reactionPicker
        textScale: root.textScale
    }
    ReplyDialog {
        dialogState: chat.timeline.rowActions.replyDialog
        textScale: root.textScale
    }
    ThreadSheet {
        sheetState: chat.timeline.rowActions.threadSheet
        textScale: root.textScale
    }
    // The dialogs on one message and the chat style sheet.
    MessageActionDialogLayer {
        dialogs: chat.timeline.rowActions.messageDialogs
        textScale: root.textScale
    }
    TranslateMessageDialog {
        dialogState: chat.timeline.rowActions.translateDialog
        textScale: root.textScale
    }
    // The channel list's notification sheet and the favourite messages.
    NotificationSheet {
        id: notificationSheet
        sheet: chat.panels.sidebars.channelTree.notificationSheet
        textScale: root.textScale
    }
    FavoritesDialog {
        id: favoritesDialog
        favorites: chat.panels.sidebars.channelTree.favorites
        textScale: root.textScale
    }
    MessageSearchDialog {
        id: searchDialog
        search: chat.search
        textScale: root.textScale
    }
    Connections {
        target: chat
        function onSearchDialogRequested() { if (!searchDialog.opened) searchDialog.open() }
    }
    Connections {
        target: searchDialog
        function onClosed() { chat.actions.searchDialogClosed() }
    }
    // Exporting the conversation: the format, then for the encrypted file
    // the passphrase.
    ExportFormatDialog {
        id: exportFormatDialog
        exporter: chat.exporter
        textScale: root.textScale
    }
    EncryptionKeyDialog {
        id: encryptionKeyDialog
        exporter: chat.exporter
        textScale: root.textScale
    }
    Connections {
        target: chat.exporter
        function onFormatDialogRequested() { exportFormatDialog.open() }
        function onKeyDialogRequested() { encryptionKeyDialog.open() }
    }
    Connections {
        target: chat.panels.sidebars.channelTree
        function onNotificationSheetRequested() { notificationSheet.open() }
        function onFavoritesDialogRequested() { favoritesDialog.open() }
    }

    // Attached images and videos: the file picker, files dropped on the
    // chat, and the uploads' snack bars.
    Connections {
        target: chat.composer.mediaUpload
        function onPickerRequested() { mediaPicker.open() }
        function onSnackBarRequested(text, durationMs, icon, busy) { snack.show(text, durationMs, icon, "", busy) }
    }
    FileDialog {
        id: mediaPicker
        objectName: "mediaPicker"
        title: "Seleccionar imagen o video"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Imágenes y videos (*.jpg *.jpeg *.png *.gif *.webp *.heic *.heif *.mp4 *.webm *.mov *.avi *.mkv)",
                      "Todos los archivos (*)"]
        onAccepted: chat.composer.mediaUpload.filesPicked(selectedFiles)
        onRejected: chat.composer.mediaUpload.filesPicked([])
    }
    DropArea {
        objectName: "mediaDropArea"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: (drop) => {
            if (!drop.hasUrls)
                return
            drop.acceptProposedAction()
            chat.composer.mediaUpload.filesDropped(drop.urls)
        }
    }

    // The snack bar: a short message at the bottom that goes by itself; a
    // new one takes the place of the one showing.
    Popup {
        id: snack
        objectName: "chatSnack"
        property string text
        property string iconName
        property bool busy: false
        property color tint: "#323232"
        property string actionLabel
        property var action: null
        // Above every dialog and sheet: a bar with an action stays until it
        // is used, and a sheet opened meanwhile must not cover it.
        z: 1000
        closePolicy: Popup.NoAutoClose
        x: (root.width - width) / 2
        // Above the line to type, so it never hides what is being written.
        y: root.height - height - 88
        width: Math.min(implicitWidth, root.width - 32)
        padding: 14
        background: Rectangle {
            radius: 8
            color: snack.tint
        }
        contentItem: RowLayout {
            spacing: 12
            // The progress of a longer operation (an upload).
            SmallSpinner {
                visible: snack.busy
                running: snack.busy && snack.visible
                color: Theme.contrastOn(snack.tint)
                lineWidth: 2
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                Layout.alignment: Qt.AlignVCenter
            }
            SnackBarFeedback {
                text: snack.text
                ink: Theme.contrastOn(snack.tint)
                iconSource: ""
                iconName: snack.iconName
                Layout.fillWidth: true
                Accessible.role: Accessible.AlertMessage
                Accessible.name: snack.text
            }
            // A snack bar with an action stays until the action is used or
            // the bar is dismissed.
            Button {
                objectName: "chatSnackAction"
                visible: snack.actionLabel !== ""
                text: snack.actionLabel
                flat: true
                // A flat button's label takes the window text colour.
                palette.buttonText: Theme.readableOn(Theme.accent, snack.tint)
                palette.windowText: Theme.readableOn(Theme.accent, snack.tint)
                onClicked: {
                    const action = snack.action
                    snack.close()
                    if (action)
                        action()
                }
            }
            IconButton {
                objectName: "chatSnackDismiss"
                visible: snack.actionLabel !== ""
                iconName: "close"
                iconColor: Theme.contrastOn(snack.tint)
                text: qsTr("Cerrar")
                onClicked: snack.close()
            }
        }
        Timer {
            id: snackTimer
            onTriggered: snack.close()
        }
        // `icon` (a Material icon name), `color` (the bar's) and `busy` (a
        // spinner before the text) are optional.
        function show(message, durationMs, icon, color, busy) {
            close()
            actionLabel = ""
            action = null
            text = message
            iconName = icon ? icon : ""
            snack.busy = busy === true
            tint = color ? color : "#323232"
            snackTimer.interval = durationMs > 0 ? durationMs : 4000
            open()
            snackTimer.restart()
        }
        // A snack bar that goes by itself after `durationMs` and can be
        // closed sooner with its one button, `closeLabel` (none: no button).
        function showTimed(message, durationMs, color, closeLabel) {
            show(message, durationMs, "", color)
            actionLabel = closeLabel
        }
        // A snack bar with one action button (`onAction` runs when it is
        // used); it does not go by itself.
        function showAction(message, label, onAction) {
            show(message, 0)
            snackTimer.stop()
            actionLabel = label
            action = onAction
        }
    }
}
