// The chat screen's state without a window: what it shows, the first join,
// joining and its preload of earlier messages, the drafts, the header's
// badge, lag and menu, the back action, the inactivity reminder, and what
// the screen starts and leaves behind.

#include "chat_fixture.h"
#include "fake_network_web_api.h"
#include "fake_stream_player.h"
#include "providers/assistant_actions.h"
#include "providers/composer_preference_providers.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_providers.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/messages_provider.h"
#include "providers/nick_display.h"
#include "providers/notification_service_provider.h"
#include "providers/radio_service_provider.h"
#include "providers/stand_in_providers.h"
#include "providers/user_profile_provider.h"
#include "providers/voice_channel_provider.h"
#include "recording_notification_service.h"
#include "recording_shell.h"
#include "screens/assistant/voice_assistant_dialog_state.h"
#include "scripted_speech_engines.h"
#include "services/global_points_service.h"
#include "services/nick_service_lines.h"
#include "test_main.h"

#include <QSignalSpy>

#include <algorithm>
#include <random>

namespace {

// Lines built by hand count from the manual clock's default start, in milliseconds, so line i of a
// list is stamped kT0 + i * 1000.
constexpr qint64 kT0 = ManualTimeSource::kDefaultStartMs;

// Counts only the rows of kind "item", so a row of another kind does not enter the numbers the
// menu tests expect. The cast gives an int, the type those numbers have in the QCOMPAREs.
int itemCount(const QList<ChatMenuEntry>& rows)
{
    return int(std::count_if(rows.cbegin(), rows.cend(),
                             [](const ChatMenuEntry& row) { return row.kind == QLatin1String("item"); }));
}

// Takes the label of each row, whatever its kind, and keeps the order, so first() and last() speak
// of the two ends of the menu.
QStringList labels(const QList<ChatMenuEntry>& rows)
{
    QStringList out;
    for (const ChatMenuEntry& row : rows)
        out << row.label;
    return out;
}

// Keeps the order of the messages, so comparing the result with an expected list checks the
// sorting as well as the choice of lines.
QStringList texts(const QList<IRCMessage>& messages)
{
    QStringList out;
    for (const IRCMessage& m : messages)
        out << m.message();
    return out;
}

} // namespace

// A test that needs a screen builds its own ChatFixture, so one data row does not start from the
// state of another. State that must exist when the screen is built is set before f.screen(),
// signal spies come after it. Time passes through f.clock.advance(). Server lines are fed in with
// f.line(), and lines sent are read back with f.wire() and a pattern. What depends on real sockets
// or the event loop is polled with QTRY_ or qWaitFor, since the manual clock does not drive it.
class TstChatScreenState : public QObject {
    Q_OBJECT

private slots:
    // --- what the screen shows ---------------------------------------------------------------

    void viewFollowsTheConnection_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<bool>("afterFirstJoin");
        QTest::addColumn<QString>("view");
        // The text of the loading view: the name of the conversation when there is one, otherwise
        // "Conectando...". It is empty in the chat and login views.
        QTest::addColumn<QString>("loadingName");
        QTest::newRow("connected") << true << "#a" << true << "chat"
                                   << "";
        // Without a connection, a conversation on screen is enough for the loading view, even
        // though the first join has not run.
        QTest::newRow("disconnected in a conversation") << false << "#a" << false << "loading"
                                                        << "#a";
        QTest::newRow("nothing on screen after the first join") << false << "" << true << "loading"
                                                                << "Conectando...";
        // The login view needs all three to be missing: connection, conversation and first join.
        QTest::newRow("nothing on screen before the first join") << false << "" << false << "login"
                                                                 << "";
    }
    // Builds the screen first and changes the connection, the first join and the current
    // conversation afterwards, so the view has to follow them through its signal and is not just
    // read once at construction.
    void viewFollowsTheConnection()
    {
        QFETCH(bool, connected);
        QFETCH(QString, conversation);
        QFETCH(bool, afterFirstJoin);
        QFETCH(QString, view);
        QFETCH(QString, loadingName);
        ChatFixture f;
        ChatScreenState& chat = f.screen();
        QSignalSpy viewChanged(&chat, &ChatScreenState::viewChanged);
        if (connected)
            QVERIFY(f.connect());
        // The first join only runs after start() and its delay, so both are needed before
        // initialJoinDone() can be true.
        if (afterFirstJoin) {
            chat.start(1000);
            f.clock.advance(ChatScreenState::kFirstJoinDelayMs);
            QVERIFY(chat.initialJoinDone());
        }
        // The first join puts a channel on screen by itself, so the row's conversation is set
        // after it. An empty column means none at all, which is nullopt and not an empty string.
        f.setCurrent(conversation.isEmpty() ? std::nullopt : std::optional<QString>(conversation));
        QCOMPARE(chat.view(), view);
        QCOMPARE(chat.loadingName(), loadingName);
        // True only for the last row, which changes none of the three inputs: there the signal
        // must stay silent, and in the other rows it must have come at least once.
        QCOMPARE(viewChanged.isEmpty(), !connected && !afterFirstJoin && conversation.isEmpty());
    }

    // The widths come from the window once; the first join follows 50 ms
    // later, once, to the conversation current when the screen was built.
    void firstFrame_data()
    {
        QTest::addColumn<double>("windowWidth");
        QTest::addColumn<double>("channelWidth");
        QTest::addColumn<double>("userWidth");
        // An invalid QVariant leaves the current conversation unset, while "" sets it to an empty
        // string. Both have to end in "#orbelnet", so an empty name counts as no conversation.
        QTest::addColumn<QVariant>("currentAtStart");
        QTest::addColumn<QString>("joined");
        QTest::newRow("500") << 500.0 << 180.0 << 280.0 << QVariant() << "#orbelnet";
        QTest::newRow("700") << 700.0 << 200.0 << 300.0 << QVariant("#sala") << "#sala";
        QTest::newRow("1000") << 1000.0 << 220.0 << 330.0 << QVariant("") << "#orbelnet";
        // The name is lower-cased on the way: "#Sala" at the start becomes "#sala" after the join.
        QTest::newRow("1300") << 1300.0 << 250.0 << 360.0 << QVariant("#Sala") << "#sala";
    }
    // Checks the widths before and after start(), then the moment of the first join to the
    // millisecond, then that nothing later moves the current conversation again.
    void firstFrame()
    {
        QFETCH(double, windowWidth);
        QFETCH(double, channelWidth);
        QFETCH(double, userWidth);
        QFETCH(QVariant, currentAtStart);
        QFETCH(QString, joined);
        ChatFixture f;
        if (currentAtStart.isValid())
            f.setCurrent(currentAtStart.toString());
        ChatScreenState& chat = f.screen();
        // The widths before the window is known. 290 is the user width of none of the rows, so the
        // comparison after start() can't pass by leaving it as it was.
        QCOMPARE(chat.channelSidebarWidth(), 220.0);
        QCOMPARE(chat.userSidebarWidth(), 290.0);
        QSignalSpy currentChanged(&f.scope->read(currentChannelProvider), &NotifierBase::changed);
        chat.start(windowWidth);
        // The second call must be ignored. In the row "500" it passes 1000, which would give 220
        // and 330 instead of the expected 180 and 280.
        chat.start(windowWidth * 2);
        QCOMPARE(chat.channelSidebarWidth(), channelWidth);
        QCOMPARE(chat.userSidebarWidth(), userWidth);
        // One millisecond short of the delay nothing may have happened; the next one triggers the
        // join. Together the two steps pin the delay exactly.
        f.clock.advance(ChatScreenState::kFirstJoinDelayMs - 1);
        QVERIFY(!chat.initialJoinDone());
        f.clock.advance(1);
        QVERIFY(chat.initialJoinDone());
        QCOMPARE(f.current(), joined);
        // Goes well past the timed refresh that follows a join. Neither that nor the second
        // start() may change the current conversation, so one change is all that is counted.
        f.clock.advance(ChatScreenState::kSecondRefreshAfterJoinMs * 2);
        QCOMPARE(currentChanged.count(), 1);
    }

    // After a server switch the channels that were open on the old server
    // are joined on the new one: the one on screen is selected, the others
    // only joined; a channel already joined is not joined twice.
    void firstJoinTakesTheHandedOverChannels()
    {
        // "#ya" is joined before the screen exists, so the first join finds it among the
        // handed-over channels as one that needs no JOIN.
        ChatFixture f;
        QVERIFY(f.connect());
        f.line(":ana!a@h JOIN #ya");
        f.setCurrent(QStringLiteral("#orbelnet"));
        // Each entry is a case: the channel on screen, a name with a capital, a channel already
        // joined, a blank, and a plain one. Only "#orbelnet", "#mesa" and "#cine" go on the wire,
        // in the order of the list.
        f.scope->read(autoJoinChannelsProvider).set({ "#orbelnet", "#Mesa", "#ya", " ", "#cine" });
        ChatScreenState& chat = f.screen();
        // Drops what was sent before, so the JOIN lines read below come from the first join alone.
        f.clearWire();
        chat.start(1000);
        f.clock.advance(ChatScreenState::kFirstJoinDelayMs);
        QCOMPARE(f.wire("^JOIN "), (QStringList { "JOIN #orbelnet", "JOIN #mesa", "JOIN #cine" }));
        QCOMPARE(f.current(), QStringLiteral("#orbelnet"));
        // The list is used up by the first join, so the same channels are not left in it for a
        // later screen.
        QVERIFY(f.scope->read(autoJoinChannelsProvider).state().isEmpty());
    }

    // --- joining -----------------------------------------------------------------------------------

    void joinChannel_data()
    {
        QTest::addColumn<QString>("name");
        // "stale" leaves a record of a join without an answer, "joined" makes the channel a joined
        // one, and empty leaves the engine without the channel.
        QTest::addColumn<QString>("setUp"); // "", "stale" or "joined"
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("joinSent");
        QTest::addColumn<bool>("unreadKept");
        QTest::addColumn<bool>("preloaded");
        // A leading colon and the extra hash are dropped and the rest is lower-cased: ":##Foo"
        // becomes "#foo". That one form is the key in all the stores compared below.
        QTest::newRow("colon and doubled hash") << ":##Foo"
                                                << ""
                                                << "#foo" << true << false << true;
        // The blanks are trimmed before the missing hash is put in front, so " Bar " becomes
        // "#bar" and not "# bar".
        QTest::newRow("blanks, no hash") << " Bar "
                                         << ""
                                         << "#bar" << true << false << true;
        // Nothing is left to join: no conversation is selected, no JOIN is sent and no history
        // entry appears under the empty name.
        QTest::newRow("empty name") << ""
                                    << ""
                                    << "" << false << true << false;
        QTest::newRow("stale entry abandoned first") << "#foo"
                                                     << "stale"
                                                     << "#foo" << true << false << true;
        // Put on screen, it is read: its badge goes with it.
        QTest::newRow("joined channel only selected") << "#FOO"
                                                      << "joined"
                                                      << "#foo" << false << false << false;
    }
    // Brings the engine into the row's starting state, then follows one joinChannel() through
    // everything it touches: current conversation, wire, last channel, recent channels, unread
    // counts and preloaded history.
    void joinChannel()
    {
        QFETCH(QString, name);
        QFETCH(QString, setUp);
        QFETCH(QString, selected);
        QFETCH(bool, joinSent);
        QFETCH(bool, unreadKept);
        QFETCH(bool, preloaded);
        ChatFixture f;
        QVERIFY(f.connect());
        if (setUp == QLatin1String("joined"))
            f.line(":ana!a@h JOIN #foo");
        const bool stale = setUp == QLatin1String("stale");
        if (stale) {
            // A join the server never answered leaves a record behind.
            f.engine().joinChannel("#foo");
            // The topic marks the stale record. If the old record were kept instead of replaced,
            // the topic would still be there at the end.
            f.line(":irc.test 332 ana #foo :viejo tema");
            QVERIFY(f.engine().channel("#foo") && f.engine().channel("#foo")->topic());
            QVERIFY(!f.engine().isChannelJoined("#foo"));
        }
        auto& unread = f.scope->read(unreadMessagesProvider);
        // Both channels that the rows can select have unread lines, so a badge that is gone
        // afterwards was taken away by the join.
        unread.set({ { "#foo", 2 }, { "#bar", 1 } });
        ChatScreenState& chat = f.screen();
        f.clearWire();
        chat.joinChannel(name);

        QCOMPARE(f.current().value_or(QString()), selected);
        // Exactly one JOIN, or none when the channel is already joined: selecting it again must
        // not ask the server.
        QCOMPARE(f.wire("^JOIN ").size(), joinSent ? 1 : 0);
        if (joinSent)
            QCOMPARE(f.wire("^JOIN ").first(), "JOIN " + selected);
        if (!selected.isEmpty()) {
            QCOMPARE(f.scope->read(lastChannelProvider).state(), selected);
            // The most recent channel stands first in the list, so the one just selected is
            // expected at index 0.
            QCOMPARE(f.scope->read(recentChannelsProvider).state().value(0), selected);
            QCOMPARE(unread.state().contains(selected), unreadKept);
        }
        QCOMPARE(chat.preloadedHistory().contains(selected), preloaded);
        // Abandoned first: the new record holds nothing of the stale one.
        if (stale)
            QVERIFY(f.engine().channel("#foo") && !f.engine().channel("#foo")->topic());
    }

    // The store holds 350 lines of the channel out of order: the newest 200
    // are preloaded, oldest first, and a later join keeps that first list.
    void preloadKeepsTheNewest200()
    {
        // Fills the message store before the screen is built, so the join finds all lines there
        // and the preload has to filter, sort and cut them.
        ChatFixture f;
        QList<IRCMessage> lines;
        // Odd lines are stored under "#Foo" and even ones under "#foo". Both belong to the same
        // conversation, so a preload that respected case would find only half of them.
        for (int i = 0; i < 350; ++i)
            lines << IRCMessage("bea", i % 2 ? "#Foo" : "#foo", QString::number(i), kT0 + i * 1000);
        // A line of another channel, newer than all the others (999,999 ms against at most 349,000
        // ms). If the filter by channel failed, it would stand last in the preloaded list.
        lines << IRCMessage("bea", "#otra", "fuera", kT0 + 999'999);
        // The fixed seed gives the same disorder on each run of a build, so a failure can be
        // repeated.
        std::shuffle(lines.begin(), lines.end(), std::mt19937(7));
        MessagesNotifier& store = f.scope->read(messagesProvider);
        store._updateStateAndSave(lines);
        ChatScreenState& chat = f.screen();

        chat.joinChannel("#foo");
        QStringList expected;
        for (int i = 150; i < 350; ++i)
            expected << QString::number(i);
        QCOMPARE(texts(chat.preloadedHistory().value("#foo")), expected);

        // A newer line of the same channel. Had the second join loaded again, the list would end
        // in "nuevo" and "150" would have dropped out of the 200.
        lines << IRCMessage("bea", "#foo", "nuevo", kT0 + 999'999);
        store._updateStateAndSave(lines);
        // Takes the channel off the screen, so that the second join has to select it anew. It then
        // comes in as "#FOO" and must find the list kept under "#foo".
        f.setCurrent(std::nullopt);
        chat.joinChannel("#FOO");
        QCOMPARE(texts(chat.preloadedHistory().value("#foo")), expected);

        // A nick is lower-cased for the key as well. The lines bea wrote belong to channels and
        // not to a private conversation, so her entry exists but is empty: loaded, with nothing
        // found.
        chat._loadHistoryIfNeeded("Bea");
        QVERIFY(chat.preloadedHistory().contains("bea"));
        QVERIFY(chat.preloadedHistory().value("bea").isEmpty());
    }

    // "Reintentar" joins the conversation on screen again; with none it
    // does nothing.
    void retryJoinsTheCurrentChannel()
    {
        // The first call runs with no conversation and must send nothing. After "#Sala" is on
        // screen the same call sends a JOIN, with the name lower-cased.
        ChatFixture f;
        QVERIFY(f.connect());
        ChatScreenState& chat = f.screen();
        chat.retryChannelJoin();
        QCOMPARE(f.wire("^JOIN "), QStringList());
        f.setCurrent("#Sala");
        chat.retryChannelJoin();
        QCOMPARE(f.wire("^JOIN "), QStringList { "JOIN #sala" });
    }

    // A channel put on screen asks the server for its latest history page,
    // once; a private conversation asks for nothing.
    void channelOnScreenAsksForItsHistory()
    {
        // The capability has to be known to the engine before a channel is put on screen. The
        // acknowledgement travels over the real socket, so the test waits until the engine has
        // read it.
        ChatFixture f;
        QVERIFY(f.connect());
        f.server.send(QStringLiteral(":irc.test CAP ana ACK :") + MessagesNotifier::kChathistoryCap);
        QVERIFY(QTest::qWaitFor([&] { return f.engine().hasCap(MessagesNotifier::kChathistoryCap); }, 5000));
        f.screen();
        // Three selections, one request: "#a" asks on its first showing, the private conversation
        // "bea" asks for nothing, and the return to "#a" does not ask again.
        f.setCurrent("#a");
        f.setCurrent("bea");
        f.setCurrent("#a");
        const QStringList requests = f.wire("^CHATHISTORY ");
        QCOMPARE(requests.size(), 1);
        // The blanks around the name make it match as a whole parameter, so a longer name that
        // begins with "#a" would not pass.
        QVERIFY2(requests.first().contains(" #a "), qPrintable(requests.first()));
    }

    // --- the composer's drafts ------------------------------------------------------------------------

    void draftsFollowTheConversation()
    {
        // Moves between two conversations and checks that each gets back the text left in it. The
        // keys ignore case: "#A" finds the draft of "#a", and "#B" that of "#b".
        ChatFixture f;
        ChatScreenState& chat = f.screen();
        chat.composer()->setText("ya escrito");
        f.setCurrent("#a"); // the first selection keeps the text
        QCOMPARE(chat.composer()->text(), "ya escrito");
        chat.composer()->setText("hola");
        // The spy starts after "hola" was set. The four changes are: cleared for "#b", "en b"
        // typed, "hola" restored, "en b" restored.
        QSignalSpy composerChanged(chat.composer(), &ChatComposer::textChanged);
        f.setCurrent("#b"); // no draft there
        QCOMPARE(chat.composer()->text(), "");
        chat.composer()->setText("en b");
        f.setCurrent("#A");
        QCOMPARE(chat.composer()->text(), "hola");
        f.setCurrent("#B");
        QCOMPARE(chat.composer()->text(), "en b");
        QCOMPARE(composerChanged.count(), 4);
    }

    // --- header -------------------------------------------------------------------------------------

    void unreadBadge_data()
    {
        QTest::addColumn<QVariantHash>("unread");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // The badge counts conversations and not lines. "#a" is left out because it is on screen,
        // as "#A"; "bob" has no unread lines; so only "#b" remains and the count is 1.
        QTest::newRow("other conversations with unread lines")
            << QVariantHash { { "#a", 3 }, { "bob", 0 }, { "#b", 1 } } << 1 << "1";
        QVariantHash many;
        for (int i = 0; i < 100; ++i)
            many.insert(QStringLiteral("#c%1").arg(i), 1);
        // The count itself stays exact at 100; only the text stops at 99 and adds a plus sign.
        QTest::newRow("100 others") << many << 100 << "99+";
        // An entry with 0 counts as read, and a count of 0 gives an empty text, not "0".
        QTest::newRow("all read") << QVariantHash { { "#b", 0 } } << 0 << "";
    }
    // The data column holds QVariant values, so the counts are turned into ints before they go
    // into the unread store. They are set in one step, which is why one signal is expected, also
    // in the row "all read" whose count is 0.
    void unreadBadge()
    {
        QFETCH(QVariantHash, unread);
        QFETCH(int, count);
        QFETCH(QString, text);
        ChatFixture f;
        f.setCurrent("#A");
        ChatScreenState& chat = f.screen();
        QSignalSpy badgeChanged(chat.header(), &ChatHeaderState::unreadBadgeChanged);
        QHash<QString, int> counts;
        for (auto it = unread.cbegin(); it != unread.cend(); ++it)
            counts.insert(it.key(), it.value().toInt());
        f.scope->read(unreadMessagesProvider).set(counts);
        QCOMPARE(badgeChanged.count(), 1);
        QCOMPARE(chat.unreadBadgeCount(), count);
        QCOMPARE(chat.unreadBadgeText(), text);
    }

    // The rows stand on both sides of each limit: green below 100 ms, yellow from 100 to 299,
    // orange from 300 to 499, red from 500.
    void lagIndicator_data()
    {
        QTest::addColumn<QVariant>("lag");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("text");
        const QColor green(0x4C, 0xAF, 0x50), yellow(0xFF, 0xEB, 0x3B), orange(0xFF, 0x98, 0x00), red(0xF4, 0x43, 0x36);
        QTest::newRow("99") << QVariant(99) << green << "99ms";
        QTest::newRow("100") << QVariant(100) << yellow << "100ms";
        QTest::newRow("299") << QVariant(299) << yellow << "299ms";
        QTest::newRow("300") << QVariant(300) << orange << "300ms";
        QTest::newRow("499") << QVariant(499) << orange << "499ms";
        QTest::newRow("500") << QVariant(500) << red << "500ms";
        // Without a measurement the colour is partly transparent: an alpha of 153 out of 255 is 60
        // %.
        QTest::newRow("none yet") << QVariant() << QColor(0x21, 0x96, 0xF3, 153) << "...";
    }
    // An invalid lag is passed to the listeners as 0, which the header has to show as "..." and
    // not as "0ms". That report must signal a change like a measured value does.
    void lagIndicator()
    {
        QFETCH(QVariant, lag);
        QFETCH(QColor, colour);
        QFETCH(QString, text);
        ChatFixture f;
        ChatScreenState& chat = f.screen();
        QSignalSpy lagChanged(chat.header(), &ChatHeaderState::lagChanged);
        // The engine's lag reaches the header through the lag entry.
        f.engine().notifyLagListeners(lag.isValid() ? lag.toLongLong() : 0);
        QCOMPARE(lagChanged.count(), 1);
        QCOMPARE(chat.lagColor(), colour);
        QCOMPARE(chat.lagText(), text);
    }

    // The counts add up: 10 items without an own nick, one more ("Mi Perfil") with it, and two
    // more ("Admin Staff" and "Menú IRCop") for staff, which makes 13.
    void mainMenu_data()
    {
        QTest::addColumn<bool>("hasNick");
        QTest::addColumn<bool>("staff");
        QTest::addColumn<int>("items");
        QTest::newRow("own nick") << true << false << 11;
        QTest::newRow("staff nick") << true << true << 13;
        QTest::newRow("no own nick") << false << false << 10;
    }
    // The menu is built by a static function of the two flags alone, so no fixture or screen is
    // needed. "Salir" has to stay the last row and be marked as dangerous in all three cases.
    void mainMenu()
    {
        QFETCH(bool, hasNick);
        QFETCH(bool, staff);
        QFETCH(int, items);
        const QList<ChatMenuEntry> rows = ChatScreenState::menuItemsFor(hasNick, staff);
        QCOMPARE(itemCount(rows), items);
        QCOMPARE(labels(rows).contains("Mi Perfil"), hasNick);
        QCOMPARE(labels(rows).contains("Admin Staff"), staff);
        QCOMPARE(labels(rows).contains("Menú IRCop"), staff);
        QCOMPARE(labels(rows).last(), "Salir");
        QVERIFY(rows.last().danger);
    }

    // The screen's menu follows the own nick; nobody counts as staff.
    void menuFollowsTheOwnNick()
    {
        // The screen is built without a nick, so "Mi Perfil" has to appear through the change of
        // the nick. 11 items is the count for an own nick without the staff rows.
        ChatFixture f;
        ChatScreenState& chat = f.screen();
        QVERIFY(!labels(chat.menuItems()).contains("Mi Perfil"));
        QSignalSpy menuChanged(chat.header(), &ChatHeaderState::menuItemsChanged);
        f.scope->read(currentNicknameProvider).set(QStringLiteral("ana"));
        QCOMPARE(menuChanged.count(), 1);
        QCOMPARE(chat.nick(), "ana");
        QCOMPARE(itemCount(chat.menuItems()), 11);
        QCOMPARE(labels(chat.menuItems()).first(), "Mi Perfil");
    }

    void menuChoices_data()
    {
        QTest::addColumn<QString>("value");
        // Names the one reaction expected of the row, or is empty for a choice that only shows the
        // snack bar. It mostly equals the value; "cau" leads to "support" and "staff_admin" to
        // "staff".
        QTest::addColumn<QString>("dialog");
        QTest::newRow("exit") << "exit"
                              << "exit";
        QTest::newRow("server") << "server"
                                << "server";
        QTest::newRow("credits") << "credits"
                                 << "credits";
        QTest::newRow("export") << "export"
                                << "export";
        QTest::newRow("settings") << "settings"
                                  << "settings";
        QTest::newRow("cau") << "cau"
                             << "support";
        QTest::newRow("staff_admin") << "staff_admin"
                                     << "staff";
        QTest::newRow("profile") << "profile"
                                 << "profile";
        // These three have no screen to open: the empty name makes the test expect the snack bar
        // and none of the dialogs.
        for (const char* value : { "services", "advanced", "ircop" })
            QTest::newRow(value) << value << "";
    }
    // "Asistente de voz" opens the assistant without a channel: no welcome.
    void voiceAssistantFromTheMenu()
    {
        // The assistant service is installed with scripted speech input and output before the
        // screen is built, so the test needs neither a microphone nor a voice.
        ChatFixture f;
        QVERIFY(f.scope->install(voiceAssistantServiceProvider,
                                 std::make_unique<VoiceAssistantService>(std::make_unique<ScriptedSpeechInput>(),
                                                                         std::make_unique<ScriptedSpeechOutput>(),
                                                                         f.clock)));
        QVERIFY(f.connect());
        ChatScreenState& chat = f.screen();
        QSignalSpy snackBar(&chat, &ChatScreenState::snackBarRequested);
        chat.chooseMenuItem(QStringLiteral("voice"));
        // The entry for the assistant's actions has to be the dialog state itself. The cast gives
        // null for any other type, and the check after it then fails before the pointer is used.
        auto* assistant = qobject_cast<VoiceAssistantDialogState*>(&f.scope->read(assistantActionsProvider));
        QVERIFY(assistant && assistant->isOpen());
        QVERIFY(!assistant->showWelcome());
        QCOMPARE(snackBar.count(), 0);
    }

    // Listens to each way a choice can show itself at once, so that a row proves both that the
    // expected reaction came once and that the others stayed silent.
    void menuChoices()
    {
        QFETCH(QString, value);
        QFETCH(QString, dialog);
        ChatFixture f;
        QVERIFY(f.connect());
        f.setCurrent("#a");
        ChatScreenState& chat = f.screen();
        QSignalSpy exitDialog(&chat, &ChatScreenState::exitDialogRequested);
        QSignalSpy serverDialog(&chat, &ChatScreenState::serverSwitchDialogRequested);
        QSignalSpy creditsDialog(&chat, &ChatScreenState::creditsDialogRequested);
        QSignalSpy exportOffer(&chat, &ChatScreenState::exportRequested);
        QSignalSpy settingsPage(&chat, &ChatScreenState::settingsRequested);
        QSignalSpy staffPage(&chat, &ChatScreenState::staffAdminRequested);
        QSignalSpy snackBar(&chat, &ChatScreenState::snackBarRequested);
        QSignalSpy toast(&chat, &ChatScreenState::toastRequested);
        QSignalSpy login(&chat, &ChatScreenState::loginRequested);
        RecordingShell profiles(*f.scope);
        profiles.recordProfiles();
        // The support centre is the support layer's, asked through the shell.
        RecordingShell support(*f.scope);
        support.record<shell::OpenSupportCentre>([](const auto&) { return QStringList { QStringLiteral("support") }; });
        // Connecting has already put lines on the wire; they are dropped here so that the last
        // check sees only what the choice sends.
        f.clearWire();
        chat.chooseMenuItem(value);
        // "Mi Perfil" asks the profile views for the own nick's menu.
        QCOMPARE(profiles.texts(), dialog == "profile" ? QStringList { QStringLiteral("menu ana") } : QStringList());
        QCOMPARE(exitDialog.count(), dialog == "exit" ? 1 : 0);
        QCOMPARE(serverDialog.count(), dialog == "server" ? 1 : 0);
        QCOMPARE(creditsDialog.count(), dialog == "credits" ? 1 : 0);
        QCOMPARE(exportOffer.count(), dialog == "export" ? 1 : 0);
        QCOMPARE(settingsPage.count(), dialog == "settings" ? 1 : 0);
        QCOMPARE(support.texts(), dialog == "support" ? QStringList { QStringLiteral("support") } : QStringList());
        QCOMPARE(staffPage.count(), dialog == "staff" ? 1 : 0);
        // A row whose screen is not built yet says so; nothing goes on the wire.
        QCOMPARE(snackBar.count(), dialog.isEmpty() ? 1 : 0);
        if (dialog.isEmpty())
            QCOMPARE(snackBar.first().first().toString(), QStringLiteral("No disponible todavía"));
        // Counts can't be negative, so a sum of 0 means that neither signal came.
        QCOMPARE(toast.count() + login.count(), 0);
        // The pattern matches any line that does not begin with "PING wl-sync", so those pings are
        // the only lines allowed after a choice.
        QCOMPARE(f.wire("^(?!PING wl-sync)"), QStringList());
    }

    // Chat text scale of the whole screen, and the message area's factor
    // of the conversation kind's font size.
    void textScale()
    {
        // The stored private font size is set before the screen is built and takes effect only
        // when the due timers have fired.
        ChatFixture f;
        f.prefs.setValue(MessageFormatPreferencesNotifier::kPrivateFontSizeKey, 18.0);
        ChatScreenState& chat = f.screen();
        QSignalSpy scaleChanged(&chat, &ChatScreenState::textScaleChanged);
        f.clock.fireDue(); // stored values load
        f.scope->read(chatFontSizeProvider).setFontSize(3);
        QCOMPARE(chat.textScale(), 1.3);
        // With no conversation on screen the private size of 18 plays no part and the factor is
        // 1.0. It counts once "bea", a private conversation, is shown, and then gives 1.2.
        QCOMPARE(chat.fontSizeFactor(), 1.0);
        f.setCurrent("bea");
        QCOMPARE(chat.fontSizeFactor(), 1.2);
        // A lower bound: how many signals each of the steps sends is left open, as long as
        // listeners hear of the changes.
        QVERIFY(scaleChanged.count() >= 3);
    }

    // The expected greys worked out by hand: 250 * 0.92 = 230 on the light side, and 18 + (255 -
    // 18) * 0.08 = 36.96, rounded to 37, on the dark side.
    void sidebarColor_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("sidebar");
        // 8 % toward black on a light background, toward white on a dark one.
        QTest::newRow("light") << QColor(250, 250, 250) << QColor(230, 230, 230);
        QTest::newRow("dark") << QColor(18, 18, 18) << QColor(37, 37, 37);
    }
    void sidebarColor()
    {
        QFETCH(QColor, background);
        QFETCH(QColor, sidebar);
        QCOMPARE(ChatScreenState::sidebarColorFor(background), sidebar);
    }

    // --- the title's close button of a private conversation ------------------------------------------

    void closingAPrivateConversation_data()
    {
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<QString>("next");
        QTest::newRow("the only conversation") << QStringList {} << "";
        // The conversation opened first, not the first by name.
        QTest::newRow("channels left") << QStringList { "#zeta", "#alfa" } << "#zeta";
    }
    // Fills each place that remembers the conversation (engine, unread counts, recent list,
    // current conversation) and checks that closing clears all of them and then picks what to show
    // next.
    void closingAPrivateConversation()
    {
        QFETCH(QStringList, others);
        QFETCH(QString, next);
        ChatFixture f;
        QVERIFY(f.connect());
        for (const QString& channel : others)
            f.line(":ana!a@h JOIN " + channel);
        // Bea's line opens the conversation. The engine finds it under "bea" although the line
        // spells the nick with a capital.
        f.line(":Bea!b@h PRIVMSG ana :hola");
        QVERIFY(f.engine().channel("bea"));
        f.scope->read(unreadMessagesProvider).incrementUnread("bea");
        // The recent list is given the nick as spelled, "Bea", while the unread count uses "bea".
        // Closing has to remove both forms.
        f.scope->read(recentChannelsProvider).addRecent("Bea");
        f.setCurrent("Bea");
        ChatScreenState& chat = f.screen();
        QVERIFY(chat.isPrivateConversation());

        chat.closePrivateConversation();
        QVERIFY(!f.engine().channel("bea"));
        QVERIFY(!f.scope->read(unreadMessagesProvider).state().contains("bea"));
        QVERIFY(!f.scope->read(recentChannelsProvider).state().contains("Bea"));
        QCOMPARE(chat.conversation(), next);
        if (next.isEmpty()) {
            // With no conversation left the title falls back to the application's own text.
            QCOMPARE(chat.title(), "Cliente IRC");
        } else {
            QCOMPARE(f.scope->read(lastChannelProvider).state(), next);
        }
        // Closing is a local matter: there is no channel to leave, so neither a PART nor a message
        // may reach the server.
        QCOMPARE(f.wire("^(PART|PRIVMSG) "), QStringList());
    }

    // Whatever puts a conversation on screen (/part, closing the one shown,
    // a tap) leaves it read: no stale badge on the conversation landed on.
    void theConversationLandedOnIsRead_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::newRow("/part") << "part";
        QTest::newRow("close button") << "close";
        QTest::newRow("kicked") << "kick";
    }
    // Leaves "#otra" in one of three ways and lands on "#sala", the only other channel, which
    // holds two unread lines at that moment.
    void theConversationLandedOnIsRead()
    {
        QFETCH(QString, leave);
        ChatFixture f;
        QVERIFY(f.connect());
        f.line(":ana!a@h JOIN #sala");
        f.line(":ana!a@h JOIN #otra");
        ChatScreenState& chat = f.screen();
        // "#otra" has to be on screen before bea writes in "#sala"; otherwise her lines would be
        // read at once and there would be no badge to clear.
        f.setCurrent("#otra");
        f.line(":bea!b@h PRIVMSG #sala :uno");
        f.line(":bea!b@h PRIVMSG #sala :dos");
        QCOMPARE(f.scope->read(unreadMessagesProvider).state().value("#sala"), 2);

        // The first two ways start from the user, through a typed command and the channel tree.
        // The third comes from the server, with no action on the screen at all.
        if (leave == u"part")
            QVERIFY(chat.send(QStringLiteral("/part")));
        else if (leave == u"close")
            chat.sidebars()->channelTree()->close(QStringLiteral("#otra"));
        else
            f.line(":bea!b@h KICK #otra ana :fuera");
        // Polled, because the move to the next channel need not be finished when the call returns.
        QTRY_COMPARE(chat.conversation(), "#sala");
        // value() gives 0 for a missing key too, so it does not matter whether the entry was
        // removed or set to 0.
        QCOMPARE(f.scope->read(unreadMessagesProvider).state().value("#sala"), 0);
        QCOMPARE(chat.unreadBadgeCount(), 0);
    }

    // A private conversation is keyed by the lower-cased nick, but the
    // header names the peer as the server spells him, as soon as that is
    // known (his first line, a user list).
    void privateTitleIsTheNickAsTheServerSpellsIt()
    {
        ChatFixture f;
        QVERIFY(f.connect());
        ChatScreenState& chat = f.screen();
        QSignalSpy titles(chat.header(), &ChatHeaderState::titleChanged);
        f.setCurrent("carlos");
        QCOMPARE(chat.title(), "carlos");
        f.line(":CarLos!c@h PRIVMSG ana :hola");
        // One change when "carlos" is put on screen and at least one more when his line shows the
        // spelling "CarLos".
        QVERIFY(titles.count() >= 2);
        QCOMPARE(chat.title(), "CarLos");
        // Only the title takes the new spelling. The key stays lower-case, so drafts, unread
        // counts and history stay with the same conversation.
        QCOMPARE(chat.conversation(), "carlos");

        // From a user list, before any line.
        f.line(":ana!a@h JOIN #sala");
        // 353 carries names of the channel's users and 366 closes the list. HostServ has not
        // written anything, so the list is the only source for the spelling.
        f.line(":irc.test 353 ana = #sala :ana HostServ");
        f.line(":irc.test 366 ana #sala :End of /NAMES list.");
        f.setCurrent("hostserv");
        QTRY_COMPARE(chat.title(), "HostServ");
        f.setCurrent("#sala");
        QCOMPARE(chat.title(), "#sala");
    }

    // Kicked from the current channel, or refused it, the screen moves to
    // the joined channel opened first, not to the first by name.
    void leavingTheCurrentChannelGoesToTheOneOpenedFirst_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::newRow("kick") << ":Bea!b@h KICK #sala ana :fuera";
        // A refusal for a channel that is on screen is handled like a kick: the screen must not
        // stay on a channel it is not in.
        QTest::newRow("refused join") << ":irc.test 474 ana #sala :Cannot join channel (+b)";
    }
    void leavingTheCurrentChannelGoesToTheOneOpenedFirst()
    {
        QFETCH(QString, leave);
        ChatFixture f;
        QVERIFY(f.connect());
        ChatScreenState& chat = f.screen();
        // The order of joining decides the result: "#zeta" was opened first, "#alfa" would come
        // first by name. Going to "#zeta" therefore shows that names play no part.
        for (const char* channel : { "#zeta", "#sala", "#alfa" })
            f.line(QStringLiteral(":ana!a@h JOIN ") + QLatin1String(channel));
        f.setCurrent("#sala");
        f.line(leave);
        QTRY_COMPARE(f.current(), std::optional<QString>("#zeta"));
        QCOMPARE(f.scope->read(lastChannelProvider).state(), std::optional<QString>("#zeta"));
        QCOMPARE(chat.conversation(), QString("#zeta"));
    }

    // --- back action -----------------------------------------------------------------------------------

    // With nothing on screen a second press within 2 s logs out; one after
    // 2.5 s only shows the hint again.
    void backPressesWithoutAConversation_data()
    {
        QTest::addColumn<qint64>("pause");
        QTest::addColumn<int>("hints");
        QTest::addColumn<int>("logins");
        // One millisecond inside the limit: the first press gives the hint, the second logs out
        // without another hint.
        QTest::newRow("second within 2 s") << qint64(1999) << 1 << 1;
        // Here the first press has expired, so the second counts as a new first one: a second hint
        // and no login screen.
        QTest::newRow("second after 2.5 s") << qint64(2500) << 2 << 0;
    }
    // The fixture is not connected and has no conversation, so the back action goes straight to
    // counting presses.
    void backPressesWithoutAConversation()
    {
        QFETCH(qint64, pause);
        QFETCH(int, hints);
        QFETCH(int, logins);
        ChatFixture f;
        ChatScreenState& chat = f.screen();
        QSignalSpy snackBar(&chat, &ChatScreenState::snackBarRequested);
        QSignalSpy login(&chat, &ChatScreenState::loginRequested);
        chat.onBackPress();
        QCOMPARE(chat.backPressCount(), 1);
        f.clock.advance(pause);
        chat.onBackPress();
        QCOMPARE(snackBar.count(), hints);
        for (const auto& args : snackBar) {
            QCOMPARE(args.at(0).toString(), "Pulsa atrás 1 vez más para salir");
            QCOMPARE(args.at(1).toInt(), 1500);
        }
        QCOMPARE(login.count(), logins);
        // The counter is back at 0 after a logout. After the long pause it is 1 and not 2, because
        // the late press started the count again.
        QCOMPARE(chat.backPressCount(), logins ? 0 : 1);
    }

    // Open pickers close first, and nothing else happens.
    void backPressClosesThePickers()
    {
        // Both pickers are open, and a single press has to close the two of them.
        ChatFixture f;
        ChatScreenState& chat = f.screen();
        chat.setShowGifPicker(true);
        chat.setShowFormatToolbar(true);
        QSignalSpy snackBar(&chat, &ChatScreenState::snackBarRequested);
        chat.onBackPress();
        QVERIFY(!chat.showGifPicker());
        QVERIFY(!chat.showFormatToolbar());
        // The press was spent on the pickers, so it does not count as the first of the two that
        // log out.
        QCOMPARE(chat.backPressCount(), 0);
        QCOMPARE(snackBar.count(), 0);
    }

    // In a conversation the back action asks first: once while the dialog
    // shows; "Salir" logs out, "Cancelar" does not.
    void backPressInAConversationAsks()
    {
        // A conversation is on screen but there is no connection. The login request is therefore
        // expected within the call, without moving the clock.
        ChatFixture f;
        f.setCurrent("#a");
        ChatScreenState& chat = f.screen();
        QSignalSpy dialog(&chat, &ChatScreenState::backExitDialogRequested);
        QSignalSpy login(&chat, &ChatScreenState::loginRequested);
        chat.onBackPress();
        // The dialog is still open, so this press must not ask for a second one.
        chat.onBackPress();
        QCOMPARE(dialog.count(), 1);
        QVERIFY(chat.exitDialogOpen());
        // The screen learns the answer through this call: false is "Cancelar", true is "Salir". It
        // also clears the open flag, without which the next press would not ask again.
        chat.backExitDialogClosed(false);
        QVERIFY(!chat.exitDialogOpen());
        QCOMPARE(login.count(), 0);
        chat.onBackPress();
        QCOMPARE(dialog.count(), 2);
        chat.backExitDialogClosed(true);
        QCOMPARE(login.count(), 1);
    }

    // --- inactivity --------------------------------------------------------------------------------------

    void inactivityReminder()
    {
        // Follows the reminder over several periods: the first time to the millisecond, its
        // repetition, the pause in the background and the new start afterwards.
        ChatFixture f;
        ChatScreenState& chat = f.screen();
        QSignalSpy snackBar(&chat, &ChatScreenState::snackBarRequested);
        f.clock.advance(ChatScreenState::kInactivityMs - 1);
        QCOMPARE(snackBar.count(), 0);
        f.clock.advance(1);
        QCOMPARE(snackBar.count(), 1);
        QCOMPARE(snackBar.first().at(0).toString(), "Llevas un rato sin escribir. ¿Seguimos ahí?");
        QCOMPARE(snackBar.first().at(1).toInt(), 4000);
        // Nobody has written in the meantime, so a second full period brings the reminder again:
        // it repeats and is not a one-time hint.
        f.clock.advance(ChatScreenState::kInactivityMs);
        QCOMPARE(snackBar.count(), 2);

        // In the background it waits until the application is back.
        f.clock.advance(ChatScreenState::kInactivityMs / 2);
        // Half of a period has gone by when the application leaves the foreground. Three more
        // periods then pass without a reminder.
        chat.didChangeAppLifecycleState(Qt::ApplicationInactive);
        f.clock.advance(ChatScreenState::kInactivityMs * 3);
        QCOMPARE(snackBar.count(), 2);
        // Coming back starts a whole new period. The half that ran before the pause is not
        // credited: one millisecond short of the full time there is still no third reminder.
        chat.didChangeAppLifecycleState(Qt::ApplicationActive);
        f.clock.advance(ChatScreenState::kInactivityMs - 1);
        QCOMPARE(snackBar.count(), 2);
        f.clock.advance(1);
        QCOMPARE(snackBar.count(), 3);
    }

    // --- start-up and tear-down ------------------------------------------------------------------------

    // The screen starts its services and leaves every engine list as it
    // found it, the voice room under the own nick included.
    void startUpAndTearDown()
    {
        // Runs two screens one after the other. The first lets state entries with lasting
        // listeners register, so the counts taken after its end are a baseline that the second
        // screen must restore exactly. The web API, the notifications and the radio player are
        // test doubles installed before either screen is built.
        ChatFixture f;
        QVERIFY(f.connect());
        // The voice rooms' web API (after the connection, which points the
        // deployment at its server): one room, and every action accepted.
        FakeNetworkWebApi api;
        QVERIFY2(api.isReady(), qPrintable(api.errorString()));
        api.http().route("GET", VoiceChannelService::kPath,
                         FakeHttpServer::Response::json(R"({"rooms":[{"id":"sala-voz","name":"Charla"}]})"));
        api.http().route("POST", VoiceChannelService::kPath, FakeHttpServer::Response::json(R"({"ok":true})"));
        // Gives what tells the requests apart: the query for a GET, the body for other methods.
        // Requests to other paths are left out.
        const auto voiceRequests = [&api](const QByteArray& method) {
            QList<QByteArray> out;
            for (const FakeHttpServer::Request& r : api.http().requests())
                if (r.path == VoiceChannelService::kPath && r.method == method)
                    out << (method == "GET" ? r.rawQuery.toUtf8() : r.body);
            return out;
        };
        // Set before the screen exists; the check of the engine's default away message further
        // down shows that the screen has passed it on.
        f.scope->read(defaultAwayMessageProvider).set(QStringLiteral("comiendo"));
        QVERIFY(f.scope->install(notificationServiceProvider, std::make_unique<RecordingNotificationService>()));
        // Counts how often the service asks for a player. The first screen's player is dropped at
        // its end, so the second needs a new one and the total is 2.
        int playersMade = 0;
        QVERIFY(f.scope->install(radioServiceProvider,
                                 std::make_unique<RadioService>(f.scope->time(), f.scope->read(soundServiceProvider), [&] {
                                     ++playersMade;
                                     return std::make_unique<FakeStreamPlayer>(f.clock, FakeStreamPlayer::Script {});
                                 })));
        // A first screen reads the state entries that register for good.
        // Its first room list is awaited while it stands: over a real HTTPS
        // connection, on a busy machine, the request may not have left yet,
        // and counting it after the screen's end would race with that.
        f.screen();
        QTRY_COMPARE_WITH_TIMEOUT(voiceRequests("GET").size(), 1, 20'000);
        f.chat.reset();
        // Taken between the two screens, when only the lasting listeners are left.
        const QHash<QString, int> before = f.engine().listenerCounts();
        VoiceChannelService& voice = f.scope->read(voiceChannelsProvider);
        QVERIFY(!voice.isPolling()); // the first screen's end stopped it
        RadioService& radio = f.scope->read(radioServiceProvider);
        QVERIFY(!radio.hasPlayer()); // the first screen's stop dropped it
        // The cast holds because this very type was installed for the provider above.
        auto& notifications = static_cast<RecordingNotificationService&>(f.scope->read(notificationServiceProvider));
        QCOMPARE(voiceRequests("GET").size(), 1);

        ChatScreenState& chat = f.screen();
        QVERIFY(voice.isPolling());
        // The second list request shows that polling started again with the new screen; both
        // requests ask for the same list.
        QTRY_COMPARE_WITH_TIMEOUT(voiceRequests("GET"), (QList<QByteArray> { "action=list", "action=list" }), 20'000);
        QVERIFY(radio.hasPlayer());
        QCOMPARE(playersMade, 2);
        QCOMPARE(notifications.initializeRequests(), 2);
        QVERIFY(chat.pointsService()->isRunning());
        QCOMPARE(chat.pointsService()->balance(), 0);
        QCOMPARE(f.engine().defaultAwayMessage(), QStringLiteral("comiendo"));

        const QHash<QString, int> during = f.engine().listenerCounts();
        // The least number of listeners the screen adds per kind. The loop compares with "at
        // least", so a further listener does not break the test; it is the tear-down check that is
        // exact.
        const QHash<QString, int> added {
            { "typing", 1 },
            { "avatarChanged", 1 },
            { "userList", 1 },
            { "topic", 1 },
            { "message", 2 },
            { "connection", 1 },
            { "nickChange", 1 },
            { "kick", 1 },
            { "joinFail", 1 },
            { "invite", 1 },
            { "ircOpIdentified", 1 },
            { "lag", 1 },
            { "poke", 1 },
            { "kiss", 1 },
            { "action", 1 },
            { "awayStatus", 1 },
            { "helpChannelJoin", 1 },
            { "werewolfChannelJoin", 1 },
        };
        for (auto it = added.cbegin(); it != added.cend(); ++it)
            QVERIFY2(during.value(it.key()) >= before.value(it.key()) + it.value(), qPrintable(it.key()));
        // The connection log takes the lines itself; the screen adds no
        // debug listener, which would have every line masked for nothing.
        QCOMPARE(during.value("debugLog"), before.value("debugLog"));
        QVERIFY(f.engine().receivedLineSink() == &f.scope->read(debugLogProvider));

        // The rooms come over the network, so the list has to arrive before its first room can be
        // joined.
        QTRY_VERIFY(!voice.rooms().isEmpty());
        std::optional<QString> role;
        // The answer comes later through the callback, which writes to the local role. The test
        // waits for it, so that the screen ends while the room is really joined.
        voice.joinRoom(voice.rooms().value(0), QStringLiteral("ana"), QString(), QString(), nullptr,
                       [&](const std::optional<QString>& r) { role = r; });
        QTRY_COMPARE(role, std::optional<QString>(QStringLiteral("voice")));
        QCOMPARE(voice.joinedRoom(), std::optional<QString>(QStringLiteral("sala-voz")));
        // Destroys the screen, and with it the object chat refers to; from here on only the engine
        // and the services are looked at.
        f.chat.reset();
        // Exact equality: a listener left behind, or one removed that was there before, fails
        // here.
        QCOMPARE(f.engine().listenerCounts(), before);
        QVERIFY(!voice.joinedRoom());
        QVERIFY(!voice.isPolling());
        QVERIFY(!voice.hasHeartbeat());
        // Two posts: the join from above and the leave that the screen's end sends. The second is
        // polled, since it goes out over the network.
        QTRY_COMPARE(voiceRequests("POST").size(), 2);
        // The body is compared as bytes, so the order of the JSON keys counts as well as their
        // values.
        QCOMPARE(voiceRequests("POST").last(), QByteArray(R"({"action":"leave","room":"sala-voz","nick":"ana"})"));
        QVERIFY(!radio.hasPlayer());
    }

    // The video features' profile of the own nick: an IRC operator's role
    // when the server accepted our OPER.
    void userProfile_data()
    {
        QTest::addColumn<bool>("ownNick");
        QTest::addColumn<bool>("oper");
        // The role as an int, or an invalid QVariant when there must be no profile at all.
        QTest::addColumn<QVariant>("role");
        QTest::newRow("user") << true << false << QVariant(int(UserRole::user));
        QTest::newRow("IRC operator") << true << true << QVariant(int(UserRole::ircop));
        QTest::newRow("no own nick") << false << false << QVariant();
    }
    // The nick and the operator status are settled before the screen is built, so the profile has
    // to come from the state the screen finds and not from a later event.
    void userProfile()
    {
        QFETCH(bool, ownNick);
        QFETCH(bool, oper);
        QFETCH(QVariant, role);
        ChatFixture f;
        if (ownNick)
            QVERIFY(f.connect());
        // 381 is the server's reply to an accepted OPER. The role follows from this line; the nick
        // alone gives a plain user.
        if (oper)
            f.line(":irc.test 381 ana :You are now an IRC operator");
        f.screen();
        const std::optional<UserProfile>& profile = f.scope->read(currentUserProfileProvider).state();
        QCOMPARE(profile.has_value(), role.isValid());
        if (profile) {
            QCOMPARE(profile->nick(), "ana");
            QCOMPARE(int(profile->role()), role.toInt());
        }
    }

    // The version label, and a gone screen that leaves its timers undone.
    void versionLabelAndGoneScreen()
    {
        ChatFixture f;
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
        ChatScreenState& chat = f.screen();
        QCOMPARE(chat.appVersionLabel(), "v1.2.3");
        // The version belongs to the whole process and would outlive this test, so it is cleared
        // once the label has been read.
        QCoreApplication::setApplicationVersion(QString());
        // Leaves the first join waiting for its delay when the screen is destroyed on the next
        // line.
        chat.start(800);
        f.chat.reset();
        f.clock.advance(ChatScreenState::kInactivityMs * 2); // must not reach the gone screen
        // A join that still ran would have put a channel on screen, so an unset conversation shows
        // that the pending timer did nothing.
        QVERIFY(!f.current());
    }

    // --- the registration notice the message list keeps -----------------------------------------------

    // Lines that arrive while the reader has scrolled up are counted; a
    // switch of conversation starts the count again at the newest line.
    void unseenCounter()
    {
        // Both channels are joined beforehand, so joinChannel() only selects them and no answer
        // from the server is needed.
        ChatFixture f;
        QVERIFY(f.connect());
        f.line(":ana!a@h JOIN #a");
        f.line(":ana!a@h JOIN #b");
        ChatScreenState& chat = f.screen();
        chat.joinChannel("#a");
        f.line(":bea!b@h PRIVMSG #a :uno");
        // The list is still at its bottom, where a new line is seen at once and does not count.
        QCOMPARE(chat.unseenMessageCount(), 0);

        QSignalSpy unseen(chat.timeline(), &ChatTimelineState::unseenChanged);
        chat.setScrolledAwayFromBottom(true);
        for (int i = 0; i < 3; ++i)
            f.line(QStringLiteral(":bea!b@h PRIVMSG #a :%1").arg(i));
        f.line(":bea!b@h PRIVMSG #b :en otra");
        // The three lines of "#a" count; the one in "#b" does not, since only the conversation on
        // screen matters.
        QCOMPARE(chat.unseenMessageCount(), 3);
        QVERIFY(!unseen.isEmpty());

        chat.joinChannel("#b");
        QCOMPARE(chat.unseenMessageCount(), 0);
        // The scroll flag is reset together with the count. Otherwise the first line in "#b" would
        // be counted as unseen although the list stands at its newest line.
        QVERIFY(!chat.scrolledAwayFromBottom());
    }

    // What the network sends is never trusted: a crowded channel, long
    // names and topics, markup in text, and events about conversations the
    // screen does not know leave it working and showing plain text.
    void hostileInput()
    {
        // Feeds all of it into one screen in turn, so the checks at the end speak of a screen that
        // has been through the crowd, the long texts and the unknown channel together.
        ChatFixture f;
        QVERIFY(f.connect());
        ChatScreenState& chat = f.screen();
        f.line(":ana!a@h JOIN #big");
        chat.joinChannel("#big");

        constexpr int kUsers = 5000;
        // 50 name replies of 100 nicks each, u0 to u4999. The list counts as complete only with
        // the 366 after the loop.
        for (int first = 0; first < kUsers; first += 100) {
            QStringList names;
            for (int i = first; i < first + 100; ++i)
                names << QStringLiteral("u%1").arg(i);
            f.line(":irc.test 353 ana = #big :" + names.join(' '));
        }
        f.line(":irc.test 366 ana #big :End of /NAMES list.");
        // One more than the names sent: ana joined herself and is not among the nicks of the
        // replies.
        QCOMPARE(chat.userCount(), kUsers + 1);

        const QString longNick = QString(500, u'n');
        const QString markup = QStringLiteral("<img src=\"http://127.0.0.1:9/x.png\"> & <b>no</b>");
        f.line(":ana!a@h TOPIC #big :" + QString(500, u't') + markup);
        f.line(":" + longNick + "!x@h PRIVMSG #big :" + markup);
        // Events for "#nope", a channel that was not joined, and a nick change and a quit of a
        // user the screen has not seen.
        for (const char* unknown : { ":x!x@h TOPIC #nope :tema", ":x!x@h PART #nope", ":x!x@h KICK #nope bea :fuera",
                                     ":irc.test 353 ana = #nope :a b", ":x!x@h MODE #nope +o a",
                                     ":x!x@h NICK :y", ":x!x@h QUIT :adiós" })
            f.line(QString::fromLatin1(unknown));

        VisibleMessagesModel& rows = *chat.messages();
        QVERIFY(rows.rowCount() > 0);
        // The last row is still the long nick's message, so none of the unknown events added a row
        // to this conversation.
        const QModelIndex last = rows.index(rows.rowCount() - 1);
        QCOMPARE(last.data(VisibleMessagesModel::NickRole).toString(), longNick);
        const QString styled = last.data(VisibleMessagesModel::StyledTextRole).toString();
        // The tags must not survive as markup, or the view would format the text and fetch the
        // image. The next check wants them in escaped form, so the text is shown and not just cut
        // out.
        QVERIFY2(!styled.contains("<img") && !styled.contains("<b>no"), qPrintable(styled));
        QVERIFY(styled.contains("&lt;img"));
        QCOMPARE(chat.view(), QStringLiteral("chat"));
        QCOMPARE(chat.conversation(), QStringLiteral("#big"));
    }

    // The own avatar takes the nick's colour, and follows the nick.
    void ownAvatarColor()
    {
        // The expected colours come from the same function that colours nicks elsewhere, so the
        // test ties the avatar to the nick's colour without fixing a value. Without a nick the
        // colour is invalid.
        ChatFixture f;
        ChatScreenState& chat = f.screen();
        QVERIFY(!chat.ownAvatarColor().isValid());
        QSignalSpy changed(chat.header(), &ChatHeaderState::ownAvatarColorChanged);
        f.scope->read(currentNicknameProvider).set(QStringLiteral("Nube"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(chat.ownAvatarColor(), displayColorForNick(QStringLiteral("Nube"), *f.scope));
        f.scope->read(currentNicknameProvider).set(QStringLiteral("Brezo"));
        QCOMPARE(chat.ownAvatarColor(), displayColorForNick(QStringLiteral("Brezo"), *f.scope));
    }

    void registrationNotices_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("notice");
        QTest::newRow("not registered") << "NickServ"
                                        << "Tu nick no está registrado" << true;
        // The bare name "nick" is accepted like "NickServ", and the "Nick" of the next row shows
        // that case does not matter.
        QTest::newRow("identify") << "nick"
                                  << "Usa IDENTIFY para identificarte" << true;
        QTest::newRow("e-mail") << "Nick"
                                << "Revisa tu dirección de email" << true;
        // The name has to match as a whole. The text would pass, so it is the sender alone that
        // makes this row false.
        QTest::newRow("a sender with nick in it is not the service") << "supernick"
                                                                     << "para registrar tu nick" << false;
        QTest::newRow("other sender") << "bea"
                                      << "para registrar tu nick" << false;
        // The reverse case: the right sender with a text that has nothing to do with registration.
        // Sender and text must both fit.
        QTest::newRow("other text") << "NickServ"
                                    << "Hola" << false;
    }
    // Calls the check directly on a message built by hand; no fixture or connection is involved.
    void registrationNotices()
    {
        QFETCH(QString, sender);
        QFETCH(QString, text);
        QFETCH(bool, notice);
        // Every sender here speaks from the services' host: only the name decides.
        QCOMPARE(isNickRegistrationMessage(IRCMessage(sender, sender.toLower(), text, kT0, { .isFromService = true })), notice);
    }
};

// The moc file is included after this line because the Q_OBJECT class is defined in this source
// file and not in a header.
WL_TEST_GUILESS_MAIN(TstChatScreenState)
#include "tst_chat_screen_state.moc"
