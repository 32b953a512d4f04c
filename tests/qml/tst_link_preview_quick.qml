import QtQuick
import QtTest
import Wyrmlight.Chat
import Wyrmlight.Timeline

Item {
    id: stage
    width: 500
    height: 900

    property string opened: ""

    MessageContentView {
        id: content
        width: 460
        onAddressActivated: address => stage.opened = address
    }

    TestCase {
        name: "LinkPreview"
        when: windowShown

        function init() {
            stage.opened = ""
            content.pieces = []
        }

        function item(name) {
            const found = findChild(content, name)
            verify(found, "no item " + name)
            return found
        }
        function show(pieces) {
            content.pieces = pieces
            waitForRendering(content)
        }
        function previewOf(path) {
            show([{ kind: "linkPreview", address: web.link(path) }])
            return item("linkPreview")
        }
        function waitLoaded(preview) {
            tryVerify(() => !item("linkPreviewLoading").visible, 10000)
        }

        function test_loadingThenCard() {
            const preview = previewOf("/lenta")
            const loading = item("linkPreviewLoading")
            verify(loading.visible)
            compare(item("linkPreviewLoadingText").text, "Cargando preview...")
            verify(!item("linkPreviewCard").visible)
            compare(preview.height, loading.height + 16)
            waitLoaded(preview)
            const card = item("linkPreviewCard")
            verify(card.visible)
            compare(item("linkPreviewSite").text, "EJEMPLO")
            compare(item("linkPreviewTitle").text, "Un título de página")
            compare(item("linkPreviewDescription").text, "Lo que la página cuenta de sí misma")
            verify(item("linkPreviewGap").visible)
            const picture = item("linkPreviewImage")
            tryCompare(picture, "status", Image.Ready, 10000)
            compare(picture.height, 200)
            compare(picture.width, card.width)
            // Decoded at 200 wide, whatever the picture's own size (400).
            compare(picture.implicitPictureWidth, 200)
            compare(preview.height, card.height + 16)
        }

        function test_cardParts_data() {
            return [
                { tag: "full page", path: "/completa", site: true, title: true, gap: true, description: true, image: true },
                { tag: "description only", path: "/solo-descripcion", site: false, title: false, gap: false, description: true, image: false },
                { tag: "title only", path: "/solo-titulo", site: false, title: true, gap: false, description: false, image: false },
                { tag: "image that fails", path: "/imagen-rota", site: false, title: true, gap: false, description: false, image: false },
            ]
        }
        function test_cardParts(data) {
            const preview = previewOf(data.path)
            waitLoaded(preview)
            verify(item("linkPreviewCard").visible)
            const picture = item("linkPreviewImage")
            if (data.image)
                tryCompare(picture, "status", Image.Ready, 10000)
            else
                tryVerify(() => picture.source == "" || picture.status === Image.Error, 10000)
            compare(picture.visible, data.image)
            compare(picture.height, data.image ? 200 : 0)
            compare(item("linkPreviewSite").visible, data.site)
            compare(item("linkPreviewTitle").visible, data.title)
            compare(item("linkPreviewGap").visible, data.gap)
            compare(item("linkPreviewDescription").visible, data.description)
        }

        // A page with nothing worth a card, an answer that is no page and
        // a failed read all leave nothing, not an error text.
        function test_nothingToShow_data() {
            return [
                { tag: "site name alone", path: "/solo-sitio" },
                { tag: "not found", path: "/no-existe" },
                { tag: "not a page", path: "/binaria" },
            ]
        }
        function test_nothingToShow(data) {
            const preview = previewOf(data.path)
            waitLoaded(preview)
            verify(!item("linkPreviewCard").visible)
            compare(preview.height, 0)
            verify(!preview.visible)
        }

        function test_tapOpensTheAddress() {
            const preview = previewOf("/lenta-toque")
            // The loading row does not react.
            mouseClick(item("linkPreviewLoading"))
            compare(stage.opened, "")
            waitLoaded(preview)
            const card = item("linkPreviewCard")
            mouseClick(card, card.width / 2, card.height - 10)
            compare(stage.opened, web.link("/lenta-toque"))
            compare(web.requestsFor("/lenta-toque"), 1)
        }

        function test_imageBox_data() {
            return [
                // Decoded at 1200 wide, shown at most 300 × 300.
                { tag: "large picture", path: "/img/grande.png", decoded: 1200, box: Qt.size(300, 300) },
                // Never enlarged; the box takes the picture's size.
                { tag: "small picture", path: "/img/pequena.png", decoded: 160, box: Qt.size(160, 90) },
            ]
        }
        function test_imageBox(data) {
            show([{ kind: "imageBox", address: web.link(data.path), maxWidth: 300, maxHeight: 300, decodeWidth: 1200 }])
            const picture = item("imageBoxPicture")
            tryCompare(picture, "status", Image.Ready, 10000)
            compare(picture.implicitPictureWidth, data.decoded)
            const box = item("imageBox")
            compare(box.width, data.box.width)
            compare(box.height, data.box.height)
            verify(picture.visible)
            verify(!item("brokenImageIcon").visible)
            verify(!item("imageBoxLoading").visible)
        }

        function test_imageBoxLoadsThenShows() {
            show([{ kind: "imageBox", address: web.link("/img/lenta.png"), maxWidth: 300, maxHeight: 300, decodeWidth: 1200 }])
            verify(item("imageBoxLoading").visible)
            verify(!item("imageBoxPicture").visible)
            tryCompare(item("imageBoxPicture"), "status", Image.Ready, 10000)
            verify(!item("imageBoxLoading").visible)
            compare(item("imageBox").width, 300)
            compare(item("imageBox").height, 240)
        }

        function test_imageBoxBroken_data() {
            return [
                { tag: "not found", path: "/img/no-existe.png" },
                { tag: "not a picture", path: "/img/basura.png" },
            ]
        }
        function test_imageBoxBroken(data) {
            show([{ kind: "imageBox", address: web.link(data.path), maxWidth: 300, maxHeight: 300, decodeWidth: 1200 }])
            const icon = item("brokenImageIcon")
            tryVerify(() => icon.visible, 10000)
            compare(icon.size, 48)
            verify(!item("imageBoxPicture").visible)
            verify(!item("imageBoxLoading").visible)
        }
    }
}
