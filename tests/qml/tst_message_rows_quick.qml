import QtQuick
import QtQuick.Controls
import QtTest
import Wyrmlight.Chat
import Wyrmlight.Timeline
import Wyrmlight.Controls

Item {
    id: stage
    width: 700
    height: 900

    property string opened: ""
    property string conference: ""
    property var menus: []

    MessageListView {
        id: list
        anchors.fill: parent
        model: harness.rows
        spacing: 2
        delegate: MessageRow {}
        onCompactMenuRequested: (row, x, y, atPointer) => stage.menus.push({ row: row, x: x, y: y, atPointer: atPointer })
        onAddressActivated: address => stage.opened = address
        onConferenceRequested: url => stage.conference = url
    }

    // A snack bar's content, for the text it shows (snacks name nicks,
    // channels and reasons that came from the network).
    SnackBarFeedback {
        id: snackContent
        y: parent.height - 60
        width: 600
        visible: text !== ""
    }
    TextMetrics { id: literal }

    function header(time, nick) { return { time: time, icon: "👤", nick: nick } }
    function record(continuation, hidden) { return { continuation: continuation, hidden: hidden, count: 1 } }
    function text(styled) { return { kind: "text", styled: styled, rich: false } }

    TestCase {
        name: "MessageRows"
        when: windowShown

        function init() {
            stage.menus = []
            stage.opened = ""
            stage.conference = ""
            harness.clearClipboard()
        }

        function item(name, root) {
            const found = findChild(root, name)
            verify(found, "no item " + name)
            return found
        }
        function rows(list_) {
            harness.setRows(list_)
            tryCompare(list, "count", list_.length)
            waitForRendering(list)
        }
        function row(i) {
            const r = list.itemAtIndex(i)
            verify(r, "no row " + i)
            return r
        }

        function test_recordAndHeader() {
            rows([
                { record: record(false, true), rowKind: "system", systemText: "beto se unió", header: ({}) },
                { record: record(false, false), rowKind: "message", header: header("10:04", "<b>beto</b>"),
                  content: [text("hola")] },
                { record: record(true, false), rowKind: "message", header: header("10:05", "beto"),
                  content: [text("sigo aquí")] },
            ])
            // An earlier member of a collapsed run takes no room.
            compare(row(0).height, 0)
            verify(!row(0).visible)
            const first = row(1)
            verify(item("messageHeader", first).visible)
            compare(item("messageTime", first).text, "10:04")
            compare(item("messageRoleIcon", first).text, "👤")
            // A continuation has no header.
            verify(!item("messageHeader", row(2)).visible)
            verify(row(2).height > 0 && row(2).height < first.height)
        }

        // A view keeps the delegate it made a row with: a row whose look
        // changes (a format setting, a collapsed run opening) is made again
        // in its new look, in its place.
        function test_lookChangeMakesTheRowAgain_data() {
            return [
                { tag: "bubble to compact", from: "bubble", to: "compact", gone: "bubbleRow", shows: "compactRow" },
                { tag: "compact to plain", from: "compact", to: "plain", gone: "compactRow", shows: "plainRow" },
                { tag: "hidden to bubble", from: "hidden", to: "bubble", gone: "", shows: "bubbleRow" },
                // No feature registered a card for it: drawn as a compact row.
                { tag: "bubble to a look with no card", from: "bubble", to: "poll", gone: "bubbleRow", shows: "compactRow" },
                { tag: "a look with no card to plain", from: "poll", to: "plain", gone: "compactRow", shows: "plainRow" },
            ]
        }
        function test_lookChangeMakesTheRowAgain(data) {
            const looking = look => ({ record: record(false, look === "hidden"), rowKind: "message",
                                       header: header("10:04", "ana"), content: [text("hola " + look)],
                                       tile: { kind: look, header: true, time: "10:04", nick: "ana" } })
            rows([looking(data.from), looking("compact")])
            harness.setRow(0, looking(data.to))
            tryVerify(() => list.itemAtIndex(0) !== null && findChild(list.itemAtIndex(0), data.shows) !== null)
            if (data.gone !== "")
                verify(findChild(list.itemAtIndex(0), data.gone) === null)
            compare(list.count, 2)
            verify(row(0).height > 0)
            verify(findChild(row(1), "compactRow") !== null)
        }

        function compactTile(kind) {
            return { kind: kind, header: true, time: "10:04", nick: "ana", nickColor: "#FFD700",
                     times: { afterNick: true, secondLineInvisible: true } }
        }

        // Double tap and long press ask for the compact menu at its fixed
        // place, a right click at the pointer; a single tap asks nothing,
        // and other looks have no such gestures.
        function test_compactGestures_data() {
            return [
                { tag: "double tap", kind: "compact", gesture: "double", count: 1, atPointer: false },
                { tag: "long press", kind: "compact", gesture: "long", count: 1, atPointer: false },
                { tag: "right click", kind: "compact", gesture: "right", count: 1, atPointer: true },
                { tag: "single tap", kind: "compact", gesture: "single", count: 0, atPointer: false },
                { tag: "bubble: right click", kind: "bubble", gesture: "right", count: 0, atPointer: false },
            ]
        }
        function test_compactGestures(data) {
            rows([
                { record: record(false, false), rowKind: "message", tile: compactTile(data.kind),
                  content: [text("primera")] },
                { record: record(false, false), rowKind: "message", tile: compactTile(data.kind),
                  content: [text("segunda")] },
            ])
            const r = row(1)
            const x = r.width - 30
            const y = r.height / 2
            if (data.gesture === "double")
                mouseDoubleClickSequence(r, x, y)
            else if (data.gesture === "long") {
                mousePress(r, x, y)
                wait(1200)
                mouseRelease(r, x, y)
            } else if (data.gesture === "right")
                mouseClick(r, x, y, Qt.RightButton)
            else
                mouseClick(r, x, y)
            wait(400)
            compare(stage.menus.length, data.count)
            if (data.count === 0)
                return
            const m = stage.menus[0]
            compare(m.row, 1)
            compare(m.atPointer, data.atPointer)
            if (data.atPointer) {
                const p = r.mapToItem(null, x, y)
                compare(Math.round(m.x), Math.round(p.x))
                compare(Math.round(m.y), Math.round(p.y))
            } else {
                compare(m.x, 100)
                compare(m.y, 200)
            }
        }

        // The compact row's texts line up: a header row's invisible time
        // takes the room a continuing row's visible time takes.
        function test_compactGroupAligned() {
            const header = compactTile("compact")
            const continuing = { kind: "compact", header: false, time: "10:05", times: { oneLine: true } }
            rows([
                { record: record(true, false), rowKind: "message", tile: continuing, content: [text("dos")] },
                { record: record(false, false), rowKind: "message", tile: header, content: [text("uno")] },
            ])
            const lead = item("compactLeadTime", row(1))
            verify(lead.visible)
            compare(lead.opacity, 0)
            verify(item("compactLeadTime", row(0)).visible)
            compare(item("compactLeadTime", row(0)).opacity, 1)
            const a = item("messageText", row(0)).mapToItem(null, 0, 0)
            const b = item("messageText", row(1)).mapToItem(null, 0, 0)
            compare(Math.round(a.x), Math.round(b.x))
        }

        // "Mensaje fijado por …" closes its compact row with room below it:
        // it does not sit against the next message's header.
        function test_pinnedMarkLeavesRoomBelow() {
            const pinned = compactTile("compact")
            pinned.serverPinned = true
            pinned.pinnedBy = "beto"
            rows([
                { record: record(false, false), rowKind: "message", tile: pinned, content: [text("fijado")] },
                { record: record(false, false), rowKind: "message", tile: compactTile("compact"),
                  content: [text("siguiente")] },
            ])
            const badge = item("pinnedBadge", row(0))
            verify(badge.visible)
            const badgeBottom = badge.mapToItem(null, 0, badge.height).y
            const nextHeader = item("messageHeader", row(1)).mapToItem(null, 0, 0).y
            verify(nextHeader - list.spacing - badgeBottom >= 6,
                   "gap " + (nextHeader - list.spacing - badgeBottom))
        }

        function test_linkOpens() {
            rows([{ record: record(false, false), rowKind: "message", header: header("11:00", "ana"),
                                        // StyledText reads an href literally (no entities).
content: [text('<a href="https://ejemplo.es/a?b=1&c=2">https://ejemplo.es/a?b=1&amp;c=2</a>')] }])
            const t = item("messageText", row(0))
            mouseClick(t, 10, t.height / 2)
            compare(stage.opened, "https://ejemplo.es/a?b=1&c=2")
        }

        function test_escapedMarkupIsText() {
            rows([{ record: record(false, false), rowKind: "message", header: header("11:00", "ana"),
                    content: [text("&lt;img src=x&gt; &amp;")] }])
            const t = item("messageText", row(0))
            compare(t.textFormat, Text.StyledText)
            // Shown as the characters it was: no picture fetched.
            verify(t.contentWidth > 40)
        }

        // The visible item under `root` that shows exactly `shown`.
        function textItem(root, shown) {
            if (root.text === shown && root.contentWidth !== undefined && root.visible)
                return root
            for (let i = 0; i < root.children.length; ++i) {
                const found = textItem(root.children[i], shown)
                if (found)
                    return found
            }
            return null
        }
        // Drawn as the characters it holds: as wide as the literal text,
        // not the narrower bold "x" nor a picture fetched from the address.
        function verifyLiteral(root, shown) {
            const t = textItem(root, shown)
            verify(t, "nothing shows " + shown)
            compare(t.textFormat, Text.PlainText)
            literal.font = t.font
            literal.text = shown
            verify(t.contentWidth >= literal.advanceWidth * 0.9, t.contentWidth + " < " + literal.advanceWidth)
        }

        // Names that come from the network are plain text wherever they
        // are shown: the plain row's conversation, a snack bar.
        function test_networkNamesArePlainText_data() {
            return [
                { tag: "bold markup", name: "#<b>x</b>" },
                { tag: "picture markup", name: "#<img src=\"https://ejemplo.es/a.png\">" },
                { tag: "entity", name: "#a&amp;b" },
            ]
        }
        function test_networkNamesArePlainText(data) {
            rows([{ record: record(false, false), rowKind: "message",
                    tile: { kind: "plain", header: true, time: "10:04", nick: "ana", conversation: data.name, times: {} },
                    content: [text("hola")] }])
            verify(findChild(row(0), "plainRow"), "not a plain row")
            verifyLiteral(row(0), data.name)
            snackContent.text = "Te han expulsado de " + data.name
            verifyLiteral(snackContent, snackContent.text)
            snackContent.text = ""
        }

        function test_actionAndSystemLines() {
            rows([
                { record: record(false, false), rowKind: "action", header: header("12:00", "beto"),
                  action: { icon: "✨", styled: "<b>beto</b> baila", color: "#FF8F00" } },
                { record: record(false, false), rowKind: "system", systemText: "carla ya no está conectado" },
            ])
            const action = item("actionText", row(0))
            compare(action.styled, "<b>beto</b> baila")
            verify(Qt.colorEqual(action.color, "#FF8F00"))
            verify(action.italic)
            compare(item("systemText", row(1)).styled, "carla ya no está conectado")
            verify(!item("messageHeader", row(1)).visible)
        }

        function test_highlights_data() {
            return [
                { tag: "mention", highlight: "mention", alpha: 0.1, bar: true },
                { tag: "deep link", highlight: "deepLink", alpha: 0.18, bar: false },
                { tag: "none", highlight: "", alpha: 0, bar: false },
            ]
        }
        function test_highlights(data) {
            rows([{ record: record(false, false), rowKind: "message", header: header("12:00", "beto"),
                    highlight: data.highlight, content: [text("ana, mira")] }])
            const bg = item("rowBackground", row(0))
            fuzzyCompare(bg.color.a, data.alpha, 0.01)
            if (data.highlight === "deepLink") {
                fuzzyCompare(bg.color.r, 1, 0.01)
                fuzzyCompare(bg.color.g, 0xC1 / 255, 0.01)
                verify(row(0).jumpedTo)
            }
            compare(item("mentionBar", row(0)).visible, data.bar)
        }

        function test_conferenceBlock() {
            const url = "https://meet.ejemplo.es/sala-uno"
            rows([{ record: record(false, false), rowKind: "message", header: header("13:00", "beto"),
                    content: [text("vamos"), { kind: "spacer", spacing: 8 },
                              { kind: "conferenceButton", label: "Abrir Videoconferencia", address: url },
                              { kind: "spacer", spacing: 8 },
                              { kind: "conferenceLink", address: url, linkColor: "#2196F3" }] }])
            const button = item("conferenceButton", row(0))
            mouseClick(button)
            compare(stage.conference, url)
            const link = item("conferenceLinkText", row(0))
            compare(link.text, url)
            verify(link.font.underline)
            mouseClick(item("conferenceLinkCopy", row(0)))
            compare(harness.clipboardText(), url)
            compare(stage.opened, "")
        }

        function test_dataImage_data() {
            return [
                // Cover fit into 300 × 300: decoded at 600 × 300, not 1200 × 600.
                { tag: "picture", address: harness.pngAddress(1200, 600, "green"), broken: false, w: 300, h: 300,
                  decoded: Qt.size(600, 300) },
                { tag: "small picture", address: harness.pngAddress(40, 30, "green"), broken: false, w: 40, h: 30,
                  decoded: Qt.size(40, 30) },
                { tag: "not base64", address: "data:image/png;base64,@@@@", broken: true },
                { tag: "huge declared size", address: harness.hugeDeclaredAddress(), broken: true },
            ]
        }
        function test_dataImage(data) {
            rows([{ record: record(false, false), rowKind: "message", header: header("14:00", "beto"),
                    content: [{ kind: "dataImage", address: data.address, maxWidth: 300, maxHeight: 300,
                                broken: false, borderColor: "#4D9E9E9E" }] }])
            const picture = item("dataImagePicture", row(0))
            tryVerify(() => picture.status === Image.Ready || picture.status === Image.Error, 5000)
            const icon = item("brokenImageIcon", row(0))
            tryCompare(icon, "visible", data.broken)
            if (!data.broken) {
                const box = item("dataImageBox", row(0))
                // Decoded at the size shown (cover fit), never the full size.
                compare(picture.implicitWidth, data.decoded.width)
                compare(picture.implicitHeight, data.decoded.height)
                compare(box.width, data.w)
                compare(box.height, data.h)
            } else {
                compare(icon.size, 48)
            }
        }

        // A GIF data address plays in a 300 × 300 box; one that is not
        // Base64 shows the broken picture instead.
        function test_dataGif_data() {
            return [
                { tag: "GIF", address: harness.gifAddress(), broken: false },
                { tag: "not base64", address: "data:image/gif;base64,@@@@", broken: true },
            ]
        }
        function test_dataGif(data) {
            rows([{ record: record(false, false), rowKind: "message", header: header("14:00", "beto"),
                    content: [{ kind: "dataImage", address: data.address, isGif: true, maxWidth: 300, maxHeight: 300,
                                broken: false, borderColor: "#4D9E9E9E" }] }])
            const gif = item("dataImageGif", row(0))
            const box = item("dataImageBox", row(0))
            if (data.broken) {
                tryVerify(() => gif.failed, 5000)
                const icon = item("brokenGifIcon", row(0))
                verify(icon.visible)
                compare(icon.size, 48)
                compare(box.width, 72)
            } else {
                const frames = item("animatedGifFrames", row(0))
                tryVerify(() => frames.hasFrame, 5000)
                verify(!gif.failed)
                compare(box.width, 300)
                compare(box.height, 300)
            }
        }

        function test_videoBox() {
            const url = "https://media.ejemplo.es/video/abc.mp4"
            rows([{ record: record(false, false), rowKind: "message", header: header("15:00", "beto"),
                    content: [{ kind: "videoBox", address: url, label: "🎥 Video - Toca para reproducir",
                                maxWidth: 400, maxHeight: 300, borderColor: "#4D9E9E9E" }] }])
            const box = item("videoBox", row(0))
            verify(box.width <= 400 && box.height <= 300)
            compare(item("videoBoxLabel", box).text, "🎥 Video - Toca para reproducir")
            mouseClick(box, box.width / 2, 100)
            compare(stage.opened, url)
        }

        // A press held on a text makes it selectable; "Copiar" copies the
        // selection, or the whole text without its markup.
        function test_selectionAndCopy() {
            rows([{ record: record(false, false), rowKind: "message", header: header("16:00", "beto"),
                    content: [text('hola <font color="#ff0000">mundo</font> &lt;b&gt;')] }])
            const piece = item("messageTextPiece", row(0))
            verify(!findChild(piece, "messageTextEditor"))
            const t = item("messageText", row(0))
            mousePress(t, 5, t.height / 2)
            wait(Qt.styleHints.mousePressAndHoldInterval + 300)
            mouseRelease(t, 5, t.height / 2)
            const editor = findChild(piece, "messageTextEditor")
            verify(editor, "no editor after a press and hold")
            compare(editor.selectedText, "hola")

            mouseClick(editor, 5, editor.height / 2, Qt.RightButton)
            const menu = item("messageTextMenu", piece)
            tryVerify(() => menu.opened)
            mouseClick(item("messageTextCopy", menu.contentItem))
            compare(harness.clipboardText(), "hola")

            // Done with the menu, the text is plain again; "Copiar" with
            // nothing selected copies the whole piece as read.
            tryVerify(() => !findChild(piece, "messageTextEditor"))
            compare(JSON.stringify(piece.copiedText()), JSON.stringify("hola mundo <b>"))
        }
    }
}
