import QtQuick
import QtQuick.Controls
import QtTest
import Wyrmlight.Chat

Item {
    id: top
    width: 900
    height: 500

    // Somewhere in the screen that is not the composer.
    FocusScope {
        id: elsewhere
        width: 10
        height: 10
    }

    Loader {
        id: loader
        y: 100
        width: parent.width
        active: harness !== null
        sourceComponent: ComposerArea {
            composer: harness.chat.composer
            pickers: harness.chat.pickers
        }
    }
    ChatShortcuts {
        actions: harness ? harness.chat.actions : null
    }
    JoinChannelDialog {
        id: joinDialog
        actions: harness ? harness.chat.actions : null
    }
    Connections {
        target: harness ? harness.chat : null
        function onJoinChannelDialogRequested() { joinDialog.show() }
    }

    TestCase {
        name: "KeyboardShortcuts"
        when: windowShown

        function init() {
            verify(harness, "the harness did not start")
            harness.setCurrent("#sala")
            harness.chat.composer.text = ""
            harness.writtenMatching(".")
            tryVerify(() => loader.item !== null)
        }
        function cleanup() {
            joinDialog.close()
            tryVerify(() => !joinDialog.visible)
            const colours = findChild(loader.item, "mircColorDialog")
            if (colours)
                colours.close()
            harness.chat.actions.searchDialogClosed()
        }

        function composerField() {
            const field = findChild(loader.item, "chatComposerInput")
            verify(field, "no composer field")
            if (!field.activeFocus)
                mouseClick(field)
            tryVerify(() => field.activeFocus)
            return field
        }

        // Ctrl+K in the composer is its colour dialog, never the join dialog.
        function test_composer_keeps_ctrl_k() {
            composerField()
            keyClick(Qt.Key_K, Qt.ControlModifier)
            const colours = findChild(loader.item, "mircColorDialog")
            verify(colours, "no colour dialog")
            tryVerify(() => colours.opened)
            verify(!joinDialog.visible)
        }

        // Ctrl+/ and Ctrl+N (and their Meta forms) in the composer are taken
        // and change nothing.
        function test_help_and_new_private_change_nothing_data() {
            return [
                { tag: "Ctrl+/", key: Qt.Key_Slash, modifiers: Qt.ControlModifier },
                { tag: "Meta+/", key: Qt.Key_Slash, modifiers: Qt.MetaModifier },
                { tag: "Ctrl+N", key: Qt.Key_N, modifiers: Qt.ControlModifier },
                { tag: "Meta+N", key: Qt.Key_N, modifiers: Qt.MetaModifier },
            ]
        }
        function test_help_and_new_private_change_nothing(data) {
            const field = composerField()
            keyClick("h")
            keyClick("o")
            keyClick(data.key, data.modifiers)
            compare(field.text, "ho")
            verify(!joinDialog.visible)
            compare(harness.writtenMatching("^(?!PING)"), [])
        }

        // Away from the composer Ctrl+K opens "Unirse a canal"; a blank name
        // keeps it open; a name without "#" joins with one.
        function test_join_dialog_from_the_key() {
            elsewhere.forceActiveFocus()
            keyClick(Qt.Key_K, Qt.MetaModifier)
            tryVerify(() => joinDialog.opened)
            const name = findChild(joinDialog.contentItem, "joinChannelNameField")
            tryVerify(() => name.activeFocus)
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            verify(joinDialog.visible)
            keyClick("o")
            keyClick("t")
            keyClick("r")
            keyClick("a")
            keyClick(Qt.Key_Return)
            tryVerify(() => !joinDialog.visible)
            compare(harness.writtenMatching("^JOIN"), ["JOIN #otra"])
        }

        // Ctrl+W from the composer leaves the channel on screen; Ctrl+F opens
        // one search.
        function test_close_and_find_from_the_composer() {
            composerField()
            keyClick(Qt.Key_F, Qt.ControlModifier)
            verify(harness.chat.searchDialogOpen)
            keyClick(Qt.Key_W, Qt.ControlModifier)
            compare(harness.writtenMatching("^PART"), ["PART #sala"])
            compare(harness.chat.conversation, "")
        }
    }
}
