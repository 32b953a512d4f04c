import QtQuick
import QtQuick.Controls
import QtTest

Item {
    id: top
    width: 900
    height: 700

    StackView {
        id: stack
        anchors.fill: parent
        focus: true
        initialItem: Item {}
    }

    TestCase {
        name: "SettingsKeyboard"
        when: windowShown

        // The menu's cards in their order, and what each one opens.
        readonly property var cards: [
            { key: "format", page: "formatSectionPage", title: "Formato de Mensajes" },
            { key: "avatars", page: "avatarsSectionPage", title: "Avatares y Estado" },
            { key: "sounds", page: "soundsSectionPage", title: "Sonidos y Notificaciones" },
            { key: "accessibility", page: "accessibilitySectionPage", title: "Accesibilidad" },
            { key: "simpleMode", page: "", title: "" },
            { key: "quickReplies", page: "quickRepliesSectionPage", title: "Respuestas rápidas" },
            { key: "backgrounds", page: "backgroundsSectionPage", title: "Imágenes de Fondo por Canal" },
            { key: "history", page: "historySectionPage", title: "Historial de Mensajes" },
            { key: "privacy", page: "privacySettingsScreen", title: "Privacidad" },
            { key: "robots", page: "robotsSettingsScreen", title: "Gestión de Robots" },
            { key: "backup", page: "backupSectionPage", title: "Backup y Restauración" },
            { key: "cache", page: "cacheSectionPage", title: "Cache" },
            { key: "share", page: "", title: "" }
        ]

        property Item screen: null

        function init() {
            stack.clear(StackView.Immediate)
            screen = stack.push("qrc:/qt/qml/Wyrmlight/Settings/SettingsScreen.qml", {}, StackView.Immediate)
            verify(screen)
            tryVerify(() => screen.activeFocus)
        }

        function focusedName() {
            const item = top.Window.activeFocusItem
            return item ? item.objectName : ""
        }

        function test_tabOrder() {
            const expected = []
            for (const card of cards) {
                expected.push("settingsCard_" + card.key)
                if (card.key === "simpleMode")
                    expected.push("simpleModeSwitch")
            }
            const seen = []
            for (let i = 0; i < expected.length; ++i) {
                keyClick(Qt.Key_Tab)
                seen.push(focusedName())
            }
            compare(seen, expected)
        }

        function test_openEveryCard_data() {
            const rows = []
            for (const card of cards) {
                rows.push({ tag: card.key + " (Space)", card: card, key: Qt.Key_Space })
                rows.push({ tag: card.key + " (Enter)", card: card, key: Qt.Key_Return })
            }
            return rows
        }
        function test_openEveryCard(data) {
            const cardItem = findChild(screen, "settingsCard_" + data.card.key)
            verify(cardItem, data.card.key)
            cardItem.forceActiveFocus(Qt.TabFocusReason)
            const simpleBefore = screen.controller.simpleMode
            keyClick(data.key)
            if (data.card.page === "") {
                // The simple-mode card and the share card push no page; the
                // card does not flip the mode (only its switch does).
                compare(stack.depth, 1)
                compare(screen.controller.simpleMode, simpleBefore)
                return
            }
            tryCompare(stack, "depth", 2)
            const page = stack.currentItem
            compare(page.objectName, data.card.page)
            compare(page.title, data.card.title)
            tryVerify(() => page.activeFocus || page.contentItem.activeFocus || stack.activeFocus)
            page.forceActiveFocus()
            keyClick(Qt.Key_Escape)
            tryCompare(stack, "depth", 1)
            compare(stack.currentItem, screen)
        }

        // The switch, reached by keyboard, flips the stored mode.
        function test_simpleModeSwitchByKeyboard() {
            const toggle = findChild(screen, "simpleModeSwitch")
            verify(toggle)
            toggle.forceActiveFocus(Qt.TabFocusReason)
            compare(focusedName(), "simpleModeSwitch")
            const before = screen.controller.simpleMode
            keyClick(Qt.Key_Space)
            tryCompare(screen.controller, "simpleMode", !before)
            keyClick(Qt.Key_Space)
            tryCompare(screen.controller, "simpleMode", before)
        }
    }
}
