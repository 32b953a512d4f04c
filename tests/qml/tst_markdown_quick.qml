import QtQuick
import QtTest
import Wyrmlight
import Wyrmlight.Chat
import Wyrmlight.Timeline

Item {
    id: stage
    width: 600
    height: 800

    property string opened: ""

    Component {
        id: codeView
        CodeHighlightView {
            width: 500
        }
    }

    MessageContentView {
        id: content
        width: 500
        onAddressActivated: address => stage.opened = address
    }

    function markdownPiece(text, dark) {
        return { kind: "markdown", markdown: text, dark: dark, baseColor: "#202020", pixelSize: 15,
                 styled: text, rich: false }
    }

    TestCase {
        name: "Markdown"
        when: windowShown

        function init() {
            stage.opened = ""
        }

        function item(name, root) {
            const found = findChild(root, name)
            verify(found, "no item " + name)
            return found
        }

        // The theme's keyword colour, which only a highlighted span has.
        readonly property string keywordColor: "#8be9fd"

        function test_codeShowsRootColoursThenSpans_data() {
            // Each row's code is new to the process, so nothing is cached.
            return [
                { tag: "python", language: "python", code: "def suma_" + Date.now() + "(a, b):\n\treturn a + b\n" },
                { tag: "alias", language: "py", code: "import os_" + Date.now() + "\nwhile True:\n    pass\n" },
            ]
        }
        function test_codeShowsRootColoursThenSpans(data) {
            const view = createTemporaryObject(codeView, stage, { code: data.code, language: data.language })
            verify(view)
            // Made: the whole code in the root colour, tabs widened.
            verify(!view.highlighted)
            verify(view.styled.indexOf(keywordColor) < 0, view.styled)
            compare(view.color, Qt.color("#282a36"))
            const shown = item("codeText", view)
            compare(shown.font.family, "monospace")
            compare(shown.font.pixelSize, 12)
            compare(shown.color, Qt.color("#f8f8f2"))
            if (data.code.indexOf("\t") >= 0)
                verify(view.styled.indexOf("\t") < 0)
            // Then the spans, on a later turn of the event loop.
            tryCompare(view, "highlighted", true, 5000)
            verify(view.styled.indexOf(keywordColor) >= 0, view.styled)
        }

        function test_unknownLanguageStaysInRootColours() {
            const view = createTemporaryObject(codeView, stage,
                                               { code: "if x then y " + Date.now(), language: "cobolito" })
            tryCompare(view, "highlighted", true, 5000)
            verify(view.styled.indexOf(keywordColor) < 0, view.styled)
        }

        function test_fenceInAMessageIsACodeBox() {
            content.pieces = [markdownPiece("Mira:\n\n```python\nclass Uno_" + Date.now() + ":\n    pass\n```", true)]
            const message = item("markdownMessage", content)
            compare(message.blocks.length, 2)
            const box = item("markdownCodeBox", message)
            compare(box.color, Qt.color("#212121"))
            const view = item("codeHighlightView", box)
            compare(view.language, "python")
            tryCompare(view, "highlighted", true, 5000)
            verify(view.styled.indexOf(keywordColor) >= 0, view.styled)
        }

        function test_linksAreDrawnButInert_data() {
            return [
                { tag: "inline link", text: "**ver** [el sitio](https://ejemplo.com/a) hoy" },
                { tag: "bare link", text: "**ver** https://ejemplo.com/a hoy" },
            ]
        }
        function test_linksAreDrawnButInert(data) {
            content.pieces = [markdownPiece(data.text, false)]
            const message = item("markdownMessage", content)
            const text = item("markdownText", message)
            // In the primary colour, underlined, with no address to open.
            verify(text.text.indexOf("<u>") >= 0 || text.text.indexOf("underline") >= 0, text.text)
            verify(text.text.toLowerCase().indexOf(String(Theme.primary).toLowerCase()) >= 0, text.text)
            verify(text.text.indexOf("href") < 0, text.text)
            waitForRendering(content)
            // A tap across the whole line finds nothing to open.
            for (let x = 4; x < text.contentWidth; x += 8)
                mouseClick(text, x, text.height / 2)
            wait(50)
            compare(stage.opened, "")
            compare(text.hoveredLink, "")
        }

        // A theme or size change after the view is made reaches its blocks.
        function test_laterInputsRebuildTheBlocks() {
            content.pieces = [markdownPiece("# Título\n\n```\nx\n```", true)]
            const message = item("markdownMessage", content)
            compare(item("markdownCodeFrame", message).color, Qt.color("#212121"))
            message.dark = false
            waitForRendering(message)
            compare(item("markdownCodeFrame", message).color, Qt.color("#f5f5f5"))
            message.basePixelSize = 20
            compare(message.blocks[0].pixelSize, 30)
        }

        function test_headingSizesFollowTheBase() {
            content.pieces = [markdownPiece("# Uno\n\n## Dos\n\n### Tres\n\nfin", false)]
            const message = item("markdownMessage", content)
            const sizes = message.blocks.map(b => b.pixelSize)
            compare(sizes, [22.5, 19.5, 16.5, 15])
            compare(message.blocks[0].weight, 700)
        }

        // A table draws every cell's text, in rows and columns as written.
        function test_tableShowsItsCells() {
            content.pieces = [markdownPiece("| Módulo | Estado |\n|---|---:|\n| red | listo |\n| vista | en curso |", false)]
            const table = item("markdownTable", item("markdownMessage", content))
            waitForRendering(table)
            const texts = []
            const collect = node => {
                for (let i = 0; i < node.children.length; ++i) {
                    const child = node.children[i]
                    if (child.objectName === "markdownCell")
                        texts.push(child.text)
                    collect(child)
                }
            }
            collect(table)
            compare(texts.length, 6)
            verify(texts.join(" ").indexOf("en curso") >= 0, texts.join(" | "))
            verify(table.height > 0)
        }
    }
}
