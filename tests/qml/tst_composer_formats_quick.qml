import QtQuick
import QtQuick.Controls
import QtTest
import Wyrmlight
import Wyrmlight.Chat

Item {
    id: top
    width: 900
    height: 600

    // Stands for the screen's own Ctrl+K (the join dialog).
    property int screenShortcuts: 0
    Shortcut {
        sequence: "Ctrl+K"
        onActivated: top.screenShortcuts++
    }

    // Something else of the screen that can hold the focus.
    Button {
        id: elsewhere
        text: "otro"
    }

    ComposerArea {
        id: area
        y: 300
        width: parent.width
        composer: harness.chat.composer
        pickers: harness.chat.pickers
    }

    TestCase {
        name: "ComposerFormats"
        when: windowShown

        readonly property var formats: harness.chat.composer.formats

        function init() {
            formats.removeFormatting(-1, -1)
            harness.chat.pickers.showFormatToolbar = false
            harness.chat.composer.text = ""
            const dialog = item("mircColorDialog")
            dialog.close()
            tryVerify(() => !dialog.visible)
            top.screenShortcuts = 0
        }

        // An item of the composer, or of its colour dialog (which lives in
        // the window's overlay).
        function item(name) {
            let found = findChild(area, name)
            if (!found) {
                const dialog = findChild(area, "mircColorDialog")
                found = findChild(dialog.contentItem, name) || findChild(dialog.footer, name)
            }
            verify(found, "no item " + name)
            return found
        }

        function field() { return item("chatComposerInput") }

        function focusField() {
            field().forceActiveFocus()
            tryVerify(() => field().activeFocus)
        }

        function showRow() {
            mouseClick(item("composerFormatButton"))
            const row = item("composerFormatToolbar")
            tryVerify(() => row.visible)
            // The composer's grid places the new row at its next polish;
            // clicks before that would land where the row is not yet.
            waitForItemPolished(row.parent)
            harness.advance(100)
        }

        function colourIcon() { return item("formatColor").contentItem.children[0] }

        // The button shows the row and tints itself; the field gets the focus
        // back 100 ms later; a second press hides the row.
        function test_toolbar_button_shows_the_row() {
            const button = item("composerFormatButton")
            verify(!item("composerFormatToolbar").visible)
            verify(Qt.colorEqual(button.iconColor, Theme.primary))
            elsewhere.forceActiveFocus()
            mouseClick(button)
            tryVerify(() => item("composerFormatToolbar").visible)
            verify(Qt.colorEqual(button.iconColor, Theme.secondary))
            harness.advance(99)
            verify(!field().activeFocus)
            harness.advance(1)
            tryVerify(() => field().activeFocus)
            mouseClick(button)
            tryVerify(() => !item("composerFormatToolbar").visible)
        }

        function test_format_buttons_toggle_data() {
            return [
                { tag: "bold", button: "formatBold", key: Qt.Key_B, code: "\u0002" },
                { tag: "italic", button: "formatItalic", key: Qt.Key_I, code: "\u001d" },
                { tag: "underline", button: "formatUnderline", key: Qt.Key_U, code: "\u001f" },
                { tag: "strikethrough", button: "formatStrikethrough", key: Qt.Key_S, code: "\u001e" },
                { tag: "reverse", button: "formatReverse", key: Qt.Key_R, code: "\u0016" },
                { tag: "monospace", button: "formatMonospace", key: Qt.Key_M, code: "\u0011" },
            ]
        }
        // A button switches its format on and shows it; the shortcut in the
        // field switches it off again; the typed text never changes.
        function test_format_buttons_toggle(data) {
            showRow()
            focusField()
            for (const ch of "hola")
                keyClick(ch)
            const button = item(data.button)
            verify(!button.active)
            mouseClick(button)
            compare(formats.activeFormats, data.code)
            verify(button.active)
            tryVerify(() => field().activeFocus)
            keyClick(data.key, Qt.ControlModifier)
            compare(formats.activeFormats, "")
            verify(!button.active)
            compare(field().text, "hola")
        }

        // A cell chooses its colour and tints the colour button; "Cancelar"
        // keeps it; "Sin color" takes it away. The field gets the focus back.
        function test_colour_dialog() {
            showRow()
            const dialog = item("mircColorDialog")
            mouseClick(item("formatColor"))
            tryVerify(() => dialog.opened)
            compare(dialog.title, "Color mIRC")
            for (let i = 0; i < 16; ++i)
                compare(item("mircColor_" + (i < 10 ? "0" : "") + i).text, (i < 10 ? "0" : "") + i)
            mouseClick(item("mircColor_12"))
            tryVerify(() => !dialog.visible)
            compare(formats.activeColorCode, "12")
            verify(item("formatColor").active)
            verify(Qt.colorEqual(colourIcon().color, "#0000fc"))
            tryVerify(() => field().activeFocus)

            mouseClick(item("formatColor"))
            tryVerify(() => dialog.opened)
            mouseClick(item("mircColorCancel"))
            tryVerify(() => !dialog.visible)
            compare(formats.activeColorCode, "12")

            mouseClick(item("formatColor"))
            tryVerify(() => dialog.opened)
            mouseClick(item("mircColorNone"))
            tryVerify(() => !dialog.visible)
            compare(formats.activeColorCode, "")
            verify(Qt.colorEqual(colourIcon().color, Theme.primaryText))
            tryVerify(() => field().activeFocus)
        }

        // In the field Ctrl+K opens the colour dialog and the screen's
        // shortcut does not fire; elsewhere the screen's shortcut has it.
        function test_ctrl_k_in_the_field_opens_the_colour_dialog() {
            const dialog = item("mircColorDialog")
            focusField()
            keyClick(Qt.Key_K, Qt.ControlModifier)
            tryVerify(() => dialog.opened)
            compare(top.screenShortcuts, 0)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)

            elsewhere.forceActiveFocus()
            keyClick(Qt.Key_K, Qt.ControlModifier)
            compare(top.screenShortcuts, 1)
            verify(!dialog.visible)
        }

        // "Limpiar formato" switches everything off and takes the codes out
        // of the typed text.
        function test_clear_format() {
            showRow()
            harness.chat.composer.text = "a\u000304b\u000f"
            mouseClick(item("formatBold"))
            formats.chooseColor(4)
            mouseClick(item("formatClear"))
            compare(field().text, "a04b")
            compare(formats.activeFormats, "")
            compare(formats.activeColorCode, "")
            verify(!item("formatBold").active)
        }
    }
}
