import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight
import Wyrmlight.Controls

// The composer: its toolbar over the line to type, the NOTICE toggle and the
// send button. Every rule lives in the composer; this only draws and
// forwards the keys.
Rectangle {
    id: root

    // The composer's state, the pickers' (whose format row it toggles) and
    // the text scale.
    required property ChatComposer composer
    required property ChatPickersState pickers
    property real textScale: 1
    // Below this the field row moves under the toolbar.
    readonly property int minimumFieldRowWidth: 320

    // Sends the typed line; the composer clears it (or gives it back).
    function sendTyped() {
        root.composer.sendComposerText()
    }

    implicitHeight: row.implicitHeight + 20
    color: Theme.surface
    Behavior on color { ColorAnimation { duration: Theme.transitionDuration } }

    Connections {
        target: root.composer
        function onCursorRequested(position) { composerInput.cursorPosition = Math.min(position, composerInput.length) }
        function onFocusRequested() {
            // The field takes the focus only from nothing or a button of the
            // screen: never from another field the user is typing in, nor
            // from anything inside an open dialog or menu.
            const current = root.Window.activeFocusItem
            if (current && current !== composerInput) {
                if (current.cursorPosition !== undefined)
                    return
                for (let item = current; item; item = item.parent) {
                    if (item === root.Overlay.overlay)
                        return
                }
            }
            composerInput.forceActiveFocus()
        }
        function onPasteRequested() { composerInput.paste() }
        // Something was just put into the field from outside: it takes the
        // focus whatever holds it.
        function onFocusReturnRequested() { composerInput.forceActiveFocus() }
        function onFocusMoveRequested(forward) {
            const next = composerInput.nextItemInFocusChain(forward)
            if (next && next !== composerInput)
                next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        }
    }

    // One row: the toolbar, then the field, the NOTICE toggle, the send
    // button and, in the radio channel, the song request. Simple mode keeps
    // only the font-size controls of the toolbar. A window too narrow to
    // leave the field room puts the toolbar above the field instead.
    GridLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        columns: toolbar.implicitWidth + root.minimumFieldRowWidth <= width ? 2 : 1
        // Beside the toolbar the format row takes the first row, over the
        // field; under it, the row between the toolbar and the field.
        readonly property bool formatRowFirst: columns === 2
        rowSpacing: 4
        columnSpacing: 0

        // Over the field in a narrow window, the toolbar keeps to the
        // composer's width and scrolls sideways instead of pushing the field
        // and the send button out of the window.
        Flickable {
            id: toolbarScroller
            objectName: "composerToolbarScroller"
            Layout.alignment: Qt.AlignBottom
            Layout.row: row.formatRowFirst ? 1 : 0
            Layout.column: 0
            Layout.fillWidth: !row.formatRowFirst
            Layout.minimumWidth: 0
            Layout.preferredWidth: toolbar.implicitWidth
            implicitHeight: toolbar.implicitHeight
            contentWidth: toolbar.implicitWidth
            contentHeight: toolbar.implicitHeight
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            interactive: contentWidth > width
            clip: true

            RowLayout {
                id: toolbar
                objectName: "composerToolbar"
                spacing: 0
                height: toolbarScroller.height

                ComposerToolButton {
                    objectName: "composerFormatButton"
                    visible: !root.composer.simpleMode
                    text: qsTr("Formato mIRC (B/I/U/color)")
                    iconName: "format_bold"
                    iconColor: root.pickers.showFormatToolbar ? Theme.secondary : Theme.primary
                    onClicked: root.composer.formats.toggleFormatToolbar()
                }
                ComposerToolButton {
                    objectName: "composerNickStyleButton"
                    visible: !root.composer.simpleMode
                    text: qsTr("Formato IRC (color de nick y aura)")
                    iconName: "color_lens"
                    onClicked: root.composer.nickStyleSheet.open()
                }
                ComposerToolButton {
                    objectName: "composerEmojiButton"
                    visible: !root.composer.simpleMode
                    text: qsTr("Emoticonos")
                    iconName: "emoji_emotions"
                    onClicked: root.composer.toggleEmojiPicker()
                }
                ComposerToolButton {
                    objectName: "composerGifButton"
                    visible: !root.composer.simpleMode
                    text: qsTr("GIFs")
                    iconName: "gif"
                    onClicked: root.composer.toggleGifPicker()
                }
                ComposerToolButton {
                    objectName: "composerVoiceButton"
                    visible: !root.composer.simpleMode
                    text: root.composer.voiceRecorderTooltip
                    iconName: "mic"
                    onClicked: root.composer.voiceRecorderPressed()
                }
                ComposerToolButton {
                    objectName: "composerQuickRepliesButton"
                    visible: !root.composer.simpleMode && root.composer.quickReplies.length > 0
                    text: qsTr("Respuestas rápidas")
                    iconName: "quickreply"
                    onClicked: quickReplyMenu.open()

                    // Menus open upwards from their button: the composer sits at the
                    // window's bottom.
                    Menu {
                        id: quickReplyMenu
                        objectName: "composerQuickReplyMenu"
                        y: -height
                        // The replies' text size, which the items inherit.
                        font.pixelSize: 14 * root.textScale
                        Repeater {
                            model: root.composer.quickReplies
                            MenuItem {
                                id: quickReply
                                required property int index
                                required property string modelData
                                objectName: "composerQuickReply" + quickReply.index
                                text: quickReply.modelData.replace(/\n/g, " ")
                                contentItem: Text {
                                    text: quickReply.text
                                    elide: Text.ElideRight
                                    color: Theme.textPrimary
                                    font.pixelSize: quickReply.font.pixelSize
                                    verticalAlignment: Text.AlignVCenter
                                }
                            }
                            // A reply sees nothing outside itself: its insertion
                            // is tied to the composer as it is made.
                            onItemAdded: (index, item) => {
                                (item as MenuItem).triggered.connect(
                                    () => root.composer.insertQuickReply(index, composerInput.cursorPosition))
                            }
                        }
                    }
                }
                ComposerToolButton {
                    objectName: "composerAttachButton"
                    visible: !root.composer.simpleMode
                    text: qsTr("Adjuntar imagen")
                    iconName: "image"
                    onClicked: {
                        attachmentMenu.scheduled = root.composer.scheduledCount()
                        attachmentMenu.open()
                    }

                    Menu {
                        id: attachmentMenu
                        objectName: "composerAttachmentMenu"
                        // Counted as the menu opens.
                        property int scheduled: 0
                        y: -height
                        ComposerMenuItem {
                            objectName: "composerAttach_pick"
                            text: qsTr("Seleccionar imagen o video")
                            iconName: "folder"
                            onTriggered: root.composer.chooseAttachment("pick")
                        }
                        ComposerMenuItem {
                            objectName: "composerAttach_chat_style"
                            text: qsTr("Estilo de chat")
                            iconName: "palette"
                            onTriggered: root.composer.chooseAttachment("chat_style")
                        }
                        ComposerMenuItem {
                            objectName: "composerAttach_schedule"
                            text: qsTr("Programar mensaje")
                            iconName: "schedule"
                            onTriggered: root.composer.chooseAttachment("schedule")
                        }
                        ComposerMenuItem {
                            objectName: "composerAttach_view_scheduled"
                            text: qsTr("Ver mensajes programados")
                            iconName: "list"
                            badge: attachmentMenu.scheduled
                            onTriggered: root.composer.chooseAttachment("view_scheduled")
                        }
                    }
                }
                ComposerToolButton {
                    objectName: "composerCallButton"
                    visible: root.composer.showsCallMenu
                    text: root.composer.callMenuTooltip
                    iconName: "video_call"
                    onClicked: callMenu.open()

                    Menu {
                        id: callMenu
                        objectName: "composerCallMenu"
                        y: -height
                        ComposerMenuItem {
                            objectName: "composerCall_video"
                            text: root.composer.videoCallLabel
                            iconName: root.composer.videoCallIcon
                            onTriggered: root.composer.chooseCall("video")
                        }
                        ComposerMenuItem {
                            objectName: "composerCall_voice"
                            text: qsTr("Mensaje de voz")
                            iconName: "mic"
                            onTriggered: root.composer.chooseCall("voice")
                        }
                    }
                }

                // The chat text size.
                Row {
                    objectName: "composerFontControls"
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 0
                    ToolButton {
                        id: fontDecrease
                        objectName: "composerFontDecrease"
                        text: "A-"
                        enabled: root.composer.canDecreaseFont
                        implicitWidth: 30
                        font.pixelSize: 12
                        font.bold: true
                        contentItem: Text {
                            text: fontDecrease.text
                            font: fontDecrease.font
                            color: fontDecrease.enabled ? Theme.primaryText : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.3)
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        onClicked: root.composer.decreaseFontSize()
                    }
                    Label {
                        objectName: "composerFontLevel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.composer.fontLevelName
                        color: Theme.textSecondary
                        font.pixelSize: 10
                    }
                    ToolButton {
                        id: fontIncrease
                        objectName: "composerFontIncrease"
                        text: "A+"
                        enabled: root.composer.canIncreaseFont
                        implicitWidth: 30
                        font.pixelSize: 14
                        font.bold: true
                        contentItem: Text {
                            text: fontIncrease.text
                            font: fontIncrease.font
                            color: fontIncrease.enabled ? Theme.primaryText : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.3)
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        onClicked: root.composer.increaseFontSize()
                    }
                }
            }
        }

        // The format toolbar row, over the text field (the grid's row
        // spacing is the gap below it).
        ComposerFormatToolbar {
            id: formatToolbar
            visible: root.pickers.showFormatToolbar
            formats: root.composer.formats
            selectionStart: composerInput.selectionStart
            selectionEnd: composerInput.selectionEnd
            Layout.row: row.formatRowFirst ? 0 : 1
            Layout.column: row.columns - 1
            Layout.leftMargin: 8
        }

        RowLayout {
            id: fieldRow
            ZoneReporter { zone: "input" }
            spacing: 0
            Layout.fillWidth: true
            Layout.row: row.formatRowFirst ? 1 : 2
            Layout.column: row.columns - 1

            Item { implicitWidth: 8 }
            // The field: one line to six, scrolling beyond.
            ScrollView {
                id: fieldScroll
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(composerInput.implicitHeight,
                                                 6 * fontMetrics.lineSpacing + composerInput.topPadding + composerInput.bottomPadding)
                FontMetrics {
                    id: fontMetrics
                    font: composerInput.font
                }
                // The own nick's letter colours while per-letter nick colours are on.
                ColorfulTextEditingController {
                    textDocument: composerInput.textDocument
                    palette: root.composer.letterPalette
                }

                TextArea {
                    id: composerInput
                    objectName: "chatComposerInput"
                    text: root.composer.text
                    onTextChanged: {
                        root.composer.setSelection(composerInput.selectionStart, composerInput.selectionEnd)
                        root.composer.text = composerInput.text
                    }
                    placeholderText: qsTr("Mensaje... (Shift+Enter: nueva línea)")
                    Accessible.name: qsTr("Mensaje")
                    wrapMode: TextEdit.Wrap
                    leftPadding: 12
                    topPadding: 11
                    bottomPadding: 11
                    font.pixelSize: 15 * root.textScale
                    color: Theme.textPrimary
                    placeholderTextColor: Theme.textSecondary
                    selectionColor: Theme.primary
                    selectedTextColor: Theme.onPrimary
                    selectByMouse: true
                    // A picker inserts in place of the selection made
                    // before it was used.
                    persistentSelection: true
                    focus: true
                    // The completion pop-ups close a moment after the focus leaves.
                    onActiveFocusChanged: root.composer.suggestions.focusChanged(activeFocus)
                    onCursorPositionChanged: root.composer.caretMoved(selectionStart, selectionEnd)
                    onSelectionStartChanged: root.composer.caretMoved(selectionStart, selectionEnd)
                    Keys.onShortcutOverride: (event) => {
                        event.accepted = root.composer.claimsShortcut(event.key, event.modifiers,
                                                                 selectionStart, selectionEnd)
                    }
                    Keys.onPressed: (event) => {
                        event.accepted = root.composer.handleKey(event.key, event.modifiers, event.isAutoRepeat,
                                                            selectionStart, selectionEnd, activeFocus)
                    }
                    background: Rectangle {
                        radius: 8
                        color: Theme.surface
                        border.width: composerInput.activeFocus ? 2 : 1
                        border.color: composerInput.activeFocus ? Theme.primary : Qt.rgba(Theme.textSecondary.r, Theme.textSecondary.g, Theme.textSecondary.b, 0.5)
                    }
                }
            }
            Item { implicitWidth: 8 }
            IconButton {
                objectName: "composerNoticeToggle"
                visible: root.composer.showsNoticeToggle
                text: root.composer.noticeToggleTooltip
                iconName: root.composer.noticeMode ? "notifications_active" : "chat_bubble"
                iconColor: root.composer.noticeMode ? Theme.accent : Theme.textSecondary
                onClicked: root.composer.toggleNoticeMode()
            }
            IconButton {
                id: sendButton
                objectName: "chatSendButton"
                text: qsTr("Enviar mensaje")
                iconName: "send"
                iconColor: Theme.contrastOn(Theme.primary)
                onClicked: root.sendTyped()
                background: Rectangle {
                    radius: width / 2
                    color: Theme.primary
                    opacity: sendButton.down ? 0.8 : 1
                }
            }
            Button {
                id: songRequestButton
                objectName: "composerSongRequestButton"
                visible: root.composer.showsSongRequest
                Layout.leftMargin: 4
                text: qsTr("Pedir canción")
                Accessible.name: text
                ToolTip.visible: hovered && Window.window !== null
                ToolTip.text: qsTr("Pedir canción al DJ de Tessaly Radio")
                ToolTip.delay: 500
                leftPadding: 12
                rightPadding: 14
                contentItem: RowLayout {
                    spacing: 8
                    // The robot picture; the music-queue icon when it
                    // cannot be loaded.
                    Image {
                        objectName: "composerSongRequestPicture"
                        Layout.preferredWidth: 24
                        Layout.preferredHeight: 24
                        source: "qrc:/assets/branding/robot_orbelnet.png"
                        sourceSize.width: 72
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                        mipmap: true
                        Icon {
                            visible: parent.status === Image.Error
                            anchors.centerIn: parent
                            name: "queue_music"
                            size: 24
                            color: "white"
                        }
                    }
                    Label {
                        text: qsTr("Pedir canción")
                        font.bold: true
                        color: "white"
                    }
                }
                background: Rectangle {
                    radius: 8
                    color: songRequestButton.down ? "#111111" : "#263238"
                }
                onClicked: root.composer.requestSong()
            }
        }
    }

    // The completion pop-ups: as wide as the text field, their bottom 8 px
    // above its top, drawn over the messages. A click writes the choice at
    // the field's caret.
    ComposerSuggestionPopup {
        objectName: "commandSuggestionPopup"
        suggestions: root.composer.suggestions
        textScale: root.textScale
        z: 10
        x: row.x + fieldRow.x + fieldScroll.x
        y: row.y + fieldRow.y + fieldScroll.y - height - 8
        width: fieldScroll.width
        onChosen: (index) => root.composer.suggestions.selectCommandSuggestion(index)
    }
    ComposerSuggestionPopup {
        objectName: "nickSuggestionPopup"
        nicks: true
        suggestions: root.composer.suggestions
        textScale: root.textScale
        z: 10
        x: row.x + fieldRow.x + fieldScroll.x
        y: row.y + fieldRow.y + fieldScroll.y - height - 8
        width: fieldScroll.width
        onChosen: (index) => {
            root.composer.setSelection(composerInput.selectionStart, composerInput.selectionEnd)
            root.composer.suggestions.selectNickSuggestion(index)
        }
    }

    AliasListDialog {
        id: aliasList
        composer: root.composer
    }
    TraductorStatusDialog {
        id: traductorStatus
        textScale: root.textScale
    }
    VoiceMessageDialog {
        id: voiceMessage
        composer: root.composer
    }
    MircColorDialog {
        id: mircColors
        formats: root.composer.formats
    }
    Connections {
        target: root.composer.formats
        function onColorPickerRequested() { mircColors.open() }
    }
    // The scheduled-message dialogs; each opens itself when its state asks.
    ScheduleMessageDialog {
        dialogState: root.composer.scheduleDialog
        textScale: root.textScale
    }
    ScheduledMessagesDialog {
        listState: root.composer.scheduledList
        textScale: root.textScale
    }
    // The own-nick style sheet; it opens itself when its state asks.
    NickStyleSheet {
        sheet: root.composer.nickStyleSheet
        textScale: root.textScale
    }
    Connections {
        target: root.composer
        function onAliasListRequested(rows) { aliasList.show(rows) }
        function onTraductorStatusRequested(status) { traductorStatus.show(status) }
        function onVoiceMessageDialogRequested() { voiceMessage.open() }
    }
}
