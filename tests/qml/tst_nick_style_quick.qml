import QtQuick
import QtQuick.Controls
import QtTest
import Wyrmlight.Chat

Item {
    id: top
    width: 700
    height: 640

    NickStyleSheet {
        id: sheetView
        sheet: harness.sheet
    }

    TestCase {
        name: "NickStyleSheet"
        when: windowShown

        function init() {
            harness.reset()
            harness.sheet.open()
            tryVerify(() => sheetView.opened)
        }

        function cleanup() {
            sheetView.close()
            tryVerify(() => !sheetView.visible)
        }

        function item(name) {
            const found = findChild(sheetView.contentItem, name)
            verify(found, "no item " + name)
            return found
        }

        // Scrolls the sheet until the item lies inside it, as a person does.
        function reveal(target) {
            const scroll = item("nickStyleScroll")
            const y = target.mapToItem(scroll.contentItem, 0, 0).y
            scroll.contentY = Math.max(0, Math.min(y - 20, scroll.contentHeight - scroll.height))
            const shown = target.mapToItem(scroll, 0, 0).y
            verify(shown >= 0 && shown + target.height <= scroll.height, "cannot reveal " + target.objectName)
            return target
        }

        function tap(name) {
            mouseClick(reveal(item(name)))
        }

        function swatchesSelected() {
            const out = []
            if (item("nickStyleSwatchAuto").selected)
                out.push("Auto")
            for (let i = 0; i < 40; ++i) {
                if (item("nickStyleSwatch_" + i).selected)
                    out.push(i)
            }
            return out
        }

        // Drags the slider's handle past one end and lets go.
        function dragToEnd(name, toRight) {
            const slider = reveal(item(name))
            const y = slider.height / 2
            const handleX = slider.leftPadding + slider.visualPosition * slider.availableWidth
            mousePress(slider, handleX, y)
            mouseMove(slider, (handleX + (toRight ? slider.width : 0)) / 2, y)
            mouseMove(slider, toRight ? slider.width + 40 : -40, y)
            mouseRelease(slider, toRight ? slider.width + 40 : -40, y)
        }

        function test_opens_with_its_texts() {
            compare(sheetView.height, 520)
            compare(item("nickStyleTitle").text, "Formato IRC")
            compare(item("nickStylePreviewNick").text, "ana")
            compare(swatchesSelected(), ["Auto"])
            compare(item("nickStyleValueR").text, "107")
        }

        function test_swatch_then_auto() {
            tap("nickStyleSwatch_5")
            compare(harness.storedColor(), "0x5")
            compare(harness.published(), ["none/5"])
            compare(swatchesSelected(), [5])
            verify(Qt.colorEqual(item("nickStylePreviewNick").color, harness.sheet.swatchColors[5]))
            tap("nickStyleSwatchAuto")
            compare(harness.storedColor(), "none")
            compare(swatchesSelected(), ["Auto"])
        }

        function test_mixing_red_and_releasing() {
            tap("nickStyleSwatch_2")
            harness.published()
            dragToEnd("nickStyleSliderR", true)
            dragToEnd("nickStyleSliderG", false)
            dragToEnd("nickStyleSliderB", false)
            compare(item("nickStyleValueR").text, "255")
            compare(item("nickStyleValueG").text, "0")
            compare(item("nickStyleValueB").text, "0")
            compare(harness.storedColor(), "0xFFFF0000")
            // One publication per release.
            compare(harness.published().length, 3)
            compare(swatchesSelected(), [])
            verify(Qt.colorEqual(item("nickStyleCustomColor").color, "#ff0000"))
        }

        function test_use_this_color() {
            harness.sheet.customRed = 0
            harness.sheet.customGreen = 0x80
            harness.sheet.customBlue = 0xFF
            compare(harness.storedColor(), "none")
            tap("nickStyleUseCustomColor")
            compare(harness.storedColor(), "0xFF0080FF")
            tap("nickStyleDefaultColor")
            compare(harness.storedColor(), "none")
        }

        function test_aura_tile_and_remove() {
            tap("nickStyleAura_fire")
            compare(harness.storedAura(), "fire")
            compare(harness.published(), ["fire/none"])
            verify(item("nickStyleAura_fire").selected)
            verify(!item("nickStyleAura_none").selected)
            compare(item("nickStylePreviewAura").text, "🔥")
            tap("nickStyleRemoveAura")
            compare(harness.storedAura(), "none")
            compare(harness.published(), ["none/none"])
            verify(item("nickStyleAura_none").selected)
            verify(!item("nickStylePreviewAura").visible)
        }

        function test_switches() {
            const bold = reveal(item("nickStyleBold"))
            verify(!bold.checked)
            mouseClick(bold)
            tryVerify(() => harness.sheet.nickBold)
            verify(bold.checked)
            mouseClick(bold)
            tryVerify(() => !harness.sheet.nickBold)
            const letters = reveal(item("nickStyleLetterColors"))
            mouseClick(letters)
            tryVerify(() => harness.sheet.letterColors)
            mouseClick(letters)
            tryVerify(() => !harness.sheet.letterColors)
        }

        function test_close_button() {
            tap("nickStyleCloseButton")
            tryVerify(() => !sheetView.visible)
        }
    }
}
