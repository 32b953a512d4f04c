import QtQuick
import QtQuick.Controls
import QtTest
import Wyrmlight.Chat

Item {
    id: top
    width: 900
    height: 640

    MessageArea {
        id: messageArea
        anchors.fill: parent
        area: harness ? harness.area : null
        topicBar: harness ? harness.bar : null
        scrolledAway: harness ? harness.away : false
        unseenCount: harness ? harness.unseen : 0
    }

    TestCase {
        name: "MessageArea"
        when: windowShown

        function init() {
            verify(harness, "the harness did not start")
            waitForRendering(messageArea)
        }

        // Like a person: two clicks on different controls are never one
        // double click.
        function click(target) {
            wait(Qt.styleHints.mouseDoubleClickInterval + 50)
            mouseClick(target)
        }

        function item(name, root) {
            const found = findChild(root || messageArea, name)
            verify(found, "no item " + name)
            return found
        }

        // The row (newest is 0) whose own line says `text`.
        function rowShowing(list, text) {
            for (let i = 0; i < list.count; ++i) {
                const row = list.itemAtIndex(i)
                if (row && row.model.message === text)
                    return row
            }
            return null
        }

        function test_1_newMessagesBadge() {
            const list = item("chatMessageList")
            for (let i = 0; i < 60; ++i)
                harness.say("línea " + i)
            tryVerify(() => list.extent > 600)
            const badge = item("newMessagesBadge")
            verify(!badge.visible)

            // Away from the newest message: three lines later the badge counts them.
            list.contentY = list.newestY - 400
            tryVerify(() => harness.away)
            harness.say("uno")
            harness.say("dos")
            harness.say("tres")
            // Received lines reach the list a frame's budget at a time, so
            // the three may come in more than one frame.
            tryVerify(() => badge.visible)
            tryCompare(harness, "unseen", 3)
            tryCompare(item("newMessagesCountText", badge), "text", "3")

            click(badge)
            tryVerify(() => !badge.visible)
            compare(harness.unseen, 0)
            tryVerify(() => Math.abs(list.newestY - list.contentY) < 1)
        }

        function test_2_pinnedCardRemoved() {
            harness.pin("beto", "primero fijado", 1)
            harness.pin("carla", "segundo fijado", 2)
            const strip = item("pinnedStrip")
            tryVerify(() => strip.visible)
            const cards = item("pinnedCards")
            tryCompare(cards, "count", 2)
            click(item("unpinButton", cards.itemAtIndex(0)))
            tryCompare(cards, "count", 1)
            compare(harness.pinCount(), 1)
            click(item("unpinButton", cards.itemAtIndex(0)))
            tryVerify(() => !strip.visible)
        }

        function test_3_keyDialogCopy() {
            verify(item("topicFormA").visible)
            click(item("channelKeyButton"))
            const dialog = item("channelKeyDialog")
            tryVerify(() => dialog.opened)
            compare(dialog.title, "Clave de #sala")
            compare(item("channelKeyText", dialog.contentItem).text, "secreto")
            click(item("channelKeyCopyButton", dialog.footer))
            tryVerify(() => !dialog.visible)
            compare(harness.copied, "secreto")
        }

        function test_4_pendingButtons() {
            harness.say("antes")
            harness.addPending("primero", "a")
            harness.addPending("segundo", "b")
            const list = item("chatMessageList")
            // Both rows in place before a click, so neither is made again
            // under the pointer.
            tryVerify(() => rowShowing(list, "segundo") !== null && rowShowing(list, "primero") !== null)
            const second = rowShowing(list, "segundo")
            compare(item("pendingLabel", second).text, "Enviando en 30s...")

            click(item("pendingSendNow", second))
            tryVerify(() => harness.written().indexOf("PRIVMSG #sala :segundo") >= 0)
            verify(harness.written().indexOf("PRIVMSG #sala :primero") < 0)

            const first = rowShowing(list, "primero")
            click(item("pendingRemove", first))
            tryVerify(() => rowShowing(list, "primero") === null)
            const texts = harness.storeTexts()
            compare(texts.slice(-2), ["antes", "segundo*"])
        }

        function test_5_clearHistoryDialog() {
            verify(harness.storeTexts().length > 0)
            click(item("clearHistoryButton"))
            const dialog = item("clearChannelHistoryDialog")
            tryVerify(() => dialog.opened)
            compare(item("clearChannelHistoryText", dialog.contentItem).text,
                    "¿Estás seguro de que quieres eliminar todos los mensajes guardados del canal #sala? Esta acción no se puede deshacer.")
            click(item("clearChannelHistoryConfirm", dialog.footer))
            tryVerify(() => !dialog.visible)
            compare(harness.storeTexts(), [])
            tryCompare(item("chatMessageList"), "count", 0)
        }
    }
}
