import QtQuick
import QtQuick.Controls
import QtTest
import Wyrmlight

Item {
    id: top
    width: 700
    height: 480

    MessageArea {
        id: messageArea
        anchors.fill: parent
        area: harness ? harness.area : null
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
