import QtQuick
import QtQuick.Controls
import QtTest
import Wyrmlight.Chat

Item {
    id: top
    width: 900
    height: 700

    Row {
        anchors.fill: parent
        ChannelSidebarBody {
            id: channelPanel
            width: 300
            height: parent.height
            sidebars: panels
        }
        Item {
            width: 300
            height: parent.height
        }
        UserSidebarBody {
            id: userPanel
            width: 300
            height: parent.height
            sidebars: panels
        }
    }

    NotificationSheet {
        id: sheet
        sheet: panels.channelTree.notificationSheet
        Connections {
            target: panels.channelTree
            function onNotificationSheetRequested() { sheet.open() }
        }
    }

    FavoritesDialog {
        id: favoritesDialog
        favorites: panels.channelTree.favorites
        Connections {
            target: panels.channelTree
            function onFavoritesDialogRequested() { favoritesDialog.open() }
        }
    }

    SignalSpy {
        id: buzzSpy
        target: panels
        signalName: "buzzSnackRequested"
    }

    TestCase {
        name: "Sidebars"
        when: windowShown

        function init() {
            world.reset()
            world.feed([":yo!u@h JOIN #sala", ":yo!u@h JOIN #otra", ":bea!u@h PRIVMSG yo :hola",
                        ":irc.test 353 yo = #sala :yo @zed bob", ":irc.test 366 yo #sala :End"])
            world.setCurrent("#otra")
            waitForRendering(channelPanel)
        }

        function cleanup() {
            if (sheet.opened)
                sheet.close()
            if (favoritesDialog.opened)
                favoritesDialog.close()
            tryVerify(() => !sheet.visible && !favoritesDialog.visible)
            buzzSpy.clear()
        }

        // Like a person: two clicks on different controls are never one
        // double click.
        function click(target) {
            wait(Qt.styleHints.mouseDoubleClickInterval + 50)
            mouseClick(target)
        }

        function item(name) {
            let found = null
            tryVerify(() => (found = findChild(top, name) || findChild(sheet.contentItem, name)
                             || findChild(favoritesDialog.contentItem, name)) !== null, 2000,
                      "no item " + name)
            return found
        }

        function test_tapMakesTheConversationCurrent() {
            click(item("channelEntry_#sala"))
            compare(world.current(), "#sala")
            click(item("channelEntry_bea"))
            compare(world.current(), "bea")
        }

        function test_starMovesTheEntryToTheFavourites() {
            verify(!findChild(top, "channelSection_favorites"))
            click(item("favoriteButton_#otra"))
            item("channelSection_favorites")
            compare(item("favoriteButton_#otra").text, "Quitar de favoritos")
            click(item("favoriteButton_#otra"))
            tryVerify(() => findChild(top, "channelSection_favorites") === null)
        }

        function test_closeForgetsTheConversation() {
            click(item("closeButton_bea"))
            tryVerify(() => findChild(top, "channelEntry_bea") === null)
            verify(!world.hasConversation("bea"))
        }

        function test_longPressOpensTheSheetAndALevelClosesIt() {
            const entry = item("channelEntry_#sala")
            mousePress(entry)
            wait(Qt.styleHints.mousePressAndHoldInterval + 200)
            mouseRelease(entry)
            tryVerify(() => sheet.opened)
            compare(item("notificationSheetTitle").text, "Notificaciones para #sala")
            verify(item("insightsRow").visible)
            verify(!item("archiveRow").visible)
            click(item("levelOption_0"))
            tryVerify(() => !sheet.visible)
            compare(world.storedLevel("#sala"), 0)
        }

        function test_doNotDisturbOnAndOffInOneSheet() {
            panels.channelTree.openNotificationSheet("bea")
            tryVerify(() => sheet.opened)
            const dnd = item("doNotDisturbSwitch")
            verify(!dnd.checked)
            click(dnd)
            tryVerify(() => dnd.checked)
            verify(world.storedDoNotDisturb())
            click(dnd)
            tryVerify(() => !dnd.checked)
            verify(!world.storedDoNotDisturb())
            verify(sheet.opened)
            verify(item("archiveRow").visible)
        }

        function test_doubleTapOnAUserOpensAPrivateConversation() {
            world.setCurrent("#sala")
            const row = item("userRow_bob")
            mouseDoubleClickSequence(row)
            tryVerify(() => world.current() === "bob")
            verify(world.hasConversation("bob"))
            // The own row carries no kiss or buzz.
            verify(!item("buzzButton_yo").visible)
        }

        function test_favouritesDialogWithoutFavourites() {
            panels.channelTree.openFavorites()
            tryVerify(() => favoritesDialog.opened)
            compare(item("favoritesDialogTitle").text, "Mis favoritos (0)")
            verify(item("favoritesDialogEmpty").visible)
            click(item("favoritesDialogClose"))
            tryVerify(() => !favoritesDialog.visible)
        }

        function test_buzzSaysWhatHappened() {
            world.setCurrent("#sala")
            click(item("buzzButton_bob"))
            compare(buzzSpy.count, 1)
            compare(buzzSpy.signalArguments[0][0], "No estás conectado al servidor")
            compare(buzzSpy.signalArguments[0][1], false)
        }
    }
}
