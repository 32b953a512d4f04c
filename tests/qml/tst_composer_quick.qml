import QtQuick
import QtQuick.Controls
import QtTest
import Wyrmlight.Chat

Item {
    id: top
    width: 900
    height: 760

    Row {
        id: handles
        y: 200
        height: 100
        SidebarResizeHandle {
            id: channelHandle
            height: parent.height
            onDragged: (dx) => harness.chat.composer.dragChannelSidebar(dx)
        }
        Item { width: 100; height: 1 }
        SidebarResizeHandle {
            id: userHandle
            height: parent.height
            onDragged: (dx) => harness.chat.composer.dragUserSidebar(dx)
        }
    }

    Loader {
        id: loader
        width: parent.width
        active: harness !== null
        sourceComponent: ComposerArea {
            composer: harness.chat.composer
            pickers: harness.chat.pickers
        }
    }

    // The pickers under the composer, made when a test needs them.
    Loader {
        id: pickers
        y: 420
        width: parent.width
        active: false
        sourceComponent: ChatPickers {
            pickers: harness.chat.pickers
        }
    }

    TestCase {
        name: "Composer"
        when: windowShown

        function init() {
            verify(harness, "the harness did not start")
            harness.setCurrent("#sala")
            harness.chat.composer.text = ""
            harness.written()
            tryVerify(() => loader.item !== null)
        }

        function item(name) {
            const found = findChild(loader.item, name)
            verify(found, "no item " + name)
            return found
        }

        // The item named `name` among the visual descendants of `node`.
        function descendant(node, name) {
            if (node.objectName === name)
                return node
            for (let i = 0; i < node.children.length; ++i) {
                const found = descendant(node.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        // Focuses the field and types `text` key by key.
        function type(text) {
            const field = item("chatComposerInput")
            if (!field.activeFocus)
                mouseClick(field)
            tryVerify(() => field.activeFocus)
            for (const ch of text)
                keyClick(ch)
        }

        function test_enter_sends_and_shift_enter_breaks_the_line() {
            const field = item("chatComposerInput")
            type("uno")
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            type("dos")
            compare(field.text, "uno\ndos")
            compare(harness.written(), [])
            keyClick(Qt.Key_Return)
            // One line: the engine carries the break inside it.
            compare(harness.written(), ["PRIVMSG #sala :uno\ue000dos"])
            compare(field.text, "")
            // A blank line is not sent and is not a new line either.
            keyClick(Qt.Key_Return)
            compare(field.text, "")
            compare(harness.written(), [])
        }

        function test_typed_emoticon_becomes_emoji() {
            const field = item("chatComposerInput")
            type("hola :)")
            compare(field.text, "hola \u{1F600}")
            compare(field.cursorPosition, 7)
            type(" y")
            compare(field.text, "hola \u{1F600} y")
            keyClick(Qt.Key_Return)
            compare(harness.written(), ["PRIVMSG #sala :hola \u{1F600} y"])
        }

        function test_send_button() {
            type("boton")
            mouseClick(item("chatSendButton"))
            compare(harness.written(), ["PRIVMSG #sala :boton"])
            compare(item("chatComposerInput").text, "")
        }

        function test_up_and_down_recall() {
            const field = item("chatComposerInput")
            type("primera")
            keyClick(Qt.Key_Return)
            type("segunda")
            keyClick(Qt.Key_Return)
            type("a medias")
            keyClick(Qt.Key_Up)
            compare(field.text, "segunda")
            compare(field.cursorPosition, 7)
            keyClick(Qt.Key_Up)
            compare(field.text, "primera")
            keyClick(Qt.Key_Down)
            compare(field.text, "segunda")
            keyClick(Qt.Key_Down)
            compare(field.text, "a medias")
        }

        function test_notice_toggle() {
            const toggle = item("composerNoticeToggle")
            verify(!toggle.visible)
            harness.setCurrent("bob")
            tryVerify(() => toggle.visible)
            const before = harness.chat.composer.noticeMode
            compare(toggle.text, before ? "Cambiar a PRIVMSG" : "Cambiar a NOTICE")
            mouseClick(toggle)
            compare(harness.chat.composer.noticeMode, !before)
            compare(toggle.text, before ? "Cambiar a NOTICE" : "Cambiar a PRIVMSG")
            if (!harness.chat.composer.noticeMode)
                mouseClick(toggle)
            type("aviso")
            keyClick(Qt.Key_Return)
            compare(harness.written(), ["NOTICE bob :aviso"])
            mouseClick(toggle)
            verify(!harness.chat.composer.noticeMode)
        }

        function test_font_controls() {
            const smaller = item("composerFontDecrease")
            const bigger = item("composerFontIncrease")
            const level = item("composerFontLevel")
            while (smaller.enabled)
                mouseClick(smaller)
            compare(level.text, "A-")
            mouseClick(bigger)
            compare(level.text, "A")
            mouseClick(bigger)
            mouseClick(bigger)
            compare(level.text, "A++")
            verify(!bigger.enabled)
            mouseClick(smaller)
            compare(level.text, "A+")
        }

        // A quick reply goes in at the caret, written at the composer's text
        // size.
        function test_quick_reply_goes_in_at_the_text_size() {
            if (harness.chat.composer.quickReplies.length === 0)
                harness.addQuickReply("Vuelvo en cinco minutos")
            const replies = harness.chat.composer.quickReplies
            loader.item.textScale = 1.5
            const menu = item("composerQuickReplyMenu")
            mouseClick(item("composerQuickRepliesButton"))
            tryVerify(() => menu.opened)
            const reply = descendant(menu.contentItem, "composerQuickReply0")
            verify(reply, "no quick reply item")
            compare(reply.contentItem.font.pixelSize, 21)
            reply.triggered()
            menu.close()
            tryVerify(() => !menu.visible)
            loader.item.textScale = 1
            verify(harness.chat.composer.text.indexOf(replies[0]) >= 0, harness.chat.composer.text)
        }

        // The list's delete button closes it and removes that alias only.
        function test_alias_list_deletes_the_row_clicked() {
            harness.chat.composer.send("/alias saludo /me saluda")
            harness.chat.composer.send("/alias ayuda /msg NickServ HELP")
            const dialog = item("aliasListDialog")
            harness.chat.composer.send("/alias")
            tryVerify(() => dialog.opened)
            tryVerify(() => descendant(dialog.contentItem, "aliasDelete_saludo") !== null)
            const remove = descendant(dialog.contentItem, "aliasDelete_saludo")
            remove.clicked()
            tryVerify(() => !dialog.visible)
            harness.chat.composer.send("/alias")
            tryVerify(() => dialog.opened)
            compare(dialog.rows.map(row => row.name), ["ayuda"])
            dialog.close()
            tryVerify(() => !dialog.visible)
            harness.chat.composer.send("/unalias ayuda")
        }

        // Simple mode keeps only the font-size controls in the toolbar.
        function test_simple_mode() {
            const full = ["composerVoiceButton", "composerAttachButton", "composerCallButton",
                          "composerFontDecrease", "composerFontIncrease"]
            for (const name of full)
                verify(item(name).visible, name)
            harness.setSimpleMode(true)
            for (const name of ["composerVoiceButton", "composerAttachButton", "composerCallButton"])
                tryVerify(() => !item(name).visible, 1000, name)
            verify(item("composerFontDecrease").visible)
            verify(item("composerFontIncrease").visible)
            harness.setSimpleMode(false)
            tryVerify(() => item("composerVoiceButton").visible)
        }

        // A picked emoji goes in at the caret, in place of a selection, and
        // the keyboard is back in the field even after the picker's search
        // field had it.
        function test_picked_emoji_goes_in_at_the_caret() {
            const field = item("chatComposerInput")
            type("hola mundo")
            for (let i = 0; i < 5; ++i)
                keyClick(Qt.Key_Left)
            compare(field.cursorPosition, 5)

            harness.becomeRootScope()
            harness.chat.pickers.showEmojiPicker = true
            pickers.active = true
            tryVerify(() => pickers.item !== null)
            const search = findChild(pickers.item, "emojiSearchField")
            verify(search)
            mouseClick(search)
            tryVerify(() => search.activeFocus)
            for (const ch of "smile")
                keyClick(ch)
            // ":smile:" is 😀.
            let tile = null
            tryVerify(() => (tile = findChild(pickers.item, "emojiTile_:smile:")) !== null && tile.visible, 3000,
                      "no 😀 tile")
            mouseClick(tile)
            compare(field.text, "hola \u{1F600}mundo")
            compare(field.cursorPosition, 7)
            tryVerify(() => field.activeFocus)

            // A selection is replaced: "mundo" selected, the emoji in its place.
            keyClick(Qt.Key_End, Qt.ShiftModifier)
            compare(field.selectedText, "mundo")
            mouseClick(tile)
            compare(field.text, "hola \u{1F600}\u{1F600}")
            compare(field.cursorPosition, 9)
            verify(field.activeFocus)
            compare(harness.written(), [])

            harness.chat.pickers.showEmojiPicker = false
            pickers.active = false
        }

        function test_resize_handles() {
            const panels = harness.chat.panels
            panels.channelSidebarWidth = 220
            panels.userSidebarWidth = 290
            mouseDrag(channelHandle, 3, 50, 40, 0)
            fuzzyCompare(panels.channelSidebarWidth, 260, 2)
            mouseDrag(channelHandle, 3, 50, 600, 0)
            compare(panels.channelSidebarWidth, 400)
            mouseDrag(userHandle, 3, 50, 40, 0)
            fuzzyCompare(panels.userSidebarWidth, 250, 2)
            mouseDrag(userHandle, 3, 50, -600, 0)
            compare(panels.userSidebarWidth, 520)
        }
    }
}
