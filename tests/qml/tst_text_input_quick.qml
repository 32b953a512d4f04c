import QtQuick
import QtQuick.Controls
import QtTest
import Wyrmlight
import Wyrmlight.Controls

Item {
    id: top
    width: 480
    height: 320

    readonly property string red: "#ff0000"
    readonly property string green: "#00ff00"
    readonly property string blue: "#0000ff"
    readonly property string thumbsUpMediumSkin: "\uD83D\uDC4D\uD83C\uDFFD"

    Component {
        id: colouredFieldComponent
        Item {
            property alias area: area
            property alias controller: controller
            width: 400
            height: 200
            TextArea {
                id: area
                anchors.fill: parent
            }
            ColorfulTextEditingController {
                id: controller
                textDocument: area.textDocument
            }
        }
    }

    // The colours come from a binding, as the composer's do.
    Component {
        id: boundFieldComponent
        Item {
            property alias area: area
            property alias controller: controller
            property var colours: []
            width: 400
            height: 200
            TextArea {
                id: area
                anchors.fill: parent
            }
            ColorfulTextEditingController {
                id: controller
                textDocument: area.textDocument
                palette: colours
            }
        }
    }

    Component {
        id: pasteFieldComponent
        WebTextInput {
            width: 300
        }
    }

    // A multi-line field that forwards its keys, as the composer does.
    Component {
        id: pasteAreaComponent
        TextArea {
            id: area
            width: 300
            height: 100
            Keys.onPressed: (event) => {
                event.accepted = PasteShortcut.handlePasteKey(event, area, area.activeFocus)
            }
        }
    }

    Component {
        id: textChangedSpyComponent
        SignalSpy {
            signalName: "textChanged"
        }
    }

    Component {
        id: plainFieldComponent
        TextField {
            width: 300
        }
    }

    Component {
        id: spyComponent
        SignalSpy {
            signalName: "paletteChanged"
        }
    }

    Component {
        id: snackBarComponent
        SnackBarFeedback {
            iconName: "check"
            text: "Historial del canal #general eliminado correctamente"
        }
    }
    Component {
        id: plainSnackBarComponent
        SnackBarFeedback {
            text: "Nick cambiado a Nube_"
        }
    }

    // Stands in for a key event in calls made without a real key.
    Component {
        id: shiftInsertComponent
        QtObject {
            property int key: Qt.Key_Insert
            property int modifiers: Qt.ShiftModifier
            property bool isAutoRepeat: false
        }
    }

    TestCase {
        name: "ColouredField"
        when: windowShown

        function createField() {
            const holder = createTemporaryObject(colouredFieldComponent, top)
            verify(holder)
            holder.area.forceActiveFocus()
            verify(holder.area.activeFocus)
            return holder
        }

        // Types each part: "\n" is the Enter key, one character is a key
        // press, anything longer (emoji) goes in through the field.
        function typeParts(area, parts) {
            for (const part of parts) {
                if (part === "\n")
                    keyClick(Qt.Key_Return)
                else if (part.length === 1)
                    keyClick(part)
                else
                    area.insert(area.cursorPosition, part)
            }
        }

        function coloursOf(area) {
            const colours = []
            for (let i = 0; i < area.length; ++i)
                colours.push(probe.colorAt(area.textDocument, i))
            return colours
        }

        function test_typing_data() {
            return [
                { tag: "five letters", parts: ["a", "b", "c", "d", "e"],
                  text: "abcde", colours: [red, green, blue, red, green] },
                { tag: "skin-toned emoji takes one colour", parts: ["a", thumbsUpMediumSkin, "b"],
                  text: "a" + thumbsUpMediumSkin + "b", colours: [red, green, green, green, green, blue] },
                // The line break takes a colour of its own, so the second line
                // goes on where the first stopped.
                { tag: "colours run on across lines", parts: ["a", "b", "\n", "c", "d"],
                  text: "ab\ncd", colours: [red, green, "", red, green] },
            ]
        }

        function test_typing(data) {
            const holder = createField()
            holder.controller.updatePalette([red, green, blue])
            typeParts(holder.area, data.parts)
            compare(holder.area.text, data.text)
            const expected = data.colours
            const got = coloursOf(holder.area)
            // The line break itself is not drawn.
            for (let i = 0; i < expected.length; ++i) {
                if (holder.area.text[i] === "\n")
                    got[i] = ""
            }
            compare(got, expected)
        }

        function test_edit_on_first_line_recolours_the_next() {
            const holder = createField()
            holder.controller.updatePalette([red, green, blue])
            typeParts(holder.area, ["a", "b", "\n", "c", "d"])
            holder.area.cursorPosition = 0
            keyClick("x")
            compare(holder.area.text, "xab\ncd")
            const got = coloursOf(holder.area)
            got[3] = ""
            compare(got, [red, green, blue, "", green, blue])

            keyClick(Qt.Key_Delete) // removes "a"
            const after = coloursOf(holder.area)
            after[2] = ""
            compare(after, [red, green, "", red, green])
        }

        function test_palette_set_after_typing_and_cleared() {
            const holder = createField()
            const spy = createTemporaryObject(spyComponent, top, { target: holder.controller })
            typeParts(holder.area, ["h", "o", "l", "a"])
            compare(coloursOf(holder.area), ["", "", "", ""])

            holder.controller.updatePalette([blue, red])
            compare(spy.count, 1)
            compare(coloursOf(holder.area), [blue, red, blue, red])

            holder.controller.updatePalette([blue, red])
            compare(spy.count, 1)

            holder.controller.updatePalette([])
            compare(spy.count, 2)
            compare(coloursOf(holder.area), ["", "", "", ""])
            holder.controller.updatePalette([])
            compare(spy.count, 2)

            keyClick("s")
            compare(coloursOf(holder.area), ["", "", "", "", ""])
        }

        function test_bound_palette() {
            const holder = createTemporaryObject(boundFieldComponent, top)
            verify(holder)
            const spy = createTemporaryObject(spyComponent, top, { target: holder.controller })
            holder.area.text = "hola"
            compare(coloursOf(holder.area), ["", "", "", ""])
            compare(holder.controller.palette.length, 0)

            holder.colours = [blue, red]
            compare(spy.count, 1)
            compare(coloursOf(holder.area), [blue, red, blue, red])
            compare(holder.controller.palette.map(c => c.toString()), [blue, red])

            // A new list with the same colours is no change.
            holder.colours = [blue, red]
            compare(spy.count, 1)

            holder.colours = []
            compare(spy.count, 2)
            compare(coloursOf(holder.area), ["", "", "", ""])
        }
    }

    TestCase {
        name: "ShiftInsertPaste"
        when: windowShown

        function createField(component, text) {
            const field = createTemporaryObject(component, top, { text: text })
            verify(field)
            field.forceActiveFocus()
            verify(field.activeFocus)
            return field
        }

        // Gives a wrongly repeated paste the time to show.
        function settle() {
            wait(50)
        }

        function test_paste_once_data() {
            const rows = [
                { tag: "caret at the end", text: "hola", from: 4, to: 4, clip: " mundo",
                  result: "hola mundo", caret: 10 },
                { tag: "caret in the middle", text: "hola", from: 2, to: 2, clip: "XY",
                  result: "hoXYla", caret: 4 },
                { tag: "selection replaced", text: "hola mundo", from: 5, to: 10, clip: "amigo",
                  result: "hola amigo", caret: 10 },
                { tag: "emoji", text: "", from: 0, to: 0, clip: thumbsUpMediumSkin,
                  result: thumbsUpMediumSkin, caret: 4 },
            ]
            const all = []
            for (const row of rows) {
                all.push(Object.assign({}, row, { tag: "field, " + row.tag, component: pasteFieldComponent }))
                all.push(Object.assign({}, row, { tag: "area, " + row.tag, component: pasteAreaComponent }))
            }
            return all
        }

        function test_paste_once(data) {
            const field = createField(data.component, data.text)
            field.select(data.from, data.to)
            const changes = createTemporaryObject(textChangedSpyComponent, top, { target: field })
            probe.setClipboardText(data.clip)
            keyClick(Qt.Key_Insert, Qt.ShiftModifier)
            tryCompare(field, "text", data.result)
            settle()
            compare(field.text, data.result)
            compare(changes.count, 1)
            compare(field.cursorPosition, data.caret)
            compare(field.selectedText, "")

            // The paste is one step the user can take back.
            field.undo()
            compare(field.text, data.text)
        }

        function test_read_only_field_takes_no_paste() {
            const field = createField(pasteFieldComponent, "hola")
            field.readOnly = true
            probe.setClipboardText("XY")
            keyClick(Qt.Key_Insert, Qt.ShiftModifier)
            settle()
            compare(field.text, "hola")
        }

        function test_obscured_field_pastes_once() {
            const field = createField(pasteFieldComponent, "")
            field.obscureText = true
            probe.setClipboardText("secreto")
            keyClick(Qt.Key_Insert, Qt.ShiftModifier)
            tryCompare(field, "text", "secreto")
            settle()
            compare(field.text, "secreto")
            compare(field.displayText, "\u2022".repeat(7))
        }

        // A plain field pastes Shift+Insert by itself here: this is the
        // paste the helper must not let through a second time.
        function test_platform_binding_would_paste_too() {
            const field = createField(plainFieldComponent, "")
            probe.setClipboardText("XY")
            keyClick(Qt.Key_Insert, Qt.ShiftModifier)
            compare(field.text, "XY")
        }

        function test_other_keys_left_to_the_field_data() {
            return [
                { tag: "ctrl+v pastes through the field", key: Qt.Key_V, modifiers: Qt.ControlModifier, result: "holaXY" },
                { tag: "insert alone pastes nothing", key: Qt.Key_Insert, modifiers: Qt.NoModifier, result: "hola" },
            ]
        }

        function test_other_keys_left_to_the_field(data) {
            const field = createField(pasteFieldComponent, "hola")
            field.cursorPosition = 4
            probe.setClipboardText("XY")
            keyClick(data.key, data.modifiers)
            settle()
            compare(field.text, data.result)
        }

        function test_key_repeat_does_not_paste_again() {
            const field = createField(pasteFieldComponent, "hola")
            field.cursorPosition = 4
            probe.setClipboardText("XY")
            keyPress(Qt.Key_Insert, Qt.ShiftModifier)
            probe.sendKeyRepeat(field, Qt.Key_Insert, Qt.ShiftModifier)
            probe.sendKeyRepeat(field, Qt.Key_Insert, Qt.ShiftModifier)
            keyRelease(Qt.Key_Insert, Qt.ShiftModifier)
            tryCompare(field, "text", "holaXY")
            settle()
            compare(field.text, "holaXY")
        }

        function test_nothing_to_paste_data() {
            return [
                { tag: "empty clipboard", image: false },
                { tag: "image only", image: true },
            ]
        }

        function test_nothing_to_paste(data) {
            const field = createField(pasteFieldComponent, "hola")
            field.select(1, 3)
            if (data.image)
                probe.setClipboardImageOnly()
            else
                probe.clearClipboard()
            keyClick(Qt.Key_Insert, Qt.ShiftModifier)
            settle()
            compare(field.text, "hola")
            compare(field.selectedText, "ol")
        }

        function test_handler_needs_focus() {
            const field = createTemporaryObject(pasteFieldComponent, top, { text: "hola" })
            const event = createTemporaryObject(shiftInsertComponent, top)
            probe.setClipboardText("XY")

            verify(!PasteShortcut.handlePasteKey(event, field, false))
            settle()
            compare(field.text, "hola")

            // With focus the key is taken at once and the paste follows.
            field.cursorPosition = 4
            verify(PasteShortcut.handlePasteKey(event, field, true))
            compare(field.text, "hola")
            tryCompare(field, "text", "holaXY")
        }

        function test_field_gone_before_the_paste() {
            const field = createTemporaryObject(pasteFieldComponent, top, { text: "hola" })
            const event = createTemporaryObject(shiftInsertComponent, top)
            probe.setClipboardText("XY")
            verify(PasteShortcut.handlePasteKey(event, field, true))
            field.destroy()
            settle()
        }
    }

    TestCase {
        name: "SnackBarFeedback"
        when: windowShown

        function test_row_fits_its_content_then_wraps() {
            const row = createTemporaryObject(snackBarComponent, top)
            verify(row)
            const icon = row.children[0]
            const label = row.children[1]
            compare(icon.width, 18)
            compare(icon.height, 18)
            compare(icon.color, Qt.color("white"))
            compare(row.implicitWidth, 18 + 8 + label.implicitWidth)

            // Given its natural width the text stays on one line.
            row.width = row.implicitWidth
            waitForRendering(row)
            compare(label.x, 26)
            compare(label.lineCount, 1)

            // Narrower: the text takes what is left and wraps.
            row.width = 160
            tryVerify(() => label.lineCount > 1)
            compare(label.width, 160 - 26)
            tryVerify(() => row.implicitHeight >= label.implicitHeight && row.implicitHeight > 18,
                      1000, "row " + row.implicitHeight + " text " + label.implicitHeight)
        }

        // Without an icon the text starts at the bar's edge: no empty gap.
        function test_row_without_icon_keeps_no_room_for_it() {
            const row = createTemporaryObject(plainSnackBarComponent, top)
            verify(row)
            const label = row.children[1]
            compare(row.children[0].visible, false)
            compare(row.implicitWidth, label.implicitWidth)
            row.width = row.implicitWidth
            waitForRendering(row)
            compare(label.x, 0)
        }
    }
}
