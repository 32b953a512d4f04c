import QtQuick
import QtQuick.Controls
import QtTest
import Wyrmlight.Chat

Item {
    id: top
    width: 900
    height: 500

    // The composer at the bottom, with room above it for the pop-ups.
    Loader {
        id: loader
        width: parent.width
        anchors.bottom: parent.bottom
        active: harness !== null
        sourceComponent: ComposerArea {
            composer: harness.chat.composer
            pickers: harness.chat.pickers
        }
    }

    TestCase {
        name: "ComposerSuggestions"
        when: windowShown

        function init() {
            verify(harness, "the harness did not start")
            tryVerify(() => loader.item !== null)
            harness.chat.composer.text = ""
            harness.written()
        }

        function item(name) {
            const found = findChild(loader.item, name)
            verify(found, "no item " + name)
            return found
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

        function rowText(name) {
            // The row's texts, joined: "/join Unirse a un canal /join <canal>".
            const row = item(name)
            let texts = []
            const walk = (node) => {
                if (node.text !== undefined && node.visible && node.text.length > 0)
                    texts.push(node.text)
                for (let i = 0; i < node.children.length; ++i)
                    walk(node.children[i])
            }
            walk(row)
            return texts.join(" ")
        }

        function test_command_popup_down_and_enter() {
            const field = item("chatComposerInput")
            const popup = item("commandSuggestionPopup")
            verify(!popup.visible)
            type("/")
            tryVerify(() => popup.visible)
            compare(rowText("commandSuggestion_0"), "/join Unirse a un canal /join <canal>")
            // Above the field, 8 px clear of it, as wide as it.
            const fieldTop = field.mapToItem(top, 0, 0)
            const popupPos = popup.mapToItem(top, 0, 0)
            compare(popupPos.y + popup.height, fieldTop.y - 8)
            compare(popup.width, field.parent.parent.width)
            verify(popup.height <= 200)

            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Down)
            compare(harness.chat.composer.suggestions.selectedCommandIndex, 1)
            // The keys stayed with the field.
            verify(field.activeFocus)
            compare(field.text, "/")
            keyClick(Qt.Key_Return)
            compare(field.text, "/part ")
            compare(field.cursorPosition, 6)
            verify(!popup.visible)
            compare(harness.written(), [])
        }

        function test_nick_popup_click_chooses() {
            const field = item("chatComposerInput")
            const popup = item("nickSuggestionPopup")
            type("hola @al")
            tryVerify(() => popup.visible)
            compare(harness.chat.composer.suggestions.nickSuggestions, ["alba", "Alfa"])
            mouseClick(item("nickSuggestion_1"))
            compare(field.text, "hola @Alfa ")
            compare(field.cursorPosition, 11)
            verify(!popup.visible)
            verify(field.activeFocus)
            // Typing goes on after the nick.
            type("hola")
            compare(field.text, "hola @Alfa hola")
        }

        // Enter sends a line that already holds the highlighted command;
        // Tab takes a suggestion, and without one leaves the field (never
        // typing a tab), Shift+Tab going back.
        function test_tab_and_enter() {
            const field = item("chatComposerInput")
            const commands = item("commandSuggestionPopup")
            const nicks = item("nickSuggestionPopup")
            type("/motd")
            tryVerify(() => commands.visible)
            keyClick(Qt.Key_Return)
            compare(harness.writtenMatching("^MOTD"), ["MOTD"])
            compare(field.text, "")

            type("hola Be")
            tryVerify(() => nicks.visible)
            keyClick(Qt.Key_Tab)
            compare(field.text, "hola Beta ")
            verify(!nicks.visible)
            verify(field.activeFocus)

            keyClick(Qt.Key_Tab)
            compare(field.text, "hola Beta ")
            verify(!field.activeFocus)
            verify(item("chatSendButton").activeFocus)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            tryVerify(() => field.activeFocus)
            keyClick(Qt.Key_Backtab, Qt.ShiftModifier)
            verify(!field.activeFocus)
            compare(field.text, "hola Beta ")
            compare(harness.written(), [])
        }

        function test_escape_closes_and_typing_reopens() {
            const field = item("chatComposerInput")
            const popup = item("nickSuggestionPopup")
            type("b")
            tryVerify(() => popup.visible)
            keyClick(Qt.Key_Escape)
            verify(!popup.visible)
            compare(field.text, "b")
            type("e")
            tryVerify(() => popup.visible)
            compare(harness.chat.composer.suggestions.nickSuggestions, ["Beta"])
        }
    }
}
