import QtQuick
import QtTest
import Wyrmlight.Gifts

Item {
    id: stage
    width: 800
    height: 600

    Component {
        id: popupComponent
        GiftPopup {
            property real completedAt: -1
            width: stage.width
            height: stage.height
            senderNick: "bea"
            emoji: "🌹"
            giftName: "Rosa"
            onComplete: completedAt = Date.now()
        }
    }

    TestCase {
        name: "GiftPopup"
        when: windowShown

        function popup(props) {
            const p = createTemporaryObject(popupComponent, stage, props || {})
            verify(p)
            return p
        }

        // Left alone: up after 1.5 s, held, backwards from 4 s, gone by 5.5 s.
        // A second card half a second later keeps its own schedule.
        function test_leftAloneAndStacked() {
            const start = Date.now()
            const first = popup()
            wait(500)
            const second = popup()
            const secondStart = Date.now()
            verify(first.progress > 0 && first.progress < 1, "still coming in: " + first.progress)
            tryVerify(() => first.progress === 1, 2000)
            verify(Date.now() - start >= 1400, "too soon: " + (Date.now() - start))
            compare(first.scaleValue, 1)
            compare(first.fadeValue, 1)
            wait(Math.max(0, 3700 - (Date.now() - start)))
            compare(first.progress, 1)
            verify(!first.dismissing)
            tryVerify(() => first.dismissing, 1000)
            tryVerify(() => first.completedAt > 0, 2500)
            const firstLife = first.completedAt - start
            verify(firstLife >= 5300 && firstLife <= 6300, "first card lived " + firstLife + " ms")
            // The second one is still there, on its own clock.
            compare(second.completedAt, -1)
            tryVerify(() => second.completedAt > 0, 1500)
            const secondLife = second.completedAt - secondStart
            verify(secondLife >= 5300 && secondLife <= 6300, "second card lived " + secondLife + " ms")
        }

        // A tap on the backdrop at 0.5 s plays back from there: about half
        // a second more.
        function test_tapReverses() {
            const p = popup()
            wait(500)
            const reached = p.progress
            verify(reached > 0.2 && reached < 0.6, "reached " + reached)
            const tapped = Date.now()
            mouseClick(findChild(p, "giftPopupBackdrop"), 10, 10)
            verify(p.dismissing)
            tryVerify(() => p.completedAt > 0, 1500)
            const back = p.completedAt - tapped
            verify(back >= 250 && back <= 1100, "went back in " + back + " ms")
            compare(p.progress, 0)
        }

        // The close button dismisses too, and a second dismissal during the
        // backward run completes only once.
        function test_closeButtonOnce() {
            const p = popup()
            tryVerify(() => p.progress === 1, 2500)
            let completions = 0
            p.complete.connect(() => ++completions)
            mouseClick(findChild(p, "giftPopupClose"))
            wait(300)
            p.dismiss()
            tryVerify(() => completions > 0, 2500)
            wait(200)
            compare(completions, 1)
        }

        // Without motion: fully there at once, unscaled, and gone at once.
        function test_withoutMotion() {
            const p = popup({ animated: false })
            compare(p.progress, 1)
            compare(p.scaleValue, 1)
            compare(p.fadeValue, 1)
            mouseClick(findChild(p, "giftPopupBackdrop"), 10, 10)
            verify(p.completedAt > 0)
        }

        // Remote texts are shown as they are, never as markup.
        function test_plainText() {
            const p = popup({ senderNick: "<img src='http://x.example/a.png'>", giftName: "<b>Rosa</b>" })
            compare(findChild(p, "giftPopupLine").textFormat, Text.PlainText)
            compare(findChild(p, "giftPopupName").textFormat, Text.PlainText)
            compare(findChild(p, "giftPopupLine").text, "<img src='http://x.example/a.png'> te ha enviado un regalo!")
        }

        // The line the layer gives (the own card's) is the one shown and read.
        function test_givenLine() {
            const p = popup({ senderNick: "ana", cardLine: "¡Has enviado un regalo a bea!" })
            compare(findChild(p, "giftPopupLine").text, "¡Has enviado un regalo a bea!")
            compare(p.Accessible.name, "¡Has enviado un regalo a bea!")
        }
    }
}
