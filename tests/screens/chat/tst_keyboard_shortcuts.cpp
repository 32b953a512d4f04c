// The desktop keyboard shortcuts and the chat screen's actions behind them:
// which key press reaches which handler, the composer's own keys winning,
// and what closing, joining and searching do to the conversations and the
// wire.

#include "chat_fixture.h"
#include "providers/avatar_providers.h"
#include "providers/conversation_list_providers.h"
#include "screens/chat/composer/chat_composer.h"
#include "screens/chat/keyboard_shortcuts.h"
#include "screens/chat/timeline/message_jumper.h"
#include "test_main.h"

#include <QKeySequence>
#include <QSignalSpy>
#include <QTest>

#include <map>

namespace {

// Which of the map's handler signals fired, by name.
struct HandlerSpies {
    std::map<QString, std::unique_ptr<QSignalSpy>> spies;

    explicit HandlerSpies(KeyboardShortcuts& map)
    {
        spies["find"] = std::make_unique<QSignalSpy>(&map, &KeyboardShortcuts::find);
        spies["findNext"] = std::make_unique<QSignalSpy>(&map, &KeyboardShortcuts::findNext);
        spies["newChannel"] = std::make_unique<QSignalSpy>(&map, &KeyboardShortcuts::newChannel);
        spies["closeTab"] = std::make_unique<QSignalSpy>(&map, &KeyboardShortcuts::closeTab);
        spies["preferences"] = std::make_unique<QSignalSpy>(&map, &KeyboardShortcuts::preferences);
        spies["exportLogs"] = std::make_unique<QSignalSpy>(&map, &KeyboardShortcuts::exportLogs);
        spies["channelList"] = std::make_unique<QSignalSpy>(&map, &KeyboardShortcuts::channelList);
    }

    // The names of the handlers called, one entry per call.
    QStringList fired() const
    {
        QStringList names;
        for (const auto& [name, spy] : spies) {
            for (int i = 0; i < spy->count(); ++i)
                names << name;
        }
        return names;
    }
};

// The screen connected as ana, in the given channels (in this order), with
// the map's handlers wired as the screen wires them.
struct ShortcutFixture : ChatFixture {
    KeyboardShortcuts map;

    bool start(const QStringList& channels)
    {
        ChatScreenState& chat = screen();
        QObject::connect(&map, &KeyboardShortcuts::find, &chat, &ChatScreenState::handleFind);
        QObject::connect(&map, &KeyboardShortcuts::findNext, &chat, &ChatScreenState::handleFindNext);
        QObject::connect(&map, &KeyboardShortcuts::newChannel, &chat, &ChatScreenState::handleNewChannel);
        QObject::connect(&map, &KeyboardShortcuts::closeTab, &chat, &ChatScreenState::handleCloseTab);
        if (!connect())
            return false;
        for (const QString& channel : channels) {
            if (channel.startsWith(u'#'))
                line(QStringLiteral(":ana!u@h JOIN %1").arg(channel));
            else
                engine().openPrivateConversation(channel);
        }
        clearWire();
        return true;
    }

    bool press(int key, Qt::KeyboardModifiers modifiers) { return map.handleKey(key, int(modifiers)); }

    QStringList keys()
    {
        QStringList names;
        for (const auto& entry : engine().conversations().conversations())
            names << entry.first;
        return names;
    }
};

} // namespace

class TstKeyboardShortcuts : public QObject {
    Q_OBJECT
private slots:
    // --- the key table ------------------------------------------------------------------
    void keyToHandler_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("handler");
        const struct {
            int key;
            const char* name;
            const char* handler;
        } keys[] = {
            { Qt::Key_F, "F", "find" },
            { Qt::Key_G, "G", "findNext" },
            { Qt::Key_K, "K", "newChannel" },
            { Qt::Key_W, "W", "closeTab" },
            { Qt::Key_Comma, "comma", "preferences" },
            { Qt::Key_E, "E", "exportLogs" },
            { Qt::Key_L, "L", "channelList" },
            // Taken, and nothing happens.
            { Qt::Key_Slash, "slash", "" },
            { Qt::Key_N, "N", "" },
        };
        for (const auto& k : keys) {
            for (const auto& [modifier, label] : { std::pair { Qt::ControlModifier, "Ctrl" },
                                                   std::pair { Qt::MetaModifier, "Meta" } }) {
                QTest::addRow("%s+%s", label, k.name) << k.key << int(modifier) << true << QString(k.handler);
                // Whatever the Num Lock state, a keypad key is the same key.
                QTest::addRow("%s+keypad %s", label, k.name)
                    << k.key << int(modifier | Qt::KeypadModifier) << true << QString(k.handler);
            }
        }
        // An extra modifier, no modifier, or an unbound key: nothing.
        QTest::newRow("Shift+Ctrl+F") << int(Qt::Key_F) << int(Qt::ShiftModifier | Qt::ControlModifier) << false
                                      << QString();
        QTest::newRow("Shift+Meta+F") << int(Qt::Key_F) << int(Qt::ShiftModifier | Qt::MetaModifier) << false
                                      << QString();
        QTest::newRow("Ctrl+Meta+F") << int(Qt::Key_F) << int(Qt::ControlModifier | Qt::MetaModifier) << false
                                     << QString();
        QTest::newRow("Alt+Ctrl+K") << int(Qt::Key_K) << int(Qt::AltModifier | Qt::ControlModifier) << false
                                    << QString();
        QTest::newRow("Shift+Ctrl+G") << int(Qt::Key_G) << int(Qt::ShiftModifier | Qt::ControlModifier) << false
                                      << QString();
        QTest::newRow("Alt+W") << int(Qt::Key_W) << int(Qt::AltModifier) << false << QString();
        QTest::newRow("F alone") << int(Qt::Key_F) << int(Qt::NoModifier) << false << QString();
        QTest::newRow("Ctrl+J") << int(Qt::Key_J) << int(Qt::ControlModifier) << false << QString();
    }
    void keyToHandler()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, taken);
        QFETCH(QString, handler);
        KeyboardShortcuts map;
        HandlerSpies spies(map);
        QCOMPARE(map.handleKey(key, modifiers), taken);
        QCOMPARE(spies.fired(), handler.isEmpty() ? QStringList() : QStringList { handler });
    }

    // Each intent has its two forms, Meta before Ctrl, in the table's order.
    void activatorTable()
    {
        const auto& table = shortcuts::activators();
        for (int i = 0; i < shortcuts::kActivatorCount; i += 2) {
            QCOMPARE(table[i].key, table[i + 1].key);
            QCOMPARE(table[i].modifier, Qt::MetaModifier);
            QCOMPARE(table[i + 1].modifier, Qt::ControlModifier);
            QCOMPARE(table[i].intent.index(), table[i + 1].intent.index());
            QCOMPARE(table[i].intent.index(), std::size_t(i / 2));
        }
    }

    // The sequences the screen registers are the table's, and each fires
    // what the same key press fires.
    void sequencesFollowTable()
    {
        KeyboardShortcuts map;
        const QStringList sequences = map.sequences();
        QCOMPARE(sequences.size(), shortcuts::kActivatorCount);
        QCOMPARE(sequences.first(), QStringLiteral("Meta+F"));
        QCOMPARE(sequences.at(9), QStringLiteral("Ctrl+,"));
        for (int i = 0; i < shortcuts::kActivatorCount; ++i) {
            const QKeyCombination combination = QKeySequence::fromString(sequences.at(i))[0];
            const auto& activator = shortcuts::activators()[std::size_t(i)];
            QCOMPARE(int(combination.key()), activator.key);
            QCOMPARE(combination.keyboardModifiers(), Qt::KeyboardModifiers(activator.modifier));
            HandlerSpies byIndex(map);
            map.activate(i);
            const QStringList fired = byIndex.fired();
            HandlerSpies byKey(map);
            QVERIFY(map.handleKey(activator.key, int(activator.modifier)));
            QCOMPARE(byKey.fired(), fired);
        }
    }

    // --- the composer's own keys --------------------------------------------------------
    // Ctrl+K in the composer is its colour dialog: the composer claims the
    // key before any shortcut, handles it, and it never rises to the map.
    // Ctrl+/ is none of the composer's: it rises and is taken, doing nothing.
    void composerKeysWin_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("composerTakes");
        QTest::newRow("Ctrl+K") << int(Qt::Key_K) << int(Qt::ControlModifier) << true;
        QTest::newRow("Meta+K") << int(Qt::Key_K) << int(Qt::MetaModifier) << true;
        QTest::newRow("Ctrl+/") << int(Qt::Key_Slash) << int(Qt::ControlModifier) << false;
        QTest::newRow("Ctrl+N") << int(Qt::Key_N) << int(Qt::ControlModifier) << false;
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << int(Qt::ControlModifier) << false;
    }
    void composerKeysWin()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, composerTakes);
        ShortcutFixture f;
        QVERIFY(f.start({ "#sala" }));
        f.setCurrent("#sala");
        f.screen().composer()->setText("hola");
        HandlerSpies spies(f.map);
        QSignalSpy joinDialog(f.chat.get(), &ChatScreenState::joinChannelDialogRequested);
        ChatComposer& composer = *f.screen().composer();

        QCOMPARE(composer.claimsShortcut(key, modifiers, 4, 4), composerTakes);
        // The key goes to the composer first; what it leaves rises to the map.
        const bool handledThere = composer.handleKey(key, modifiers, false);
        QCOMPARE(handledThere, composerTakes);
        if (!handledThere)
            QVERIFY(f.press(key, Qt::KeyboardModifiers(modifiers)));
        QCOMPARE(joinDialog.count(), 0);
        if (key != Qt::Key_W)
            QCOMPARE(spies.fired(), QStringList());
        if (key == Qt::Key_Slash || key == Qt::Key_N)
            QCOMPARE(f.screen().composer()->text(), QStringLiteral("hola"));
    }

    // --- closing the current conversation -----------------------------------------------
    void closeTab_data()
    {
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("channel: the next channel, not the private one")
            << QStringList { "#a", "bea", "#c" } << "#a"
            << "#c" << QStringList { "PART #a" };
        QTest::newRow("the only channel: none, though a private one is left")
            << QStringList { "#a", "bea" } << "#a"
            << "" << QStringList { "PART #a" };
        QTest::newRow("private: nothing sent, the first channel")
            << QStringList { "#a", "bea", "#c" } << "bea"
            << "#a" << QStringList();
        QTest::newRow("named in another case") << QStringList { "#a", "#b" } << "#A"
                                               << "#b" << QStringList { "PART #a" };
    }
    void closeTab()
    {
        QFETCH(QStringList, open);
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QStringList, sent);
        ShortcutFixture f;
        QVERIFY(f.start(open));
        f.scope->read(recentChannelsProvider).addRecent(current.toLower());
        f.setCurrent(current);

        QVERIFY(f.press(Qt::Key_W, Qt::ControlModifier));
        QCOMPARE(f.current().value_or(QString()), next);
        QVERIFY(!f.keys().contains(current.toLower()));
        QVERIFY(!f.scope->read(recentChannelsProvider).state().contains(current.toLower()));
        QCOMPARE(f.wire("^(PART|PRIVMSG)"), sent);
    }

    // The next conversation, from the keys in their order.
    void conversationAfterClosing_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("closed");
        QTest::addColumn<QString>("next");
        QTest::newRow("skips a private one") << QStringList { "#a", "bea", "#c" } << "#a"
                                             << "#c";
        QTest::newRow("only private ones left") << QStringList { "#a", "bea" } << "#a"
                                                << "";
        QTest::newRow("closed compared ignoring case") << QStringList { "#a", "#b" } << "#A"
                                                       << "#b";
        QTest::newRow("nothing left") << QStringList {} << "#a"
                                      << "";
    }
    void conversationAfterClosing()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, closed);
        QFETCH(QString, next);
        QCOMPARE(ChatScreenState::conversationAfterClosing(keys, closed).value_or(QString()), next);
    }

    // Held down, the key closes one conversation per repeat; with nothing
    // left on screen a repeat does nothing and sends nothing.
    void closeTabRepeats()
    {
        ShortcutFixture f;
        QVERIFY(f.start({ "#a", "#b", "#c" }));
        f.setCurrent("#a");
        const QStringList expected[] = { { "#b", "#c" }, { "#c" }, {}, {} };
        for (const QStringList& left : expected) {
            QVERIFY(f.press(Qt::Key_W, Qt::ControlModifier));
            QCOMPARE(f.keys(), left);
        }
        QCOMPARE(f.current(), std::nullopt);
        QCOMPARE(f.wire("^PART"), (QStringList { "PART #a", "PART #b", "PART #c" }));
    }

    // --- joining from the dialog -----------------------------------------------------------
    void joinFromDialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("blanks around, no #") << "  sala  "
                                             << "" << true << QStringList { "JOIN #sala" };
        QTest::newRow("with #, no second one") << " #sala"
                                               << "" << true << QStringList { "JOIN #sala" };
        QTest::newRow("password trimmed") << "#sala"
                                          << "  clave " << true << QStringList { "JOIN #sala clave" };
        QTest::newRow("blank password: none") << "sala"
                                              << "   " << true << QStringList { "JOIN #sala" };
        QTest::newRow("blanks only: stays open") << "   "
                                                 << "clave" << false << QStringList();
        QTest::newRow("empty: stays open") << ""
                                           << "" << false << QStringList();
    }
    void joinFromDialog()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, closes);
        QFETCH(QStringList, sent);
        ShortcutFixture f;
        QVERIFY(f.start({ "#orbelnet" }));
        f.setCurrent("#orbelnet");
        QSignalSpy dialog(f.chat.get(), &ChatScreenState::joinChannelDialogRequested);
        // Away from the composer, the key opens the dialog.
        QVERIFY(f.press(Qt::Key_K, Qt::MetaModifier));
        QCOMPARE(dialog.count(), 1);
        QCOMPARE(f.screen().joinFromDialog(name, password), closes);
        QCOMPARE(f.wire("^JOIN"), sent);
    }

    // --- the message search and the other actions ---------------------------------------
    // One search at a time: pressed twice quickly it opens once; the
    // find-next key does nothing while it is shown; after it closes the
    // key opens it again.
    void oneSearchAtATime()
    {
        ShortcutFixture f;
        QVERIFY(f.start({ "#a" }));
        ChatScreenState& chat = f.screen();
        QSignalSpy requested(&chat, &ChatScreenState::searchDialogRequested);
        QVERIFY(f.press(Qt::Key_F, Qt::ControlModifier));
        QVERIFY(f.press(Qt::Key_F, Qt::MetaModifier));
        QVERIFY(f.press(Qt::Key_G, Qt::ControlModifier));
        chat.openSearch(); // the header's button
        QCOMPARE(requested.count(), 1);
        QVERIFY(chat.searchDialogOpen());
        chat.searchDialogClosed();
        QVERIFY(!chat.searchDialogOpen());
        QVERIFY(f.press(Qt::Key_G, Qt::MetaModifier));
        QCOMPARE(requested.count(), 2);
    }

    // Back from the settings, the own avatars reload at once and 3 s later;
    // with no nick, none does.
    void preferencesRefreshAvatars_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<int>("stamps");
        QTest::newRow("own nick") << " ana " << 2;
        QTest::newRow("no nick") << "" << 0;
        QTest::newRow("blank nick") << "   " << 0;
    }
    void preferencesRefreshAvatars()
    {
        QFETCH(QString, nick);
        QFETCH(int, stamps);
        ChatFixture f;
        f.scope->read(currentNicknameProvider).set(nick.isEmpty() ? std::nullopt : std::optional<QString>(nick));
        ChatScreenState& chat = f.screen();
        QSignalSpy stamped(&f.scope->read(avatarRefreshProvider), &AvatarRefreshNotifier::stamped);
        QSignalSpy settingsPage(&chat, &ChatScreenState::settingsRequested);
        // Opening the page asks for it and reloads nothing yet; closing it
        // reloads at once and 3 s later.
        chat.handlePreferences();
        QCOMPARE(settingsPage.count(), 1);
        QCOMPARE(stamped.count(), 0);
        chat.settingsClosed();
        QCOMPARE(stamped.count(), stamps > 0 ? 1 : 0);
        f.clock.advance(ChatScreenState::kSecondAvatarRefreshMs - 1);
        QCOMPARE(stamped.count(), stamps > 0 ? 1 : 0);
        f.clock.advance(1);
        QCOMPARE(stamped.count(), stamps);
        for (const QList<QVariant>& args : stamped)
            QCOMPARE(args.first().toString(), QStringLiteral("ana"));
    }

    // --- the jump to a message -------------------------------------------------------------
    // From another conversation: the message's conversation comes on
    // screen, its row is scrolled to on the first attempt (800 ms) and stays
    // highlighted for 6 s; then everything is cleared and no attempt
    // scrolls again.
    void jumpScrollsAndHighlights()
    {
        ShortcutFixture f;
        QVERIFY(f.start({ "#a", "#b" }));
        f.setCurrent("#a");
        ChatScreenState& chat = f.screen();
        f.line(":beto!b@h PRIVMSG #a :uno");
        f.line(":beto!b@h PRIVMSG #a :dos");
        const IRCMessage target = *chat.messageArea()->rows()->messageAtRow(1);
        QCOMPARE(target.message(), QStringLiteral("uno"));
        f.setCurrent("#b");
        QSignalSpy scrolls(chat.timeline(), &ChatTimelineState::scrollToMessageRequested);

        chat.jumpToMessage(target);
        QCOMPARE(f.current(), QStringLiteral("#a"));
        QCOMPARE(f.scope->read(lastChannelProvider).state(), QStringLiteral("#a"));
        QCOMPARE(chat.deepLinkTarget(), FavoriteMessagesNotifier::keyFor(target));
        QVERIFY(chat.deepLinkHighlight());
        f.clock.advance(ChatScreenState::kDeepLinkAttemptMs - 1);
        QCOMPARE(scrolls.count(), 0);
        f.clock.advance(1);
        QCOMPARE(scrolls.count(), 1);
        QCOMPARE(scrolls.first(), (QList<QVariant> { 1, ChatScreenState::kDeepLinkScrollMs }));
        QVERIFY(chat.isDeepLinkRow(1));
        QVERIFY(!chat.isDeepLinkRow(0));

        f.clock.advance(ChatScreenState::kDeepLinkHighlightMs - 1);
        QVERIFY(chat.deepLinkHighlight());
        f.clock.advance(1);
        QVERIFY(!chat.deepLinkHighlight());
        QCOMPARE(chat.deepLinkTarget(), QString());
        QVERIFY(!chat.isDeepLinkRow(1));
        const int scrolled = scrolls.count();
        f.clock.advance(ChatScreenState::kDeepLinkAttempts * ChatScreenState::kDeepLinkAttemptMs);
        QCOMPARE(scrolls.count(), scrolled);
        // The conversation was open: it is neither joined again nor left.
        QCOMPARE(f.wire("^(JOIN|PART) #[ab]"), QStringList());
    }

    // A closed conversation is opened again: a channel is joined, a private
    // conversation found in the stored history comes back without anything
    // sent (its nick is no channel to join).
    void jumpReopensClosedConversation_data()
    {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("channel") << "#c" << QStringList { "JOIN #c" };
        QTest::newRow("private") << "bea" << QStringList();
    }
    void jumpReopensClosedConversation()
    {
        QFETCH(QString, conversation);
        QFETCH(QStringList, sent);
        ShortcutFixture f;
        QVERIFY(f.start({ "#a" }));
        f.setCurrent("#a");
        f.screen().jumpToMessage(IRCMessage("bea", conversation, "hola", 1'700'000'000'000));
        QCOMPARE(f.current(), conversation);
        QCOMPARE(f.wire("^(JOIN|PART|PRIVMSG) (?!#orbelnet)"), sent);
        if (!conversation.startsWith(u'#'))
            QVERIFY(f.keys().contains(conversation));
    }

    // A message no longer kept: eight attempts find no row, nothing
    // scrolls, the person is told once, and the conversation stays.
    void jumpToMessageNoLongerKept()
    {
        ShortcutFixture f;
        QVERIFY(f.start({ "#a" }));
        f.setCurrent("#a");
        ChatScreenState& chat = f.screen();
        QSignalSpy scrolls(chat.timeline(), &ChatTimelineState::scrollToMessageRequested);
        QSignalSpy snack(&chat, &ChatScreenState::snackBarRequested);
        chat.jumpToMessage(IRCMessage("beto", "#a", "borrado", 1'600'000'000'000));
        f.clock.advance(ChatScreenState::kDeepLinkAttempts * ChatScreenState::kDeepLinkAttemptMs - 1);
        QCOMPARE(snack.count(), 0);
        f.clock.advance(1);
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.first().first().toString(), ChatScreenState::kMessageNotFoundText);
        f.clock.advance(10 * ChatScreenState::kDeepLinkAttemptMs);
        QCOMPARE(scrolls.count(), 0);
        QCOMPARE(snack.count(), 1);
        QCOMPARE(f.current(), QStringLiteral("#a"));
    }

    // The favourites' jump is the screen's while it lives.
    void favouritesUseTheScreensJump()
    {
        ShortcutFixture f;
        QVERIFY(f.start({ "#a", "#b" }));
        f.setCurrent("#b");
        ChatScreenState& chat = f.screen();
        const IRCMessage message("beto", "#a", "hola", 1'700'000'000'000);
        f.scope->read(messageJumperProvider).jumpToMessage(message);
        QCOMPARE(f.current(), QStringLiteral("#a"));
        QCOMPARE(chat.deepLinkTarget(), FavoriteMessagesNotifier::keyFor(message));
    }

    // The export key and the menu's row both offer the export; the channel
    // list's stand-in says it is not there yet.
    void exportAndChannelList()
    {
        ShortcutFixture f;
        QVERIFY(f.start({ "#a" }));
        ChatScreenState& chat = f.screen();
        QObject::connect(&f.map, &KeyboardShortcuts::exportLogs, &chat, &ChatScreenState::handleExportLogs);
        QObject::connect(&f.map, &KeyboardShortcuts::channelList, &chat, &ChatScreenState::handleChannelList);
        QSignalSpy exportOffer(&chat, &ChatScreenState::exportRequested);
        QSignalSpy snack(&chat, &ChatScreenState::snackBarRequested);
        QVERIFY(f.press(Qt::Key_E, Qt::ControlModifier));
        chat.chooseMenuItem("export");
        QCOMPARE(exportOffer.count(), 2);
        QVERIFY(f.press(Qt::Key_L, Qt::MetaModifier));
        QCOMPARE(snack.count(), 1);
        QCOMPARE(snack.first().first().toString(), QStringLiteral("No disponible todavía"));
    }
};

WL_TEST_MAIN(TstKeyboardShortcuts)
#include "tst_keyboard_shortcuts.moc"
