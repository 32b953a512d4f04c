import QtQuick
import QtTest
import Wyrmlight.Controls

Item {
    id: top
    width: 420
    height: 340

    Loader {
        id: loader
        width: parent.width
        height: 300
        sourceComponent: EmojiPicker { }
    }

    SignalSpy {
        id: chosen
        target: loader.item
        signalName: "emojiChosen"
    }
    SignalSpy {
        id: closed
        target: loader.item
        signalName: "closed"
    }

    TestCase {
        name: "EmojiPicker"
        when: windowShown

        function init() {
            harness.reset()
            loader.active = false
            loader.active = true
            tryVerify(() => loader.item !== null)
            chosen.clear()
            closed.clear()
        }

        function item(name, root) {
            const found = findChild(root || loader.item, name)
            verify(found, "no item " + name)
            return found
        }

        // Every tile on screen now (the grid creates the rows it shows).
        function shownTiles() {
            const out = []
            const grid = item("emojiGrid")
            const walk = (node) => {
                for (let i = 0; i < node.children.length; ++i) {
                    const child = node.children[i]
                    if (child.objectName.startsWith("emojiTile_") && child.visible)
                        out.push(child.code)
                    walk(child)
                }
            }
            walk(grid.contentItem)
            return out
        }

        // The category bar's tab of `name`, scrolled into view.
        function tab(name) {
            const list = item("emojiCategoryBar").children[0]
            const names = ["✨ Auras"].concat(loader.item.picker.categoryNames)
            list.positionViewAtIndex(names.indexOf(name), ListView.Contain)
            let found = null
            tryVerify(() => (found = findChild(list, name === "✨ Auras" ? "emojiAuraTab" : "emojiTab_" + name)) !== null,
                      1000, "no tab " + name)
            return found
        }

        function type(text) {
            const field = item("emojiSearchField")
            mouseClick(field)
            tryVerify(() => field.activeFocus)
            for (const ch of text)
                keyClick(ch)
        }

        function test_opensOnTheFirstCategory() {
            const picker = loader.item.picker
            compare(loader.item.height, 300)
            compare(picker.selectedCategory, "🎃 Gloamtide")
            tryCompare(shownTiles(), "length", 20)
            verify(shownTiles().includes(":jack_o_lantern:"))
            verify(tab("🎃 Gloamtide").highlighted)
            verify(!tab("Demonios").highlighted)
            verify(!item("emojiAuraTab").highlighted)
            verify(!item("emojiClearButton").visible)
            compare(item("emojiSearchField").placeholderText, "Buscar emoji...")
            // The animated ones carry the accent dot.
            verify(item("emojiTile_:ghost:").animated)
        }

        function test_searchFindsTheGhostByItsKeyword() {
            type("fant")
            compare(loader.item.picker.query, "fant")
            verify(!item("emojiCategoryBar").visible)
            verify(item("emojiClearButton").visible)
            tryVerify(() => shownTiles().includes(":ghost:"))
            verify(loader.item.picker.resultCount >= 1)
        }

        function test_aMissShowsBothTexts() {
            type("qqqzzz")
            const none = item("emojiNoResults")
            tryVerify(() => none.visible)
            verify(!item("emojiGrid").visible)
            const texts = []
            for (let i = 0; i < none.children.length; ++i)
                if (none.children[i].text !== undefined)
                    texts.push(none.children[i].text)
            verify(texts.includes("No se encontraron emojis"), texts)
            verify(texts.includes("Intenta con otra búsqueda"), texts)
        }

        function test_clearingListsEveryCategory() {
            type("a")
            mouseClick(item("emojiClearButton"))
            const picker = loader.item.picker
            tryCompare(picker, "query", "")
            compare(item("emojiSearchField").text, "")
            compare(picker.body, "categories")
            compare(picker.selectedCategory, "")
            const names = picker.categoryNames
            compare(names.length, 29)
            const bar = item("emojiCategoryBar")
            verify(bar.visible)
            // Every category tab is highlighted, the aura tab is not.
            const list = bar.children[0]
            for (let i = 0; i < list.count; ++i) {
                list.positionViewAtIndex(i, ListView.Contain)
                const tab = list.itemAtIndex(i)
                verify(tab, "tab " + i)
                compare(tab.highlighted, i > 0, tab.name)
            }
            // The grid lists every category, first of all the first one.
            verify(shownTiles().length > 20)
        }

        function test_twoTapsTwoCallbacks() {
            const tile = item("emojiTile_:ghost:")
            mouseClick(tile)
            mouseClick(tile)
            compare(chosen.count, 2)
            compare(chosen.signalArguments[0][0], ":ghost:")
            compare(chosen.signalArguments[1][0], ":ghost:")
            verify(loader.item.visible)
            mouseClick(item("emojiCloseButton"))
            compare(closed.count, 1)
        }

        // Escape asks to close from wherever the keyboard is inside the
        // picker, and only once per press.
        function test_escapeAsksToClose_data() {
            return [
                { tag: "in the search field", target: "emojiSearchField" },
                { tag: "on a tile", target: "emojiTile_:ghost:" },
            ]
        }
        function test_escapeAsksToClose(data) {
            const target = item(data.target)
            target.forceActiveFocus()
            tryVerify(() => target.activeFocus)
            keyClick(Qt.Key_Escape)
            compare(closed.count, 1)
            compare(chosen.count, 0)
        }

        function test_aTabShowsItsCategory() {
            const gatos = tab("Gatos")
            mouseClick(gatos)
            compare(loader.item.picker.selectedCategory, "Gatos")
            tryVerify(() => shownTiles().includes(":smiley_cat:"))
            verify(!shownTiles().includes(":ghost:"))
            verify(gatos.highlighted)
        }

        function test_auraTileSavesAndPublishes() {
            mouseClick(item("emojiAuraTab"))
            const panel = item("nickAuraPanel")
            verify(item("emojiAuraTab").highlighted)
            const fire = item("auraTile_fire", panel)
            panel.contentY = Math.max(0, fire.mapToItem(panel.contentItem, 0, 0).y - 40)
            mouseClick(fire)
            compare(harness.aura(), "fire")
            compare(harness.storedAura(), "fire")
            compare(harness.published(), ["fire"])
            tryVerify(() => fire.current)
            verify(!item("auraTile_none", panel).current)
            compare(item("auraTile_none", panel).emoji, "❌")

            // "Quitar aura" moves the mark at once, without saving.
            const remove = item("removeAuraButton", panel)
            panel.contentY = panel.contentHeight - panel.height
            mouseClick(remove)
            compare(harness.aura(), "none")
            tryVerify(() => item("auraTile_none", panel).current)
            verify(!fire.current)
            compare(harness.storedAura(), "fire")
            compare(harness.published(), ["fire"])

            panel.contentY = 0
            mouseClick(item("auraBackButton", panel))
            compare(loader.item.picker.body, "categories")
            compare(loader.item.picker.selectedCategory, "🎃 Gloamtide")
        }
    }
}
