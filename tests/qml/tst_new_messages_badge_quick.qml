import QtQuick
import QtTest
import Wyrmlight.Chat
import Wyrmlight.Timeline

Item {
    id: top
    width: 300
    height: 200

    Component {
        id: badgeComponent
        NewMessagesBadge {
            x: 100
            y: 80
            color: "#2196F3"
        }
    }

    TestCase {
        name: "NewMessagesBadge"
        when: windowShown

        function init() {
            harness.setReduceMotion(false)
            compare(harness.tickListeners, 0, "a badge of an earlier test still listens")
        }

        function makeBadge(count) {
            const badge = createTemporaryObject(badgeComponent, top, { unseenCount: count })
            verify(badge)
            waitForRendering(badge)
            return badge
        }

        function test_count_data() {
            return [
                { tag: "none", count: 0, pill: false, text: "" },
                { tag: "one", count: 1, pill: true, text: "1" },
                { tag: "ninety-nine", count: 99, pill: true, text: "99" },
                { tag: "a hundred", count: 100, pill: true, text: "99+" },
                { tag: "thousands", count: 4321, pill: true, text: "99+" },
            ]
        }

        function test_count(data) {
            const badge = makeBadge(data.count)
            const pill = findChild(badge, "newMessagesCount")
            compare(pill.visible, data.pill)
            compare(findChild(badge, "newMessagesCountText").text, data.text)
            if (data.pill) {
                // Beyond the ring's top right corner, six pixels out.
                const corner = pill.mapToItem(badge, pill.width, 0)
                compare(corner.x, badge.width + 6)
                compare(corner.y, -6)
                verify(pill.width >= 22)
            }
        }

        function test_pulseMovesOnTheTick() {
            const badge = makeBadge(3)
            const disc = findChild(badge, "newMessagesDisc")
            compare(harness.tickListeners, 1)
            verify(harness.tickRunning)
            compare(badge.pulse.discOpacity, 0.4)
            harness.tick(7)
            compare(badge.pulse.phaseMs, 462)
            verify(badge.pulse.discOpacity > 0.4)
            verify(badge.pulse.offset < -3)
            compare(disc.parent.opacity, badge.pulse.discOpacity)
            compare(badge.transform[0].y, badge.pulse.offset)
        }

        function test_stillWithReducedMotion() {
            harness.setReduceMotion(true)
            const badge = makeBadge(5)
            const disc = findChild(badge, "newMessagesDisc")
            compare(harness.tickListeners, 0)
            verify(!harness.tickRunning)
            harness.tick(10)
            compare(badge.pulse.phaseMs, 0)
            compare(disc.parent.opacity, 0.7)
            compare(badge.transform[0].y, 0)

            // Turned on while shown: the badge leaves the tick at once.
            harness.setReduceMotion(false)
            compare(harness.tickListeners, 1)
            harness.tick(3)
            compare(badge.pulse.phaseMs, 198)
            harness.setReduceMotion(true)
            compare(harness.tickListeners, 0)
            compare(disc.parent.opacity, 0.7)
        }

        function test_tickCallbackRemovedOnDestroy() {
            const first = makeBadge(1)
            const second = makeBadge(2)
            compare(harness.tickListeners, 2)
            first.destroy()
            tryCompare(harness, "tickListeners", 1)
            second.destroy()
            tryCompare(harness, "tickListeners", 0)
            verify(!harness.tickRunning)
        }

        function test_tapEmitsClicked() {
            const badge = makeBadge(4)
            const spy = createTemporaryObject(signalSpyComponent, top, { target: badge, signalName: "clicked" })
            mouseClick(badge)
            compare(spy.count, 1)
        }

        Component {
            id: signalSpyComponent
            SignalSpy { }
        }
    }
}
