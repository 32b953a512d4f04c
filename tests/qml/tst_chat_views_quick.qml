import QtQuick
import QtQuick.Controls
import QtTest
import Wyrmlight.Chat
import Wyrmlight.Controls

Item {
    id: top
    width: 800
    height: 600

    // Stands for whatever lies under a toast.
    Button {
        id: underToast
        objectName: "underToast"
        x: (top.width - width) / 2
        y: 0
        width: 300
        height: 80
        text: "debajo"
    }

    ToastLayer {
        id: toasts
    }

    // An open dialog that covers the whole window, toasts' strip included.
    Popup {
        id: coveringDialog
        x: 0
        y: 0
        width: top.width
        height: top.height
        modal: true
        closePolicy: Popup.NoAutoClose
        background: Rectangle { color: "white" }
    }

    Component {
        id: loadingComponent
        ChannelLoadingScreen {
            width: top.width
            height: top.height
        }
    }
    Component {
        id: exitDialogComponent
        ChatExitDialog {}
    }
    Component {
        id: backDialogComponent
        BackExitDialog {}
    }
    Component {
        id: switchDialogComponent
        ServerSwitchDialog {}
    }
    Component {
        id: headerComponent
        ChatHeaderBar {
            width: top.width
        }
    }

    readonly property var offeredProfiles: [
        { id: "on-alder-6697", label: "Orbelnet · Alder (6697 SSL)", useTls: true },
        { id: "on-birch-6697", label: "Orbelnet · Birch (6697 SSL)", useTls: true },
        { id: "on-irc-6667", label: "Orbelnet · IRC (6667)", useTls: false },
    ]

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

        function openDialog(component) {
            const dialog = createTemporaryObject(component, top)
            verify(dialog)
            dialog.open()
            tryVerify(() => dialog.opened)
            return dialog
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

        // --- toasts -----------------------------------------------------------

        function toast(n) {
            return findChild(top.Overlay.overlay, "toast_" + n)
        }

        // A toast goes over a dialog open when it shows, and stays over one
        // that opens while it shows.
        function test_toastsOverAnOpenDialog() {
            const first = toasts.shownCount + 1
            const started = Date.now()
            toasts.show("El primero, con un texto bastante más largo", 700)
            coveringDialog.open()
            tryVerify(() => coveringDialog.opened)
            const sinceFirst = Date.now() - started
            wait(Math.max(0, 100 - sinceFirst))
            toasts.show("Segundo", 700)
            const older = toast(first)
            const newer = toast(first + 1)
            verify(older)
            verify(newer)

            // Both show at once, at the same place, the newer on top.
            tryCompare(newer, "opacity", 1)
            compare(older.opacity, 1)
            compare(older.y, 16)
            compare(newer.y, 16)
            const overlay = top.Overlay.overlay
            const newerBox = item(newer, "toastBox")
            const olderBox = item(older, "toastBox")
            verify(olderBox.width > newerBox.width + 20)
            const centre = newerBox.mapToItem(overlay, newerBox.width / 2, newerBox.height / 2)
            compare(overlay.childAt(centre.x, centre.y), newer)
            // What a person sees there, and beside it at the older one's end,
            // is each toast, not the white dialog.
            const edge = olderBox.mapToItem(overlay, olderBox.width - 10, olderBox.height / 2)
            const image = grabImage(overlay)
            for (const point of [centre, edge]) {
                const pixel = image.pixel(point.x, point.y)
                verify(pixel.r < 0.25 && pixel.g < 0.25 && pixel.b < 0.25, "pixel " + pixel + " at " + point.x)
            }

            // Each leaves on its own schedule: the older first, the newer
            // about 100 ms later, and neither before its fades and its wait.
            tryVerify(() => toast(first) === null, 3000)
            verify(Date.now() - started >= 700 + 2 * 180 - 50, "left after " + (Date.now() - started) + " ms")
            verify(toast(first + 1) !== null)
            tryVerify(() => toast(first + 1) === null, 3000)
            verify(coveringDialog.opened)
            coveringDialog.close()
            tryVerify(() => !coveringDialog.visible)
        }

        function test_toastLetsPointerEventsThrough() {
            const first = toasts.shownCount + 1
            toasts.show("Hola", 1500)
            tryCompare(toast(first), "opacity", 1)
            const box = item(toast(first), "toastBox")
            const centre = box.mapToItem(top, box.width / 2, box.height / 2)
            verify(underToast.contains(underToast.mapFromItem(top, centre.x, centre.y)))
            const clicked = createTemporaryObject(signalSpyComponent, top, { target: underToast, signalName: "clicked" })
            mouseClick(top, centre.x, centre.y)
            compare(clicked.count, 1)
        }

        function test_toastLongTextWraps() {
            const first = toasts.shownCount + 1
            toasts.show("Una línea muy larga ".repeat(12), 300)
            const shown = toast(first)
            const box = item(shown, "toastBox")
            compare(box.width, 480)
            verify(box.height > 40)
            tryVerify(() => toast(first) === null, 3000)
        }

        // --- dialogs ----------------------------------------------------------

        function test_exitDialog_data() {
            return [
                { tag: "Salir", button: "exitDialogConfirm", confirmed: 1 },
                { tag: "Cancelar", button: "exitDialogCancel", confirmed: 0 },
            ]
        }

        function test_exitDialog(data) {
            const dialog = openDialog(exitDialogComponent)
            compare(dialog.title, "¿Salir de la aplicación?")
            compare(item(dialog, "exitDialogText").text, "¿Estás seguro de que deseas cerrar la aplicación?")
            compare(item(dialog, "exitDialogCancel").text, "Cancelar")
            compare(item(dialog, "exitDialogConfirm").text, "Salir")
            const confirmed = createTemporaryObject(signalSpyComponent, top, { target: dialog, signalName: "exitConfirmed" })
            click(item(dialog, data.button))
            tryVerify(() => !dialog.visible)
            compare(confirmed.count, data.confirmed)
        }

        function test_backExitDialog_data() {
            return [
                { tag: "Salir", close: "backExitDialogConfirm", leave: true },
                { tag: "Cancelar", close: "backExitDialogCancel", leave: false },
                { tag: "tap outside", close: "", leave: false },
                { tag: "Escape", close: "escape", leave: false },
            ]
        }

        function test_backExitDialog(data) {
            const dialog = openDialog(backDialogComponent)
            compare(dialog.title, "Salir de la app")
            compare(item(dialog, "backExitDialogText").text, "¿Deseas salir de la aplicación?")
            const closed = createTemporaryObject(signalSpyComponent, top, { target: dialog, signalName: "closedWith" })
            if (data.close === "")
                mouseClick(top, 5, top.height - 5)
            else if (data.close === "escape")
                keyClick(Qt.Key_Escape)
            else
                click(item(dialog, data.close))
            tryVerify(() => !dialog.visible)
            compare(closed.count, 1)
            compare(closed.signalArguments[0][0], data.leave)

            // Opened again, it answers afresh.
            dialog.open()
            tryVerify(() => dialog.opened)
            mouseClick(top, 5, 5)
            tryVerify(() => !dialog.visible)
            compare(closed.count, 2)
            compare(closed.signalArguments[1][0], false)
        }

        function test_serverSwitchDialog() {
            const dialog = createTemporaryObject(switchDialogComponent, top, { profiles: top.offeredProfiles, currentProfileId: "" })
            dialog.open()
            tryVerify(() => dialog.opened)
            compare(dialog.title, "Cambiar de servidor / red")
            const combo = item(dialog, "serverSwitchCombo")
            const confirm = item(dialog, "serverSwitchConfirm")
            const requested = createTemporaryObject(signalSpyComponent, top, { target: dialog, signalName: "switchRequested" })

            // No profile yet: the switch is off until one is chosen.
            compare(combo.currentIndex, -1)
            verify(!confirm.enabled)
            click(confirm)
            compare(requested.count, 0)
            verify(dialog.opened)

            click(combo)
            tryVerify(() => combo.popup.opened)
            // Every offered profile is listed.
            tryVerify(() => findChild(combo.popup.contentItem, "serverSwitchOption_on-irc-6667") !== null)
            const birch = item(combo.popup.contentItem, "serverSwitchOption_on-birch-6697")
            const plain = item(combo.popup.contentItem, "serverSwitchOption_on-irc-6667")
            compare(findChild(birch, "profileLock").name, "lock")
            compare(findChild(plain, "profileLock").name, "lock_open")
            click(birch)
            tryVerify(() => !combo.popup.visible)
            compare(combo.currentValue, "on-birch-6697")
            verify(dialog.opened)
            compare(requested.count, 0)
            verify(confirm.enabled)

            click(confirm)
            tryVerify(() => !dialog.visible)
            compare(requested.count, 1)
            compare(requested.signalArguments[0][0], "on-birch-6697")
        }

        function test_serverSwitchDialogOpensOnTheCurrentProfile_data() {
            return [
                { tag: "cancel", close: "serverSwitchCancel" },
                { tag: "tap outside", close: "" },
            ]
        }

        function test_serverSwitchDialogOpensOnTheCurrentProfile(data) {
            const dialog = createTemporaryObject(switchDialogComponent, top, { profiles: top.offeredProfiles, currentProfileId: "on-alder-6697" })
            const requested = createTemporaryObject(signalSpyComponent, top, { target: dialog, signalName: "switchRequested" })
            dialog.open()
            tryVerify(() => dialog.opened)
            compare(item(dialog, "serverSwitchCombo").currentValue, "on-alder-6697")
            verify(item(dialog, "serverSwitchConfirm").enabled)
            if (data.close === "")
                mouseClick(top, 5, 5)
            else
                click(item(dialog, data.close))
            tryVerify(() => !dialog.visible)
            compare(requested.count, 0)

            // The list and the selection are read again on every opening.
            dialog.currentProfileId = ""
            dialog.open()
            tryVerify(() => dialog.opened)
            compare(item(dialog, "serverSwitchCombo").currentIndex, -1)
            verify(!item(dialog, "serverSwitchConfirm").enabled)
            dialog.close()
            tryVerify(() => !dialog.visible)
        }

        // --- header bar ---------------------------------------------------------

        readonly property var menuRows: [
            { kind: "item", label: "Mi Perfil", subtitle: "", value: "profile", icon: "person", danger: false },
            { kind: "divider" },
            { kind: "item", label: "Servicios", subtitle: "Nick, canal, IP virtual", value: "services", icon: "tune", danger: false },
            { kind: "divider" },
            { kind: "item", label: "Salir", subtitle: "", value: "exit", icon: "exit_to_app", danger: true },
        ]

        function test_headerBar_data() {
            return [
                { tag: "channel", nick: "Nube", title: "#orbelnet", isPrivate: false, badge: "3" },
                { tag: "private", nick: "Nube", title: "bea", isPrivate: true, badge: "" },
                { tag: "no nick", nick: "", title: "Cliente IRC", isPrivate: false, badge: "99+" },
            ]
        }

        function test_headerBar(data) {
            const header = createTemporaryObject(headerComponent, top, {
                nick: data.nick, title: data.title, isPrivateConversation: data.isPrivate,
                unreadBadgeText: data.badge, lagText: "42ms", lagColor: "#4CAF50", appVersionLabel: "v1.2.3",
            })
            verify(header)
            compare(item(header, "chatHeaderTitle").text, data.title)
            compare(item(header, "chatHeaderNick").visible, data.nick !== "")
            compare(item(header, "chatHeaderAvatar").visible, data.nick !== "")
            compare(item(header, "chatUnreadBadge").visible, data.nick !== "" && data.badge !== "")
            compare(item(header, "chatClosePrivateButton").visible, data.isPrivate)
            compare(item(header, "chatLagText").text, "42ms")
            compare(item(header, "chatVersionText").text, "v1.2.3")

            const closes = createTemporaryObject(signalSpyComponent, top, { target: header, signalName: "closePrivateRequested" })
            if (data.isPrivate) {
                click(item(header, "chatClosePrivateButton"))
                compare(closes.count, 1)
            }
        }

        function test_headerMenu() {
            const header = createTemporaryObject(headerComponent, top, { nick: "Nube", title: "#orbelnet", menuItems: menuRows })
            const chosen = createTemporaryObject(signalSpyComponent, top, { target: header, signalName: "menuItemChosen" })
            const menu = item(header, "chatMainMenu")
            click(item(header, "chatMenuButton"))
            tryVerify(() => menu.opened)

            // Rows and dividers in the given order.
            compare(menu.count, 5)
            compare(menu.itemAt(0).objectName, "chatMenuItem_profile")
            verify(menu.itemAt(1) instanceof MenuSeparator)
            compare(menu.itemAt(2).objectName, "chatMenuItem_services")
            compare(menu.itemAt(4).objectName, "chatMenuItem_exit")
            compare(menu.itemAt(0).height, 40)
            compare(menu.itemAt(1).height, 4)

            click(item(header, "chatMenuItem_exit"))
            tryVerify(() => !menu.visible)
            compare(chosen.count, 1)
            compare(chosen.signalArguments[0][0], "exit")

            // New rows (the nick went): the menu follows them.
            header.menuItems = menuRows.slice(1)
            compare(menu.count, 4)
            tryVerify(() => findChild(header, "chatMenuItem_profile") === null)
            click(item(header, "chatMenuButton"))
            tryVerify(() => menu.opened)
            click(item(header, "chatMenuItem_services"))
            tryVerify(() => !menu.visible)
            compare(chosen.count, 2)
            compare(chosen.signalArguments[1][0], "services")
        }
    }

    Component {
        id: signalSpyComponent
        SignalSpy {}
    }
}
