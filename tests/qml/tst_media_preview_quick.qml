import QtQuick
import QtQuick.Controls
import QtTest
import Wyrmlight.Chat
import Wyrmlight.Timeline

Item {
    id: stage
    width: 800
    height: 600

    MessageContentView {
        id: content
        width: 460
    }

    TestCase {
        name: "MediaPreview"
        when: windowShown

        function init() {
            content.pieces = []
        }

        function item(name) {
            const found = findChild(content, name)
            verify(found, "no item " + name)
            return found
        }
        function show(path, isVideo) {
            content.pieces = [{ kind: "mediaPreview", address: media.link(path), isVideo: isVideo === true }]
            waitForRendering(content)
            return item("mediaPreview")
        }
        function tapBox(preview, name) {
            const box = item(name)
            mouseClick(box)
            tryVerify(() => preview.page !== null && preview.page.opened, 5000)
            return preview.page
        }
        function closeWithBack(page, backName) {
            const back = findChild(page.contentItem, backName)
            verify(back, "no back arrow")
            mouseClick(back)
            tryVerify(() => !page || !page.visible, 5000)
        }

        function test_imagePage_data() {
            return [
                { tag: "still image", path: "/fotos/sol.png", gif: false },
                { tag: "gif", path: "/fotos/baile.gif", gif: true },
            ]
        }
        function test_imagePage(data) {
            const preview = show(data.path)
            if (data.gif)
                tryVerify(() => findChild(content, "mediaGif") !== null, 10000)
            else
                tryCompare(item("mediaImage"), "status", Image.Ready, 10000)
            const page = tapBox(preview, "mediaImageBox")
            compare(page.objectName, "mediaImagePage")
            compare(page.isGif, data.gif)
            compare(page.width, stage.width)
            compare(page.height, stage.height)
            // Fitted inside the screen at first.
            tryVerify(() => page.zoom.imageSize.width > 0, 10000)
            compare(page.zoom.scale, page.zoom.minScale)
            closeWithBack(page, "mediaImagePageBack")
            tryVerify(() => preview.page === null, 5000)
        }

        // The picture covers its box and its corners are cut round like
        // the frame's: the corner shows what lies below, the middle of an
        // edge shows the picture.
        function test_picturesHaveRoundedCorners_data() {
            return [
                { tag: "still image", path: "/fotos/sol.png", name: "mediaImage", colour: "#008080" },
                { tag: "gif", path: "/fotos/baile.gif", name: "mediaGif", colour: "red" },
            ]
        }
        function test_picturesHaveRoundedCorners(data) {
            show(data.path)
            tryVerify(() => findChild(content, data.name) !== null, 10000)
            const picture = item(data.name)
            tryVerify(() => picture.hasFrame, 10000)
            waitForRendering(content)
            const shot = grabImage(picture)
            const w = shot.width
            const h = shot.height
            const corners = [shot.pixel(0, 0), shot.pixel(w - 1, 0), shot.pixel(0, h - 1), shot.pixel(w - 1, h - 1)]
            for (const corner of corners)
                verify(!Qt.colorEqual(corner, data.colour), "corner not cut: " + corner)
            verify(Qt.colorEqual(shot.pixel(w / 2, 1), data.colour), "edge: " + shot.pixel(w / 2, 1))
            verify(Qt.colorEqual(shot.pixel(w / 2, h / 2), data.colour), "middle: " + shot.pixel(w / 2, h / 2))
        }

        function test_videoPageOutlivesTheRow() {
            const preview = show("/video/playa.avi", true)
            tryVerify(() => preview.previewState.isVideoInitialized, 10000)
            tryVerify(() => item("mediaVideoPicture").hasFrame, 10000)
            const page = tapBox(preview, "mediaVideoBox")
            compare(page.objectName, "mediaVideoPage")
            verify(page.videoState.isVideoInitialized)
            const picture = findChild(page.contentItem, "mediaVideoPagePicture")
            tryVerify(() => picture.hasFrame, 10000)
            verify(findChild(page.contentItem, "mediaVideoPageToggle").visible)
            // The row goes (a flood recycles it): the page keeps the video.
            content.pieces = []
            waitForRendering(stage)
            verify(page.visible)
            verify(page.videoState.isVideoInitialized)
            verify(picture.hasFrame)
            closeWithBack(page, "mediaVideoPageBack")
        }

        function test_brokenMediaShowsTheErrorIcon_data() {
            return [
                { tag: "still image", path: "/fotos/basura.png" },
                { tag: "gif", path: "/fotos/basura.gif" },
                { tag: "missing gif", path: "/fotos/no-existe.gif" },
            ]
        }
        function test_brokenMediaShowsTheErrorIcon(data) {
            show(data.path)
            tryVerify(() => item("mediaBrokenIcon").visible, 10000)
        }

        function test_brokenVideoKeepsItsSpinner() {
            const preview = show("/video/basura.mp4", true)
            const page = tapBox(preview, "mediaVideoBox")
            // No button without a video.
            verify(!findChild(page.contentItem, "mediaVideoPageToggle").visible)
            closeWithBack(page, "mediaVideoPageBack")
        }
    }
}
