import QtQuick
import QtQuick.Controls
import QtTest
import Wyrmlight
import Wyrmlight.Login

Item {
    id: top
    width: 1000
    height: 760

    StackView {
        id: stack
        anchors.fill: parent
    }

    Component {
        id: loginComponent
        LoginScreen {}
    }

    Component {
        id: selectorComponent
        ChannelSelector {
            x: 20
            y: 20
            width: 400
        }
    }

    TestCase {
        name: "LoginScreen"
        when: windowShown

        property var screen: null

        function init() {
            stack.clear()
            screen = stack.push(loginComponent, StackView.Immediate)
            verify(screen)
            waitForRendering(screen)
        }

        function cleanup() {
            for (const name of ["confirmDialog", "registrationDialog", "creditsDialog"]) {
                const dialog = findChild(screen, name)
                if (dialog && dialog.visible)
                    dialog.close()
            }
            stack.clear(StackView.Immediate)
            screen = null
            testScope.forgetPreferences()
        }

        // Like a person: two clicks on different controls are never one
        // double click (the window would take the second press as one).
        function click(target) {
            wait(Qt.styleHints.mouseDoubleClickInterval + 50)
            mouseClick(target)
        }

        function item(name) {
            const found = findChild(screen, name)
            verify(found, "no item " + name)
            return found
        }

        // Nothing the first frame does not show is built with it.
        function test_dialogsMadeWhenTheyOpen() {
            for (const name of ["confirmDialog", "zncDialog", "registrationDialog", "creditsDialog", "themeSelectorDialog", "channelDialog"])
                compare(findChild(screen, name), null, name)
            click(item("loginThemesLink"))
            tryVerify(() => item("themeSelectorDialog").opened)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !item("themeSelectorDialog").visible)
        }

        function test_tabsAndPassword() {
            const login = screen.controller
            const password = item("loginPasswordField")
            compare(login.selectedTab, 0)
            verify(!password.visible)

            click(item("loginTabRegistered"))
            compare(login.selectedTab, 1)
            tryVerify(() => password.visible)
            compare(item("loginEnterButton").text, "Conectar")

            // The password is hidden until the eye shows it, and back.
            click(password)
            keyClick(Qt.Key_S)
            keyClick(Qt.Key_E)
            compare(login.password, "se")
            compare(password.echoMode, TextInput.Password)
            const eye = item("loginPasswordEye")
            compare(eye.Accessible.name, "Mostrar contraseña")
            click(eye)
            compare(password.echoMode, TextInput.Normal)
            compare(eye.Accessible.name, "Ocultar contraseña")
            click(eye)
            compare(password.echoMode, TextInput.Password)

            // "Registrarse" opens its dialog and leaves the tab as it is.
            click(item("loginTabRegister"))
            compare(login.selectedTab, 1)
            const registration = item("registrationDialog")
            tryVerify(() => registration.opened)
            click(item("registrationCancelButton"))
            tryVerify(() => !registration.visible)
            verify(!login.registrationOpen)

            // Back to guest: the password is gone with its field.
            click(item("loginTabGuest"))
            compare(login.selectedTab, 0)
            compare(login.password, "")
            tryVerify(() => !password.visible)
            compare(item("loginEnterButton").text, "Entrar")
            click(item("loginTabRegistered"))
            tryVerify(() => password.visible)
            compare(password.text, "")
        }

        function test_randomNickAndFields() {
            const login = screen.controller
            const nick = item("loginNickField")
            const before = login.nick
            click(item("loginRandomNickButton"))
            verify(/^Orbelnet-\d{5}$/.test(login.nick))
            compare(nick.text, login.nick)
            compare(item("loginRandomNickButton").Accessible.name, "Apodo aleatorio")

            // Typing goes to the state; host and port wait in "Más opciones".
            nick.text = ""
            click(nick)
            keyClick(Qt.Key_A)
            compare(login.nick, "a")
            const host = item("loginHostField")
            verify(!host.visible)
            click(item("loginMoreOptions"))
            tryVerify(() => host.visible)
            compare(host.text, login.host)
            compare(item("loginPortField").text, login.port)
        }

        function test_registrationDialog() {
            const login = screen.controller
            click(item("loginTabRegister"))
            const dialog = item("registrationDialog")
            tryVerify(() => dialog.opened)
            compare(dialog.title, "Registrar Nick")
            const nick = item("registrationNickField")
            const password = item("registrationPasswordField")
            compare(nick.placeholderText, "Nickname *")
            compare(password.placeholderText, "Contraseña *")
            compare(item("registrationEmailField").placeholderText, "Email (opcional)")
            const message = item("registrationMessage")
            verify(!message.parent.visible)

            // A check that fails shows its text; the password hides until the eye.
            compare(password.echoMode, TextInput.Password)
            click(item("registrationPasswordEye"))
            compare(password.echoMode, TextInput.Normal)
            click(nick)
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_B)
            click(item("registrationSubmitButton"))
            tryVerify(() => message.parent.visible)
            compare(message.text, "Completa nickname y contraseña.")
            compare(item("registrationSubmitButton").text, "Registrar")

            // Escape closes it; a new opening starts empty.
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
            verify(!login.registrationOpen)
            click(item("loginTabRegister"))
            tryVerify(() => dialog.opened)
            compare(nick.text, "")
            compare(password.echoMode, TextInput.Password)
            verify(!message.parent.visible)
        }

        function test_creditsLink() {
            click(item("loginCreditsLink"))
            const dialog = item("creditsDialog")
            tryVerify(() => dialog.opened)
            verify(dialog.width <= 500)
            click(item("creditsCloseButton"))
            tryVerify(() => !dialog.visible)
        }

        function test_quickConnectWhileConnectingDoesNothing() {
            const login = screen.controller
            login.nick = "Ana"
            login.channel = "#sala"
            click(item("loginEnterButton"))
            const confirm = item("confirmDialog")
            tryVerify(() => confirm.opened)
            click(item("confirmAgeCheck"))
            click(item("confirmRulesCheck"))
            click(item("confirmAcceptButton"))
            // Nothing answers on the test's hosts and the pause between
            // servers waits on the test's clock: the connect stays running.
            tryVerify(() => login.isConnecting)
            login.nick = ""
            login.channel = ""
            click(item("loginQuickConnectLink"))
            verify(login.isConnecting)
            compare(login.nick, "")
            compare(login.channel, "")
            verify(!login.confirmDialogOpen)
            verify(!confirm.visible)
        }

        function test_confirmNeedsBothBoxes() {
            const login = screen.controller
            click(item("loginEnterButton"))
            const dialog = item("confirmDialog")
            tryVerify(() => dialog.opened)
            compare(dialog.title, "Antes de entrar")
            const accept = item("confirmAcceptButton")
            const age = item("confirmAgeCheck")
            const rules = item("confirmRulesCheck")
            verify(!accept.enabled)
            click(age)
            verify(age.checked)
            verify(!accept.enabled)
            click(rules)
            verify(rules.checked)
            verify(accept.enabled)
            click(age)
            verify(!accept.enabled)

            // "Cancelar" closes it and confirms nothing.
            click(item("confirmCancelButton"))
            tryVerify(() => !dialog.visible)
            verify(!login.confirmDialogOpen)
            verify(!login.ageConfirmed)
            verify(!login.rulesAccepted)
        }

        function test_rulesLinkAndBack() {
            click(item("loginEnterButton"))
            const dialog = item("confirmDialog")
            tryVerify(() => dialog.opened)
            click(item("confirmAgeCheck"))

            click(item("confirmRulesLink"))
            tryCompare(stack, "depth", 2)
            tryVerify(() => !stack.busy)
            compare(stack.currentItem.objectName, "rulesScreen")
            tryVerify(() => !dialog.visible)
            compare(stack.currentItem.title, "Reglas de Orbelnet")

            click(findChild(stack.currentItem, "rulesBackButton"))
            tryCompare(stack, "depth", 1)
            tryVerify(() => !stack.busy)
            // The dialog is back as it was left.
            tryVerify(() => dialog.opened)
            verify(item("confirmAgeCheck").checked)
            verify(!item("confirmRulesCheck").checked)
            verify(screen.controller.confirmDialogOpen)
        }
    
        function swatch(name) {
            return item("themeSwatch_" + name)
        }

        function test_themePaletteAndSelector() {
            const start = Theme.name
            const startBackground = String(Theme.background)
            verify(item("loginThemePalette").visible)
            // Exactly the current theme is marked.
            verify(swatch(start).isCurrent)
            compare(swatch("Verde").isCurrent, false)
            compare(findChild(screen, "themeSwatch_Kestrel"), null)

            click(swatch("Verde"))
            compare(Theme.name, "Verde")
            verify(String(Theme.background) !== startBackground)
            verify(swatch("Verde").isCurrent)
            verify(!swatch(start).isCurrent)

            // "Ver todos los temas" asks the state for the selector.
            screen.controller.showThemeSelector()
            const dialog = item("themeSelectorDialog")
            tryVerify(() => dialog.opened)
            compare(dialog.title, "Seleccionar Tema")
            const verde = findChild(dialog.contentItem, "themeRow_Verde")
            verify(verde)
            verify(verde.isCurrent)
            verify(findChild(verde, "themeRowCheck").visible)
            const claro = findChild(dialog.contentItem, "themeRow_Claro")
            verify(claro && !claro.isCurrent)
            verify(!findChild(claro, "themeRowCheck").visible)

            const verdeBackground = String(Theme.background)
            click(claro)
            tryVerify(() => !dialog.visible)
            compare(Theme.name, "Claro")
            verify(String(Theme.background) !== verdeBackground)
            verify(swatch("Claro").isCurrent)

            // Back to where the other tests expect it.
            click(swatch(start))
            compare(Theme.name, start)
        }

        function test_channelSelectorInTheForm() {
            const selector = item("loginChannelSelector")
            const field = item("loginChannelField")
            verify(findChild(selector, "loginChannelField") === field)
            compare(field.placeholderText, "Escribe o selecciona un canal")
            // The built-in list is there at once: the arrow shows.
            tryVerify(() => screen.controller.channels.count > 0)
            verify(item("loginChannelArrow").visible)
            click(item("loginChannelArrow"))
            const dialog = item("channelDialog")
            tryVerify(() => dialog.opened)
            const list = item("channelDialogList")
            tryVerify(() => list.count === screen.controller.channels.count)
            waitForRendering(list)
            click(list.itemAtIndex(1))
            tryVerify(() => !dialog.visible)
            compare(screen.controller.channel, list.model.data(list.model.index(1, 0), 257))
        }
    }
    TestCase {
        name: "ChannelSelector"
        when: windowShown

        property var selector: null
        property var directory: null

        SignalSpy { id: refreshSpy; signalName: "refreshRequested" }
        SignalSpy { id: editedSpy; signalName: "textEdited" }

        function init() {
            directory = directories.create()
            selector = createTemporaryObject(selectorComponent, top, { channels: directory })
            verify(selector)
            refreshSpy.target = selector
            refreshSpy.clear()
            editedSpy.target = selector
            editedSpy.clear()
            waitForRendering(selector)
        }

        function click(target) {
            wait(Qt.styleHints.mouseDoubleClickInterval + 50)
            mouseClick(target)
        }

        function part(name) {
            const found = findChild(selector.dialog.contentItem, name) || findChild(selector.dialog, name)
            verify(found, "no item " + name)
            return found
        }

        function fill(rows) {
            directories.setChannels(directory, rows)
        }

        function test_emptyDirectoryAndRetry() {
            compare(findChild(selector, "loginChannelArrow").visible, false)
            compare(selector.dialog, null)

            // A tap on the field puts the caret in it, to type on: no dialog.
            click(selector.field)
            tryVerify(() => selector.field.activeFocus)
            keyClick(Qt.Key_A)
            compare(selector.text, "a")
            compare(selector.dialog, null)
            compare(refreshSpy.count, 0)

            // Opened without a directory, it asks for one first.
            selector.openDialog()
            tryVerify(() => selector.dialog && selector.dialog.opened)
            const dialog = selector.dialog
            compare(refreshSpy.count, 1)
            compare(dialog.width, Math.min(top.width - 48, 480))
            compare(dialog.height, Math.min(top.height * 0.6, 420))
            tryVerify(() => part("channelDialogSearch").activeFocus)
            verify(part("channelDialogEmpty").visible)
            verify(!part("channelDialogList").visible)
            verify(!part("channelDialogNoMatch").visible)

            // "Reintentar" closes the dialog before the reload starts.
            let openedAtReload = null
            const seen = () => { openedAtReload = dialog.opened }
            selector.refreshRequested.connect(seen)
            click(part("channelDialogRetry"))
            selector.refreshRequested.disconnect(seen)
            compare(refreshSpy.count, 2)
            compare(openedAtReload, false)
            tryVerify(() => !dialog.visible)
        }

        function test_listSearchAndChoose() {
            const longTopic = "x".repeat(61)
            fill([
                { name: "#orbelnet", users: 40, topic: "Canal principal" },
                { name: "#ayuda", users: 5, topic: "" },
                { name: "#musica", users: 12, topic: "Rock y pop" },
                { name: "#largo", users: 1, topic: longTopic },
            ])
            const arrow = findChild(selector, "loginChannelArrow")
            verify(arrow.visible)
            selector.text = "#viejo"

            click(arrow)
            tryVerify(() => selector.dialog && selector.dialog.opened)
            const dialog = selector.dialog
            compare(refreshSpy.count, 0)
            const search = part("channelDialogSearch")
            tryVerify(() => search.activeFocus)
            compare(search.placeholderText, "Buscar canal...")
            const list = part("channelDialogList")
            compare(list.count, 4)
            compare(part("channelDialogCount").value, 4)
            compare(list.model.data(list.model.index(3, 0), 260), "x".repeat(60) + "...")

            // Topic-only match, then nothing, then all again.
            keyClick(Qt.Key_R)
            keyClick(Qt.Key_O)
            keyClick(Qt.Key_C)
            compare(list.count, 1)
            compare(part("channelDialogCount").value, 1)
            keyClick(Qt.Key_Z)
            compare(list.count, 0)
            verify(part("channelDialogNoMatch").visible)
            verify(!part("channelDialogEmpty").visible)
            search.text = "   "
            compare(list.count, 4)

            // Choosing replaces the text, caret at the end, field unfocused.
            waitForRendering(list)
            click(list.itemAtIndex(2))
            tryVerify(() => !dialog.visible)
            compare(selector.text, "#musica")
            compare(selector.field.cursorPosition, 7)
            compare(selector.field.selectedText, "")
            verify(!selector.field.activeFocus)
            compare(editedSpy.count, 1)
            compare(editedSpy.signalArguments[0][0], "#musica")

            // A new opening starts with an empty search; Escape closes it
            // and gives the field the focus back, to type on.
            click(arrow)
            tryVerify(() => dialog.opened)
            compare(search.text, "")
            compare(list.count, 4)
            keyClick(Qt.Key_Escape)
            tryVerify(() => !dialog.visible)
            tryVerify(() => selector.field.activeFocus)
            keyClick(Qt.Key_X)
            compare(selector.text, "#musicax")
        }

        // Enter in the search takes the channel typed: the listed one of
        // that name, or one the directory does not list; a name no channel
        // can have keeps the dialog open.
        function test_enterTakesWhatIsTyped_data() {
            return [
                { tag: "unlisted", typed: "nuevo", chosen: "#nuevo" },
                { tag: "unlisted, with its #", typed: "#Nuevo", chosen: "#Nuevo" },
                { tag: "listed, in other letters", typed: "MUSICA", chosen: "#musica" },
                { tag: "a blank inside", typed: "mi canal", chosen: "" },
                { tag: "nothing", typed: "", chosen: "" },
            ]
        }
        function test_enterTakesWhatIsTyped(data) {
            fill([
                { name: "#orbelnet", users: 40, topic: "Canal principal" },
                { name: "#musica", users: 12, topic: "Rock y pop" },
            ])
            click(findChild(selector, "loginChannelArrow"))
            tryVerify(() => selector.dialog && selector.dialog.opened)
            const search = part("channelDialogSearch")
            tryVerify(() => search.activeFocus)
            search.text = data.typed
            keyClick(Qt.Key_Return)
            if (data.chosen === "") {
                verify(selector.dialog.opened)
                compare(editedSpy.count, 0)
                keyClick(Qt.Key_Escape)
                tryVerify(() => !selector.dialog.visible)
                return
            }
            tryVerify(() => !selector.dialog.visible)
            compare(selector.text, data.chosen)
            compare(editedSpy.count, 1)
            verify(!selector.field.activeFocus)
        }
    }
}
