import QtQuick
import QtQuick.Controls
import QtTest
import Wyrmlight

Item {
    id: top
    width: 800
    height: 600

    Component {
        id: loadingComponent
        ChannelLoadingScreen {
            width: top.width
            height: top.height
        }
    }
    TestCase {
        name: "ChatViews"
        when: windowShown

        // Like a person: two clicks on different controls are never one
        // double click.
        function click(target) {
            wait(Qt.styleHints.mouseDoubleClickInterval + 50)
            mouseClick(target)
        }

        function item(parent, name) {
            const found = findChild(parent, name)
            verify(found, "no item " + name)
            return found
        }

        // --- loading screen ---------------------------------------------------

        function test_loadingScreen_data() {
            return [
                { tag: "channel", name: "#a", title: "Conectando a #a..." },
                { tag: "before the first join", name: "Conectando...", title: "Conectando a Conectando......" },
            ]
        }

        function test_loadingScreen(data) {
            const screen = createTemporaryObject(loadingComponent, top, { channelName: data.name, takingLongDelayMs: 400 })
            verify(screen)
            const retry = item(screen, "loadingRetryButton")
            const disconnect = item(screen, "loadingDisconnectButton")
            compare(item(screen, "loadingTitle").text, data.title)
            compare(item(screen, "loadingLine").text, "Cargando canal")
            verify(!retry.visible)
            verify(!disconnect.visible)

            // Before the delay, nothing more.
            wait(150)
            compare(item(screen, "loadingLine").text, "Cargando canal")
            verify(!retry.visible)

            tryCompare(item(screen, "loadingLine"), "text", "Tarda más de lo habitual")
            verify(retry.visible)
            verify(disconnect.visible)
            compare(item(screen, "loadingTitle").text, data.title)

            // "Reintentar" any number of times; "Desconectar" once.
            const retried = createTemporaryObject(signalSpyComponent, top, { target: screen, signalName: "retry" })
            const left = createTemporaryObject(signalSpyComponent, top, { target: screen, signalName: "disconnectRequested" })
            click(retry)
            click(retry)
            compare(retried.count, 2)
            compare(left.count, 0)
            click(disconnect)
            compare(left.count, 1)
            verify(retry.visible)
        }

        // The delay is counted once, from the screen's creation: a later
        // name (the conversation becoming known) does not restart it.
        function test_loadingScreenDelayCountedOnce() {
            const screen = createTemporaryObject(loadingComponent, top, { channelName: "Conectando...", takingLongDelayMs: 500 })
            wait(300)
            screen.channelName = "#a"
            compare(item(screen, "loadingTitle").text, "Conectando a #a...")
            tryVerify(() => screen.takingLong, 400)
        }

    }

    Component {
        id: signalSpyComponent
        SignalSpy {}
    }
}
