import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Wyrmlight

// The composer: its toolbar over the line to type, the NOTICE toggle and the
// send button. Every rule lives in chat.composer; this only draws and
// forwards the keys.
Rectangle {
    id: root

    // The screen's state and its text scale.
    required property ChatScreenState chat
    property real textScale: 1
    readonly property ChatComposer composer: chat.composer

    // Sends the typed line; the composer clears it (or gives it back).
    function sendTyped() {
        composer.sendComposerText()
    }

    implicitHeight: column.implicitHeight + 20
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
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 10
        spacing: 4

        // The toolbar; simple mode keeps the font-size controls only.
        RowLayout {
            objectName: "composerToolbar"
            spacing: 2
            Layout.fillWidth: true

            IconButton {
                objectName: "composerQuickRepliesButton"
                visible: !composer.simpleMode && composer.quickReplies.length > 0
                text: qsTr("Respuestas rápidas")
                iconName: "quickreply"
                iconColor: Theme.primary
                implicitWidth: 38
                implicitHeight: 38
                onClicked: quickReplyMenu.open()

                // Opens upwards from the button: the composer sits at the
                // window's bottom.
                Menu {
                    id: quickReplyMenu
                    objectName: "composerQuickReplyMenu"
                    y: -height
                    Repeater {
                        model: composer.quickReplies
                        MenuItem {
                            required property int index
                            required property string modelData
                            objectName: "composerQuickReply" + index
                            text: modelData.replace(/\n/g, " ")
                            contentItem: Text {
                                text: parent.text
                                elide: Text.ElideRight
                                color: Theme.textPrimary
                                font.pixelSize: 14 * root.textScale
                                verticalAlignment: Text.AlignVCenter
                            }
                            onTriggered: composer.insertQuickReply(index, composerInput.cursorPosition)
                        }
                    }
                }
            }
            IconButton {
                objectName: "composerVoiceButton"
                visible: !composer.simpleMode
                text: composer.voiceRecorderTooltip
                iconName: "mic"
                iconColor: Theme.primary
                implicitWidth: 38
                implicitHeight: 38
                onClicked: composer.voiceRecorderPressed()
            }
            IconButton {
                objectName: "composerAttachButton"
                visible: !composer.simpleMode
                text: qsTr("Adjuntar imagen")
                iconName: "image"
                iconColor: Theme.primary
                implicitWidth: 38
                implicitHeight: 38
                onClicked: composer.unavailablePressed()
            }
            IconButton {
                objectName: "composerCallButton"
                visible: composer.showsCallMenu
                text: composer.callMenuTooltip
                iconName: "video_call"
                iconColor: Theme.primary
                implicitWidth: 38
                implicitHeight: 38
                onClicked: composer.unavailablePressed()
            }
            Item { Layout.fillWidth: true }

            // The chat text size.
            ToolButton {
                objectName: "composerFontDecrease"
                text: "A-"
                enabled: composer.canDecreaseFont
                font.pixelSize: 13
                onClicked: composer.decreaseFontSize()
            }
            Label {
                objectName: "composerFontLevel"
                text: composer.fontLevelName
                color: Theme.textSecondary
                font.pixelSize: 13
            }
            ToolButton {
                objectName: "composerFontIncrease"
                text: "A+"
                enabled: composer.canIncreaseFont
                font.pixelSize: 13
                onClicked: composer.increaseFontSize()
            }
        }

        RowLayout {
            spacing: 8
            Layout.fillWidth: true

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

                TextArea {
                    id: composerInput
                    objectName: "chatComposerInput"
                    text: chat.composerText
                    onTextChanged: chat.composerText = text
                    placeholderText: qsTr("Mensaje... (Shift+Enter: nueva línea)")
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
                    focus: true
                    Keys.onShortcutOverride: (event) => {
                        event.accepted = composer.claimsShortcut(event.key, event.modifiers,
                                                                 selectionStart, selectionEnd)
                    }
                    Keys.onPressed: (event) => {
                        event.accepted = composer.handleKey(event.key, event.modifiers, event.isAutoRepeat,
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
            IconButton {
                objectName: "composerNoticeToggle"
                visible: composer.showsNoticeToggle
                text: composer.noticeToggleTooltip
                iconName: composer.noticeMode ? "notifications_active" : "chat_bubble"
                iconColor: composer.noticeMode ? Theme.accent : Theme.textSecondary
                onClicked: composer.toggleNoticeMode()
            }
            IconButton {
                objectName: "chatSendButton"
                text: qsTr("Enviar mensaje")
                iconName: "send"
                iconColor: Theme.onPrimary
                onClicked: sendTyped()
                background: Rectangle {
                    radius: width / 2
                    color: Theme.primary
                    opacity: parent.down ? 0.8 : 1
                }
            }
        }
    }
}
