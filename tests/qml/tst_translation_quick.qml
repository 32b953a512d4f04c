import QtQuick
import QtQuick.Controls
import QtTest
import Wyrmlight.Chat

Item {
    id: top
    width: 700
    height: 480

    MessageArea {
        id: messageArea
        anchors.fill: parent
        area: harness ? harness.area : null
    }

    TranslateMessageDialog {
        id: translateDialog
        dialogState: harness ? harness.dialog : null
    }

    TestCase {
        name: "TranslationLines"
        when: windowShown

        function init() {
            verify(harness, "the harness did not start")
            waitForRendering(messageArea)
        }

        function item(name, root) {
            const found = findChild(root || messageArea, name)
            verify(found, "no item " + name)
            return found
        }

        function click(target) {
            wait(Qt.styleHints.mouseDoubleClickInterval + 50)
            mouseClick(target)
        }

        // The waiting dialog stays through a tap outside; the answer brings
        // the original over the Spanish text; "Cerrar" closes it.
        function test_dialogLikeAPerson() {
            const waiting = translateDialog.waitingDialog
            const result = translateDialog.resultDialog
            harness.translate("see you tomorrow", 800)
            tryCompare(waiting, "opened", true)
            compare(item("translateWaitingText", waiting.contentItem).text, "Traduciendo...")
            mouseClick(top, 10, 10)
            wait(50)
            verify(waiting.opened)
            tryCompare(result, "opened", true, 5000)
            verify(!waiting.visible)
            compare(item("translateTitle", result.header).text, "Traducción")
            compare(item("translateOriginal", result.contentItem).text, "see you tomorrow")
            compare(item("translateSpanish", result.contentItem).text, "es: see you tomorrow")
            const close = item("translateCloseButton", result.footer)
            compare(close.text, "Cerrar")
            click(close)
            tryCompare(result, "visible", false)
            compare(harness.dialog.phase, "")

            // A tap outside closes the result dialog too.
            harness.translate("see you tomorrow", 0)
            tryCompare(result, "opened", true)
            wait(Qt.styleHints.mouseDoubleClickInterval + 50)
            mouseClick(top, 10, 10)
            tryCompare(result, "visible", false)
            compare(harness.dialog.phase, "")
        }

        // Lines arrive one a frame, each row asking at the end of its frame;
        // rows pushed off the list drop what they asked while it waits.
        function test_floodAsksForTheRowsOnTheList() {
            const list = item("chatMessageList")
            const flood = 300
            const texts = []
            for (let i = 0; i < flood; ++i) {
                texts.push("flood line number " + i)
                harness.say(texts[i])
                wait(10)
                harness.endFrame()
            }
            tryCompare(list, "count", flood + 1)
            // The queue runs dry: one request a turn, dropped ones take none.
            for (let turn = 0; turn < flood && harness.inFlight(texts) > 0; ++turn) {
                harness.nextTurn()
                wait(20)
            }
            tryVerify(() => harness.inFlight(texts) === 0, 10000)
            const sent = harness.requestsSent()
            // The list holds a few dozen rows (the view and its cache
            // buffer); every other row seen dropped its request.
            verify(sent > 0)
            verify(sent < flood / 3, "requests sent: " + sent)
            // The newest row shows its translation.
            const newest = list.itemAtIndex(0)
            verify(newest)
            tryCompare(item("translationLine", newest), "text",
                       "[Traducido de beto]: es: flood line number " + (flood - 1))
        }
    }
}
