import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The chat screen: the header bar over the channel panel, the conversation
// (its messages and the line to type) and the user panel; in its place the
// channel loading screen while the connection is down, or the login screen
// before the first join. ChatScreenState decides everything; this file lays
// it out, shows what it asks for and forwards input.
Page {
    id: root
    objectName: "chatScreen"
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
        onExitDialogRequested: exitDialog.open()
        onBackExitDialogRequested: backExitDialog.open()
        onServerSwitchDialogRequested: {
            switchDialog.profiles = chat.serverProfiles
            switchDialog.currentProfileId = chat.currentServerProfileId
            switchDialog.open()
        }
        onCreditsDialogRequested: creditsDialog.open()
        onLoginRequested: root.loginRequested()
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
        }
    }
    Component.onCompleted: if (root.Window.window) root.Window.window.update()

    function sendTyped() {
        if (chat.send(composerInput.text))
            chat.composerText = ""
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
        sequences: [StandardKey.Back]
        enabled: root.visible
        onActivated: chat.onBackPress()
    }

    // --- what the screen shows ------------------------------------------------
    Loader {
        anchors.fill: parent
        active: chat.view === "login"
        sourceComponent: LoginScreen {}
    }
    Loader {
        anchors.fill: parent
        active: chat.view === "loading"
        sourceComponent: ChannelLoadingScreen {
            channelName: chat.loadingName
            textScale: root.textScale
            onRetry: chat.retryChannelJoin()
            onDisconnectRequested: chat.disconnect()
        }
    }

    // The chat stays built while the loading screen stands in for it, so it
    // comes back as it was.
    ColumnLayout {
        id: frame
        objectName: "chatFrame"
        anchors.fill: parent
        spacing: 0
        visible: chat.view === "chat"

        ChatHeaderBar {
            Layout.fillWidth: true
            nick: chat.nick
            title: chat.title
            isPrivateConversation: chat.isPrivateConversation
            unreadBadgeText: chat.unreadBadgeText
            lagText: chat.lagText
            lagColor: chat.lagColor
            appVersionLabel: chat.appVersionLabel
            menuItems: chat.menuItems
            textScale: root.textScale
            onClosePrivateRequested: chat.closePrivateConversation()
            onChannelListRequested: chat.openChannelList()
            onSearchRequested: chat.openSearch()
            onFavoritesRequested: chat.openFavorites()
            onMenuItemChosen: (value) => chat.chooseMenuItem(value)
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

            RowLayout {
                anchors.fill: parent
                spacing: 0

                ChatSidePanel {
                    objectName: "channelPanel"
                    visible: chat.showChannelSidebar
                    panelWidth: chat.channelSidebarWidth
                    color: chat.sidebarColor
                    title: qsTr("Canales y Mensajes")
                    textScale: root.textScale
                    Layout.fillHeight: true
                    // Its width, less when the window is too narrow for it.
                    Layout.fillWidth: true
                    Layout.preferredWidth: panelWidth
                    Layout.maximumWidth: panelWidth
                    Layout.minimumWidth: 0

                    headerTools: IconButton {
                        objectName: "hideChannelsButton"
                        text: qsTr("Ocultar canales")
                        iconName: "chevron_left"
                        iconColor: Theme.onPrimary
                        onClicked: chat.showChannelSidebar = false
                    }
                }

                // The conversation: its messages over the line to type. It
                // keeps 200 px; the panels give way in a narrow window.
                ColumnLayout {
                    spacing: 0
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumWidth: Math.min(body.width, 200)
                    Layout.preferredWidth: Layout.minimumWidth

                    ListView {
                        id: messageList
                        objectName: "chatMessageList"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        model: chat.messages
                        spacing: 2
                        reuseItems: true
                        topMargin: 8
                        bottomMargin: 8
                        boundsBehavior: Flickable.StopAtBounds
                        Accessible.role: Accessible.List
                        Accessible.name: qsTr("Mensajes")
                        ScrollBar.vertical: ScrollBar {}

                        // Away from the newest line by more than 24 px.
                        readonly property bool awayFromEnd: contentHeight > height
                                                            && contentY + height - bottomMargin < contentHeight + originY - 24
                        onAwayFromEndChanged: chat.scrolledAwayFromBottom = awayFromEnd
                        // New lines keep the view at the newest one unless the
                        // reader has scrolled up.
                        onCountChanged: if (!awayFromEnd) positionViewAtEnd()
                        onHeightChanged: if (!awayFromEnd) positionViewAtEnd()

                        delegate: Label {
                            required property string styledText
                            required property string displayText
                            required property var model
                            width: ListView.view.width
                            leftPadding: 16
                            rightPadding: 16
                            // IRC colours and styles; the network's text is
                            // escaped by the model, never read as markup.
                            textFormat: Text.StyledText
                            wrapMode: Text.Wrap
                            font.pixelSize: 15 * root.textScale * chat.fontSizeFactor
                            color: model.isSystem === true ? Theme.textSecondary : Theme.textPrimary
                            text: styledText
                            Accessible.role: Accessible.StaticText
                            Accessible.name: displayText
                        }
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: composerRow.implicitHeight + 20
                        color: Theme.surface
                        Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }

                        RowLayout {
                            id: composerRow
                            anchors.fill: parent
                            anchors.margins: 10
                            spacing: 8
                            WebTextInput {
                                id: composerInput
                                objectName: "chatComposerInput"
                                Layout.fillWidth: true
                                text: chat.composerText
                                onTextChanged: chat.composerText = text
                                placeholderText: qsTr("Escribe un mensaje...")
                                implicitHeight: Math.max(44, contentHeight + topPadding + bottomPadding)
                                leftPadding: 12
                                font.pixelSize: 15 * root.textScale
                                color: Theme.textPrimary
                                placeholderTextColor: Theme.textSecondary
                                selectionColor: Theme.primary
                                selectedTextColor: Theme.onPrimary
                                focus: true
                                onAccepted: root.sendTyped()
                                background: Rectangle {
                                    radius: 10
                                    color: Theme.background
                                    border.width: composerInput.activeFocus ? 2 : 1
                                    border.color: composerInput.activeFocus ? Theme.primary : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5)
                                }
                            }
                            IconButton {
                                objectName: "chatSendButton"
                                text: qsTr("Enviar")
                                iconName: "send"
                                iconColor: Theme.primary
                                onClicked: root.sendTyped()
                            }
                        }
                    }
                }

                ChatSidePanel {
                    objectName: "userPanel"
                    visible: chat.userPanelVisible
                    panelWidth: chat.userSidebarWidth
                    color: chat.sidebarColor
                    title: qsTr("Usuarios")
                    textScale: root.textScale
                    Layout.fillHeight: true
                    // Its width, less when the window is too narrow for it.
                    Layout.fillWidth: true
                    Layout.preferredWidth: panelWidth
                    Layout.maximumWidth: panelWidth
                    Layout.minimumWidth: 0

                    headerTools: RowLayout {
                        spacing: 2
                        Rectangle {
                            objectName: "userCountPill"
                            implicitWidth: pillRow.implicitWidth + 12
                            implicitHeight: pillRow.implicitHeight + 4
                            radius: height / 2
                            color: Qt.rgba(1, 1, 1, 0.2)
                            Accessible.role: Accessible.StaticText
                            Accessible.name: qsTr("Usuarios: ") + chat.userCount
                            RowLayout {
                                id: pillRow
                                anchors.centerIn: parent
                                spacing: 4
                                Icon {
                                    name: "people"
                                    size: 14 * root.textScale
                                    color: Theme.onPrimary
                                }
                                Label {
                                    objectName: "userCountText"
                                    text: chat.userCount
                                    color: Theme.onPrimary
                                    font.pixelSize: 12 * root.textScale
                                    font.bold: true
                                }
                            }
                        }
                        IconButton {
                            objectName: "hideUsersButton"
                            text: qsTr("Ocultar lista de usuarios")
                            iconName: "visibility_off"
                            iconColor: Theme.onPrimary
                            onClicked: chat.showUserSidebar = false
                        }
                    }

                    Label {
                        objectName: "noUsersText"
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.margins: 12
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        visible: chat.userCount === 0
                        text: qsTr("Aún no hay usuarios")
                        color: Theme.textSecondary
                        font.pixelSize: 14 * root.textScale
                    }
                }
            }

            FloatingPanelButton {
                objectName: "channelsFloatingButton"
                visible: chat.showChannelsButton
                x: 8
                y: 100
                text: qsTr("Canales")
                iconName: "list"
                textScale: root.textScale
                onClicked: chat.showChannelSidebar = true
            }
            FloatingPanelButton {
                objectName: "usersFloatingButton"
                visible: chat.showUsersButton
                x: body.width - width - 8
                y: 100
                text: qsTr("Usuarios")
                iconName: "people"
                textScale: root.textScale
                onClicked: chat.showUserSidebar = true
            }
        }
    }

    // --- what floats over the screen -----------------------------------------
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

    // The snack bar: a short message at the bottom that goes by itself; a
    // new one takes the place of the one showing.
    Popup {
        id: snack
        objectName: "chatSnack"
        property string text
        closePolicy: Popup.NoAutoClose
        x: (root.width - width) / 2
        y: root.height - height - 24
        width: Math.min(implicitWidth, root.width - 32)
        padding: 14
        background: Rectangle {
            radius: 8
            color: "#323232"
        }
        contentItem: SnackBarFeedback {
            text: snack.text
            iconSource: ""
            Accessible.role: Accessible.AlertMessage
            Accessible.name: snack.text
        }
        Timer {
            id: snackTimer
            onTriggered: snack.close()
        }
        function show(message, durationMs) {
            close()
            text = message
            snackTimer.interval = durationMs > 0 ? durationMs : 4000
            open()
            snackTimer.restart()
        }
    }
}
