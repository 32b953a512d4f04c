// The message area: what it shows, its background layers, the loading and
// typing lines, the pinned strip, the scroll rules, the pending messages'
// buttons and the pickers' results.

#include "../../../services/irc/unreachable_state.h"
#include "../chat_area_fixture.h"
#include "../chat_fixture.h"
#include "models/app_theme.h"
#include "providers/composer_preference_providers.h"
#include "providers/connection_state_providers.h"
#include "providers/conversation_list_providers.h"
#include "providers/message_format_preferences_provider.h"
#include "providers/messages_provider.h"
#include "providers/theme_provider.h"
#include "recording_shell.h"
#include "screens/chat/timeline/message_area_state.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>

// Checks the message area's rules at two levels: tables that call its static functions directly,
// and scenarios that feed in server lines or change providers and then read back state, model
// roles, signals and lines written to the server. Scenarios that need only providers build a
// ScopeFixture, those that need a connection a ChatAreaFixture, and those that need the screen
// around the area a ChatFixture. Where a connection is used, connect() comes before the first
// server line, and a channel is joined before the area is expected to show it as open. Declaring
// ScrollStep as a metatype lets a table carry it as a column.
Q_DECLARE_METATYPE(MessageAreaState::ScrollStep)

namespace {

// Pins and pending messages are stamped kT0, kT0 + 1 and so on, which keeps their order explicit
// and independent of the wall clock.
constexpr qint64 kT0 = ManualTimeSource::kDefaultStartMs;

// The id is the handle sendPendingNow and removePending take, so two pending messages in one
// scenario need different ids; the default suits only a single one.
IRCMessage pending(const QString& text, qint64 t, std::optional<int> delay, const QString& id = "p")
{
    return IRCMessage("ana", "#sala", text, t, { .isPending = true, .pendingId = id, .delaySeconds = delay });
}

// The screen's counter as the message area sees it.
struct Counter {
    // The hooks hold a pointer to this object, so it must not be moved or destroyed while the area
    // may still call them.
    bool away = false;
    int unseen = 0;
    // Holds only the changes, in call order; reading away or unseen leaves no entry, so a repeated
    // mark or clear would show up as an extra string.
    QStringList calls;
    // The four callables are matched by position: read away, read unseen, mark away, clear.
    // Clearing resets both values, because scrollStep asks for a clear when either of them is
    // still set.
    MessageAreaState::NewMessageCounter hooks()
    {
        return { [this] { return away; }, [this] { return unseen; },
                 [this] {
                     calls << "away";
                     away = true;
                 },
                 [this] {
                     calls << "clear";
                     away = false;
                     unseen = 0;
                 } };
    }
};

// Relies on the text being the signal's first argument. That holds for both signals passed here,
// the area's snackBarRequested and the router's answeredUnavailable; further arguments such as the
// duration are ignored.
QStringList snackTexts(const QSignalSpy& spy)
{
    QStringList out;
    for (const QList<QVariant>& args : spy)
        out << args.at(0).toString();
    return out;
}

// The channel name is compared exactly, letter case included, and one matching line of whatever
// kind is enough. It serves to prove that a scenario starts with something in the store.
bool storeHolds(MessagesNotifier& store, const QString& channel)
{
    return std::any_of(store.state().cbegin(), store.state().cend(), [&](const IRCMessage& m) { return m.channel() == channel; });
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for its
// namesake, which then runs once per row. The class has no fields, so slots share nothing through
// it and a new one can go anywhere.
class TstMessageAreaState : public QObject {
    Q_OBJECT

private slots:
    // The offset is the distance from the newest message, so 0 is the bottom of the list. Rows
    // come in pairs around the limits: 24 against 24.5 px for being away, and 800 against 799 of
    // 1000, which is 80 percent of the extent, for older history.
    void scrollStep_data()
    {
        using Step = MessageAreaState::ScrollStep;
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("extent");
        QTest::addColumn<bool>("away");
        QTest::addColumn<int>("unseen");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<Step>("step");
        QTest::newRow("24 px: still at the newest") << 24.0 << 5000.0 << false << 0 << "#sala" << Step {};
        QTest::newRow("24.5 px: away") << 24.5 << 5000.0 << false << 0 << "#sala" << Step { .markAway = true };
        // Already away, so nothing is marked again; 300 of 5000 is also far below the 4000 at
        // which older history would be asked for.
        QTest::newRow("away already") << 300.0 << 5000.0 << true << 2 << "#sala" << Step {};
        QTest::newRow("back within 24 px") << 3.0 << 5000.0 << true << 2 << "#sala" << Step { .clear = true };
        // The count alone must trigger the clear. If only the away flag were looked at, a count
        // left over at the bottom would stay on the badge.
        QTest::newRow("unseen left at the newest") << 0.0 << 5000.0 << false << 1 << "#sala" << Step { .clear = true };
        // Every ordered comparison with NaN is false, so the rule has to treat "not within 24 px"
        // as away. Writing it as "greater than 24" would turn this row's result round.
        QTest::newRow("not a number: away") << std::nan("") << 5000.0 << false << 0 << "#sala" << Step { .markAway = true };
        QTest::newRow("800 of 1000: older history") << 800.0 << 1000.0 << true << 0 << "#sala" << Step { .loadOlder = true };
        QTest::newRow("799 of 1000: not yet") << 799.0 << 1000.0 << true << 0 << "#sala" << Step {};
        // 1000 of 1000 is well past the 80 percent mark, so only the kind of conversation keeps
        // the request back.
        QTest::newRow("private: never") << 1000.0 << 1000.0 << true << 0 << "beto" << Step {};
        // With an extent of 0, an offset of 0 already meets 80 percent of it, so a list that
        // cannot scroll needs its own exclusion or it would ask for history at once.
        QTest::newRow("too short to scroll: never") << 0.0 << 0.0 << false << 0 << "#sala" << Step {};
        QTest::newRow("no conversation") << 1000.0 << 1000.0 << true << 0 << "" << Step {};
    }
    void scrollStep()
    {
        QFETCH(double, offset);
        QFETCH(double, extent);
        QFETCH(bool, away);
        QFETCH(int, unseen);
        QFETCH(QString, conversation);
        QFETCH(MessageAreaState::ScrollStep, step);
        const auto got = MessageAreaState::scrollStep(offset, extent, away, unseen, conversation);
        // The flags are compared one by one, so a failure names the flag that differs.
        QCOMPARE(got.markAway, step.markAway);
        QCOMPARE(got.clear, step.clear);
        QCOMPARE(got.loadOlder, step.loadOlder);
    }

    // The rules applied: the screen's counter moves, the store is asked
    // for the page before the oldest message of a channel only; the badge
    // sends the list back to the newest message.
    void scrollingMovesTheCounterAndAsksForHistory()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        MessagesNotifier& store = f.scope->read(messagesProvider);
        // In IRCv3 a client may use an extension once the server has acknowledged its capability,
        // so this line has to come before the scrolls that should produce CHATHISTORY.
        f.line(":irc.test CAP ana ACK :draft/chathistory");
        f.joined("#sala");
        // Gives the private conversation a line with a msgid, so the missing request further down
        // cannot be put down to there being no message to start from.
        f.line("@msgid=p1 :beto!b@h.example PRIVMSG ana :privado");
        QVERIFY(storeHolds(store, "#sala"));
        MessageAreaState area(*f.scope);
        Counter counter;
        area.setCounter(counter.hooks());
        QSignalSpy toNewest(&area, &MessageAreaState::scrollToNewestRequested);

        // A private conversation scrolled to its far end marks the counter away but asks for
        // nothing. Once the channel stands at offset 0 the counter has been cleared, which
        // accounts for the first two entries, "away" and "clear".
        area.setConversation("beto");
        area.onChatScroll(1000, 1000);
        area.setConversation("#sala");
        area.onChatScroll(0, 0);
        QCOMPARE(f.written("^CHATHISTORY"), QStringList {});
        // 24.5 px adds the second "away" without a request. The next scroll, 800 of 1000, sends
        // the one request and adds no entry, because the counter is away by then.
        area.onChatScroll(24.5, 1000);
        area.onChatScroll(800, 1000);
        // The page before the oldest message held (the join notice).
        const QStringList asked = f.written("^CHATHISTORY");
        QCOMPARE(asked.size(), 1);
        // Only the start of the line is compared, since this scenario does not set the id of the
        // join notice that ends it.
        QVERIFY(asked.first().startsWith("CHATHISTORY BEFORE #sala msgid="));
        QCOMPARE(counter.calls, QStringList({ "away", "clear", "away" }));
        // Set by hand because this stand-alone counter does not count arriving messages; only the
        // real screen does that.
        counter.unseen = 3;
        // The scroll signal goes out on each jump, but the clear happens only when there is
        // something to reset: the second jump raises toNewest to 2 while calls stays at 4.
        area.jumpToBottom();
        QCOMPARE(toNewest.count(), 1);
        QCOMPARE(counter.calls, QStringList({ "away", "clear", "away", "clear" }));
        QCOMPARE(counter.unseen, 0);
        area.jumpToBottom(); // nothing left to clear
        QCOMPARE(toNewest.count(), 2);
        QCOMPARE(counter.calls.size(), 4);
    }

    // In the screen: the list's rows are the visible messages newest first;
    // scrolling away and back moves the screen's counter, which counts what
    // arrives meanwhile and starts again with another conversation.
    void screenCountsWhatArrivesWhileAway()
    {
        // Uses the real screen in place of Counter, so the hooks the screen installs are covered
        // as well. Both channels are joined first, so the later switch to #otra moves between two
        // open conversations.
        ChatFixture f;
        QVERIFY(f.connect());
        f.line(":ana!a@h.example JOIN #sala");
        f.line(":ana!a@h.example JOIN #otra");
        f.setCurrent("#sala");
        ChatScreenState& chat = f.screen();
        MessageAreaState& area = *chat.messageArea();
        QCOMPARE(area.conversation(), "#sala");
        QCOMPARE(chat.topicBar()->conversation(), "#sala");
        const auto say = [&](const QString& text) { f.line(":beto!b@h.example PRIVMSG #sala :" + text); };
        say("uno");
        say("dos");
        QCOMPARE(area.rows()->rowCount(), chat.messages()->rowCount());
        // Row 0 is the newest line, so "dos", sent last, comes before "uno". Code that addresses
        // rows by number depends on this order.
        QCOMPARE(area.rows()->messageAtRow(0)->message(), "dos");

        area.onChatScroll(24.5, 1000);
        QVERIFY(chat.scrolledAwayFromBottom());
        say("tres");
        say("cuatro");
        say("cinco");
        // Only the three lines sent after the scroll count; "uno" and "dos" arrived while the list
        // was at the newest message.
        QCOMPARE(chat.unseenMessageCount(), 3);
        // Exactly 24 px already counts as back at the newest message, so the reader need not reach
        // 0 for the count to be reset.
        area.onChatScroll(24, 1000);
        QVERIFY(!chat.scrolledAwayFromBottom());
        QCOMPARE(chat.unseenMessageCount(), 0);

        area.onChatScroll(500, 1000);
        say("seis");
        QCOMPARE(chat.unseenMessageCount(), 1);
        area.jumpToBottom();
        QCOMPARE(chat.unseenMessageCount(), 0);
        area.onChatScroll(500, 1000);
        say("siete");
        QCOMPARE(chat.unseenMessageCount(), 1);
        // Switching resets the counter with no scroll event in between. Otherwise the line "siete"
        // of #sala would still be counted on the badge over #otra.
        f.setCurrent("#otra");
        QVERIFY(!chat.scrolledAwayFromBottom());
        QCOMPARE(chat.unseenMessageCount(), 0);
        QCOMPARE(area.conversation(), "#otra");
    }

    // The message area's text scale: the screen's step times the
    // conversation kind's font size / 15.
    void messageTextScale()
    {
        ChatFixture f;
        // Stored before the screen is created and before the clock fires the load, so the size
        // arrives the way a saved preference does.
        f.prefs.setValue(MessageFormatPreferencesNotifier::kPrivateFontSizeKey, 18.0);
        f.setCurrent("bea");
        ChatScreenState& chat = f.screen();
        f.clock.fireDue(); // stored values load
        f.scope->read(chatFontSizeProvider).setFontSize(2);
        // 18 / 15 is 1.2 and step 2 contributes 1.15, so the product is 1.38. Rounding to whole
        // hundredths keeps floating-point noise out of the comparison.
        QCOMPARE(qRound(chat.textScale() * chat.fontSizeFactor() * 100), 138);
        f.setCurrent("#sala");
        f.scope->read(chatFontSizeProvider).setFontSize(1);
        // No size is stored for channels, so at step 1 the product is exactly 1.0; the private
        // size of 18 must not carry over to a channel.
        QCOMPARE(chat.textScale() * chat.fontSizeFactor(), 1.0);
    }

    // Clearing a channel's stored history from the topic bar empties the
    // view, the lines preloaded when the screen joined it included.
    void clearedChannelLeavesTheView()
    {
        ChatFixture f;
        QVERIFY(f.connect());
        MessagesNotifier& store = f.scope->read(messagesProvider);
        // Both lines arrive before the join, so the store has them when the screen enters the
        // channel and copies them into its preloaded history. Sent after the join, they would not
        // exercise that copy.
        f.line("@msgid=a1 :beto!b@h.example PRIVMSG #sala :antes");
        f.line("@msgid=a2 :beto!b@h.example PRIVMSG #sala :de entrar");
        QVERIFY(storeHolds(store, "#sala"));
        ChatScreenState& chat = f.screen();
        chat.joinChannel("#sala");
        f.line(":ana!a@h.example JOIN #sala");
        QCOMPARE(chat.preloadedHistory().value("#sala").size(), 2);
        // A lower bound rather than an exact count, because joining can add lines of its own, such
        // as the join notice.
        QVERIFY(chat.messages()->rowCount() >= 2);
        TopicBarState& bar = *chat.topicBar();
        // The request comes first and the confirmation second, as in the dialog. The preloaded
        // copy has to go along with the stored lines, or the two old messages would still fill the
        // view.
        bar.requestClearHistory();
        bar.confirmClearChannelHistory();
        QVERIFY(!chat.preloadedHistory().contains("#sala"));
        QCOMPARE(chat.messages()->rowCount(), 0);
        QCOMPARE(chat.messageArea()->rows()->rowCount(), 0);
    }

    // 99 is the last count shown as it is; from 100 on the text stays "99+", which keeps the
    // badge's width bounded.
    void badgeText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "1";
        QTest::newRow("99") << 99 << "99";
        QTest::newRow("100") << 100 << "99+";
    }
    void badgeText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(MessageAreaState::badgeText(count), text);
    }

    // An image replaces the theme's own background, so both image rows expect an empty themed
    // value. Of those two, only the light theme gets the fixed light base; the dark one keeps its
    // own colour. The idle clock is independent of this and appears over the "ascii" background.
    void background_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("lightBase"); // 0xFFDDDDDD rather than the theme's background
        QTest::addColumn<QString>("themed");
        QTest::addColumn<bool>("idleClock");
        QTest::newRow("dark theme, no image") << "Oscuro"
                                              << "#sala"
                                              << "" << false << "ascii" << false;
        QTest::newRow("light theme with an image") << "Claro"
                                                   << "#sala"
                                                   << "https://img.example/f.png" << true << "" << false;
        QTest::newRow("dark theme with an image") << "Oscuro"
                                                  << "#sala"
                                                  << "https://img.example/f.png" << false << "" << false;
        QTest::newRow("Lumenfall") << "Lumenfall"
                                   << "#sala"
                                   << "" << false << "lumenfall" << false;
        QTest::newRow("Corvane") << "Corvane"
                                 << "#sala"
                                 << "" << false << "corvane" << false;
        QTest::newRow("idle clock, any case") << "Oscuro"
                                              << "#IDLE"
                                              << "" << false << "ascii" << true;
    }
    void background()
    {
        QFETCH(QString, theme);
        QFETCH(QString, conversation);
        QFETCH(QString, image);
        QFETCH(bool, lightBase);
        QFETCH(QString, themed);
        QFETCH(bool, idleClock);
        ScopeFixture f;
        const auto row = AppTheme::indexOf(theme);
        // Checked before it is dereferenced below, so a theme name in the table that does not
        // exist fails here and is not used as an index.
        QVERIFY(row);
        const AppTheme chosen = AppTheme::themes().at(*row);
        // The theme and the image are set before the area is built, so this covers what it reads
        // at the start, not how it reacts to a later change.
        f.scope->read(themeProvider).selectTheme(chosen);
        if (!image.isEmpty())
            f.scope->read(channelBackgroundProvider).setBackgroundForChannel(conversation, image);
        MessageAreaState area(*f.scope);
        area.setConversation(conversation);
        QCOMPARE(area.backgroundImage(), image);
        // QColor built from a QRgb ignores the alpha byte and is opaque, while fromRgba keeps it,
        // so a theme's transparency would be compared too.
        QCOMPARE(area.baseColor(), lightBase ? QColor(0xFFDDDDDD) : QColor::fromRgba(chosen.background()));
        QCOMPARE(area.themedBackground(), themed);
        QCOMPARE(area.showIdleClock(), idleClock);
    }

    // The idle clock follows the conversation shown: moving to "#idle" from
    // an ordinary channel shows it and moving away hides it, each time
    // with the property's own change signal (what the screen binds to),
    // while the background itself stays the same.
    void idleClockFollowsTheConversation_data()
    {
        // The two lists run in parallel: shown[i] is the expected state after moving to
        // conversations[i], so they must have the same length.
        QTest::addColumn<QStringList>("conversations");
        QTest::addColumn<QList<bool>>("shown");
        QTest::newRow("to #idle and back") << QStringList { "#sala", "#idle", "#sala" } << QList<bool> { false, true, false };
        QTest::newRow("first conversation") << QStringList { "#idle" } << QList<bool> { true };
        QTest::newRow("another letter case") << QStringList { "#sala", "#IDLE", "#Idle" } << QList<bool> { false, true, true };
        // "#idlers" guards against a match on the beginning of the name and "idle" against
        // ignoring the channel prefix.
        QTest::newRow("only the exact name") << QStringList { "#idle", "#idlers", "#idle", "idle" }
                                             << QList<bool> { true, false, true, false };
        QTest::newRow("to a private conversation") << QStringList { "#idle", "Ana" } << QList<bool> { true, false };
        QTest::newRow("to no conversation") << QStringList { "#idle", "" } << QList<bool> { true, false };
    }
    void idleClockFollowsTheConversation()
    {
        QFETCH(QStringList, conversations);
        QFETCH(QList<bool>, shown);
        ScopeFixture f;
        MessageAreaState area(*f.scope);
        // Looked up by name through the meta-object, the way a binding finds it. The notify signal
        // is checked before the spy is built on it, because a property without one would never
        // refresh a binding.
        const QMetaProperty property
            = area.metaObject()->property(area.metaObject()->indexOfProperty("showIdleClock"));
        QVERIFY(property.hasNotifySignal());
        QSignalSpy notified(&area, property.notifySignal());
        QSignalSpy background(&area, &MessageAreaState::backgroundChanged);
        bool before = property.read(&area).toBool();
        for (int i = 0; i < conversations.size(); ++i) {
            notified.clear();
            area.setConversation(conversations.at(i));
            const bool now = property.read(&area).toBool();
            QCOMPARE(now, shown.at(i));
            QCOMPARE(MessageAreaState::showsIdleClock(conversations.at(i)), shown.at(i));
            // A signal is demanded only when the value really changed. Going from "#IDLE" to
            // "#Idle" leaves it true, and a signal there is neither required nor refused.
            if (now != before)
                QVERIFY2(!notified.isEmpty(), qPrintable(conversations.at(i)));
            before = now;
        }
        // This spy is not cleared inside the loop, so the zero covers all the moves of the row
        // together.
        QCOMPARE(background.size(), 0);
    }

    // No conversation, one the user left, one he is in; the loading and
    // typing lines follow only the conversation on screen.
    void whatTheAreaShows()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        f.joined("#sala");
        MessageAreaState area(*f.scope);
        QCOMPARE(area.view(), "empty");
        // Joined as "#sala" but set as "#Sala": matching ignores letter case, and the loading and
        // typing marks made for "#sala" below reach this area too.
        area.setConversation("#Sala");
        QCOMPARE(area.view(), "conversation");
        QSignalSpy view(&area, &MessageAreaState::viewChanged);
        QSignalSpy loading(&area, &MessageAreaState::historyLoadingChanged);
        QSignalSpy typing(&area, &MessageAreaState::typingChanged);

        f.scope->read(historyLoadingProvider).mark("#otra");
        f.scope->read(typingIndicatorProvider).setTyping("#otra", QString("beto"));
        // Marks for #otra must not even emit a signal here, since a spurious one would make the
        // screen refresh for a conversation it does not show.
        QCOMPARE(loading.count(), 0);
        QCOMPARE(typing.count(), 0);
        f.scope->read(historyLoadingProvider).mark("#sala");
        QVERIFY(area.historyLoading());
        f.scope->read(typingIndicatorProvider).setTyping("#sala", QString("beto"));
        QCOMPARE(area.typingText(), "beto está escribiendo...");
        // Moving the manual clock by exactly the expiry time is enough to drop the notice; no
        // message or "stopped typing" from beto is needed.
        f.clock.advance(TypingIndicatorNotifier::kTypingExpiryMs);
        QCOMPARE(area.typingText(), "");

        f.line(":beto!b@h.example KICK #sala ana :fuera");
        QCOMPARE(area.view(), "left");
        // The title keeps the spelling given to setConversation, not the "#sala" of the KICK line.
        QCOMPARE(area.leftTitle(), "Ya no estás en #Sala");
        // The spy was created after the conversation was set, so the single change is the kick's.
        QCOMPARE(view.count(), 1);
    }

    // A row's own buttons and taps reach the stores and the screen, and a
    // change of the format redraws the rows' look at once.
    void rowButtons()
    {
        ChatFixture f;
        QVERIFY(f.connect());
        f.line(":ana!a@h.example JOIN #sala");
        f.setCurrent("#sala");
        MessageAreaState& area = *f.screen().messageArea();
        f.line(":beto!b@h.example PRIVMSG #sala :hola");
        MessageListRows& rows = *area.rows();
        QTRY_VERIFY(rows.rowCount() > 0);
        // Reads the role afresh on each call; a tile kept in a variable would go on showing the
        // state from before a toggle.
        const auto tile = [&rows] { return rows.index(0).data(MessageListRows::TileRole).value<message_tile::Tile>(); };
        QCOMPARE(rows.messageAtRow(0)->message(), "hola");

        QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
        f.scope->read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat::bubble);
        // The third argument of dataChanged lists the changed roles. TileRole has to be named
        // there, because views use that list to decide what to redraw.
        QVERIFY(std::any_of(changed.cbegin(), changed.cend(), [](const QList<QVariant>& args) {
            return args.at(2).value<QList<int>>().contains(MessageListRows::TileRole);
        }));
        QCOMPARE(tile().kind, "bubble");
        f.scope->read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat::plain);
        QCOMPARE(tile().kind, "plain");
        f.scope->read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat::bubble);

        QVERIFY(!tile().localPinned);
        area.toggleLocalPin(0);
        QCOMPARE(f.scope->read(pinnedMessagesProvider).state().value("#sala").size(), 1);
        QVERIFY(tile().localPinned);
        area.toggleFavourite(0);
        QVERIFY(tile().favourite);
        area.toggleFavourite(0);
        QVERIFY(!tile().favourite);

        QSignalSpy snacks(&area, &MessageAreaState::snackBarRequested);
        area.copyMessage(0);
        QCOMPARE(snackTexts(snacks), QStringList { "Mensaje copiado al portapapeles" });
        QCOMPARE(snacks.at(0).at(1).toInt(), MessageAreaState::kCopySnackBarMs);

        QSignalSpy operations(&area, &MessageAreaState::messageOperationRequested);
        area.openThread(0);
        // Rows 7 and -1 do not exist, and both calls must be silent: the counts below stay at one
        // operation and one snack bar.
        area.openThread(7); // no such row: nothing
        area.copyMessage(-1);
        QCOMPARE(operations.count(), 1);
        QCOMPARE(operations.at(0).at(0).toString(), "thread");
        QCOMPARE(operations.at(0).at(1).toInt(), 0);
        QCOMPARE(snacks.count(), 1);

        // The tap asks the shell for the menu; with no chat screen to open
        // it on, the user is told it cannot open.
        RecordingShell tools(*f.scope, false);
        tools.recordModeration();
        QSignalSpy unavailable(&tools.router(), &shell::Router::answeredUnavailable);
        // Empty and blank nicks are dropped before they reach the shell, so three calls leave a
        // single entry. The refusal is reported by the router's signal, which is why the area's
        // own snack bars stay unchanged.
        area.showUserMenu("beto");
        area.showUserMenu("");
        area.showUserMenu("  ");
        QCOMPARE(tools.texts().filter("showUserContextMenu"), QStringList { "showUserContextMenu beto" });
        QCOMPARE(snackTexts(snacks), QStringList { "Mensaje copiado al portapapeles" });
        QCOMPARE(snackTexts(unavailable), QStringList { shell::kNotAvailableYetText });
    }

    // The rows class their lines by the prefixes the server named, also
    // when it names them after the screen is up.
    void rowsFollowTheServersChannelPrefixes_data()
    {
        // An empty chanTypes means no 005 line is sent and the prefixes in force from the start
        // apply. In the last row the server names only "#", so "&bea" is a person: her line takes
        // the private format and is not highlighted although it contains "ana".
        QTest::addColumn<QString>("chanTypes");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("channel");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("highlight");
        QTest::newRow("usual channel") << ""
                                       << "#sala"
                                       << ":beto!b@h.example PRIVMSG #sala :hola ana" << true << "plain"
                                       << "mention";
        QTest::newRow("channel by the server's own prefix")
            << "#&!"
            << "!canal"
            << ":beto!b@h.example PRIVMSG !canal :hola ana" << true << "plain"
            << "mention";
        QTest::newRow("a prefix the server leaves out starts a nick")
            << "#"
            << "&bea"
            << ":&bea!b@h.example PRIVMSG ana :hola ana" << false << "compact"
            << "";
    }
    void rowsFollowTheServersChannelPrefixes()
    {
        QFETCH(QString, chanTypes);
        QFETCH(QString, conversation);
        QFETCH(QString, line);
        QFETCH(bool, channel);
        QFETCH(QString, kind);
        QFETCH(QString, highlight);
        ChatFixture f;
        QVERIFY(f.connect());
        // The two kinds get different formats so that the tile's kind reveals whether the line was
        // classed as a channel's or a private one.
        f.scope->read(messageFormatPreferencesProvider).setChannelFormat(MessageFormat::plain);
        f.scope->read(messageFormatPreferencesProvider).setPrivateFormat(MessageFormat::compact);
        // The area is taken before the 005 line is fed in, so the new prefixes have to reach rows
        // that already exist.
        MessageAreaState& area = *f.screen().messageArea();
        if (!chanTypes.isEmpty())
            f.line(":irc.test 005 ana CHANTYPES=" + chanTypes + " :are supported by this server");
        if (channel)
            f.line(":ana!a@h.example JOIN " + conversation);
        f.setCurrent(conversation);
        f.line(line);
        MessageListRows& rows = *area.rows();
        QTRY_VERIFY(rows.rowCount() > 0);
        const auto tile = rows.index(0).data(MessageListRows::TileRole).value<message_tile::Tile>();
        QCOMPARE(tile.channel, channel);
        QCOMPARE(tile.kind, kind);
        QCOMPARE(rows.index(0).data(MessageListRows::HighlightRole).toString(), highlight);
    }

    void pinnedStrip()
    {
        ScopeFixture f;
        PinnedMessagesNotifier& pins = f.scope->read(pinnedMessagesProvider);
        pins.togglePinned(IRCMessage("beto", "#sala", "uno", kT0));
        pins.togglePinned(IRCMessage("carla", "#sala", "dos", kT0 + 1));
        pins.togglePinned(IRCMessage("beto", "#otra", "tres", kT0 + 2));
        MessageAreaState area(*f.scope);
        PinnedStripModel& strip = *area.pinned();
        // The store already holds three pins, yet without a conversation the strip shows none.
        QCOMPARE(strip.rowCount(), 0);
        area.setConversation("#Sala");
        QCOMPARE(strip.rowCount(), 2);
        QCOMPARE(strip.index(0).data(PinnedStripModel::NickRole).toString(), "carla"); // newest pin first
        QCOMPARE(strip.index(0).data(PinnedStripModel::TextRole).toString(), "dos");
        // Row numbers refer to the order shown, so row 0 is "dos", the newest. Taking it out
        // leaves "uno" in place and does not touch the pin in #otra.
        strip.unpin(0);
        QCOMPARE(strip.rowCount(), 1);
        QCOMPARE(strip.index(0).data(PinnedStripModel::TextRole).toString(), "uno");
        QCOMPARE(pins.state().value("#otra").size(), 1);
        strip.unpin(5); // out of range: nothing
        QCOMPARE(pins.state().value("#sala").size(), 1);
    }

    // Pins for everyone come first, newest first, whoever pinned; a local
    // pin of the same line is not shown twice; an edit of a pinned line
    // shows in its card; the card's button takes the shared pin away.
    void pinnedStripSharedPins()
    {
        ChatFixture f;
        QVERIFY(f.connect(QStringLiteral("ana")));
        f.line(":ana!a@h JOIN #sala");
        f.line("@msgid=m1 :beto!b@h PRIVMSG #sala :uno");
        f.line("@msgid=m2 :carla!c@h PRIVMSG #sala :dos");
        MessageAreaState area(*f.scope);
        PinnedStripModel& strip = *area.pinned();
        area.setConversation("#Sala");
        QCOMPARE(strip.rowCount(), 0);

        QVERIFY(f.engine().pinMessage("#sala", "m1"));
        // A second between the two shared pins gives them different times, so "newest first" has a
        // definite answer: m2 at row 0, m1 at row 1.
        f.clock.advance(1000);
        f.line("@+orbelnet/pin=m2 :carla!c@h TAGMSG #sala");
        QCOMPARE(strip.rowCount(), 2);
        QCOMPARE(strip.index(0).data(PinnedStripModel::TextRole).toString(), "dos");
        QCOMPARE(strip.index(0).data(PinnedStripModel::PinnedByRole).toString(), "carla");
        QCOMPARE(strip.index(1).data(PinnedStripModel::PinnedByRole).toString(), "ana");
        QVERIFY(strip.index(1).data(PinnedStripModel::SharedRole).toBool());

        // The same line pinned on this device too, and another one.
        PinnedMessagesNotifier& pins = f.scope->read(pinnedMessagesProvider);
        // m1 is now pinned both for everyone and on this device, but it keeps one card, so these
        // two toggles take the strip from 2 rows to 3 and not to 4.
        pins.togglePinned(*f.engine().getMessageById("#sala", "m1"));
        pins.togglePinned(IRCMessage("beto", "#sala", "local", kT0));
        QCOMPARE(strip.rowCount(), 3);
        QCOMPARE(strip.index(2).data(PinnedStripModel::TextRole).toString(), "local");
        QVERIFY(!strip.index(2).data(PinnedStripModel::SharedRole).toBool());

        // In IRCv3 tag values \s stands for a space, so the value reads "m2 dos y tres": the
        // message id first, then its new text.
        f.line("@+orbelnet/edit=m2\\sdos\\sy\\stres :carla!c@h TAGMSG #sala");
        QCOMPARE(strip.index(0).data(PinnedStripModel::TextRole).toString(), "dos y tres");

        // Row 0 is a shared pin, so unpinning it has to change the engine's message and not just
        // the device's list; the check on m2 proves that it did.
        strip.unpin(0);
        QVERIFY(!f.engine().getMessageById("#sala", "m2")->isPinned());
        QCOMPARE(strip.rowCount(), 2);
        f.line("@+orbelnet/unpin=m1 :carla!c@h TAGMSG #sala");
        QCOMPARE(strip.rowCount(), 2); // m1 is still pinned on this device
        // Having lost its shared pin, m1 drops out of the leading group and now stands behind the
        // other device pin, no longer marked as shared.
        QCOMPARE(strip.index(0).data(PinnedStripModel::TextRole).toString(), "local");
        QVERIFY(!strip.index(1).data(PinnedStripModel::SharedRole).toBool());
    }

    void insertAtCaret_data()
    {
        // Caret positions count UTF-16 units and the emoji takes two of them: inserted at 2 it
        // leaves the caret at 4, and after the four letters of "hola" at 6. Both -1 and a position
        // past the end mean appending.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("after");
        QTest::newRow("no selection: at the end") << "hola" << -1 << "hola😀" << 6;
        QTest::newRow("inside") << "hola" << 2 << "ho😀la" << 4;
        QTest::newRow("beyond the text") << "hola" << 9 << "hola😀" << 6;
        QTest::newRow("empty") << "" << 0 << "😀" << 2;
    }
    void insertAtCaret()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, result);
        QFETCH(int, after);
        const QVariantMap got = MessageAreaState::insertAtCaret(text, caret, "😀");
        QCOMPARE(got.value("text").toString(), result);
        QCOMPARE(got.value("caret").toInt(), after);
    }

    // Two pending messages of the user: "Enviar inmediatamente" writes the
    // one pressed, "Eliminar mensaje" takes out only that one.
    void pendingMessageButtons()
    {
        ChatAreaFixture f;
        QVERIFY(f.connect());
        MessagesNotifier& store = f.scope->read(messagesProvider);
        f.joined("#sala");
        f.line("@msgid=m1 :beto!b@h.example PRIVMSG #sala :antes");
        // The pending copies as the engine would hold and announce them.
        for (const IRCMessage& m : { pending("primero", kT0, 30, "a"), pending("segundo", kT0 + 1, 30, "b") }) {
            // Each message goes both into the engine and through the store's handler. The append
            // is checked, so a failed setup stops here and does not look like a broken button.
            QVERIFY(unreachable_state::append(f.engine(), "#sala", m));
            store._onMessage(m);
        }
        f.line("@msgid=m2 :beto!b@h.example PRIVMSG #sala :despues");
        // Leaves out system lines such as the join notice and marks pending ones with a star, so
        // one comparison covers order, content and pending state.
        const auto texts = [&] {
            QStringList out;
            for (const IRCMessage& m : store.state())
                if (!m.isSystem())
                    out << m.message() + (m.isPending() ? "*" : "");
            return out;
        };
        QCOMPARE(texts(), QStringList({ "antes", "primero*", "segundo*", "despues" }));
        MessageAreaState area(*f.scope);
        area.setConversation("#sala");
        QSignalSpy snack(&area, &MessageAreaState::snackBarRequested);

        area.sendPendingNow("#sala", "b");
        // Only the message with id "b" is written, although "a" is older and also waiting: the
        // choice goes by id, not by position.
        QCOMPARE(f.written("^PRIVMSG"), QStringList { "PRIVMSG #sala :segundo" });
        area.removePending("#sala", "a");
        // "segundo" still carries its star: writing it to the server does not by itself lift the
        // pending mark in the store.
        QCOMPARE(texts(), QStringList({ "antes", "segundo*", "despues" }));
        area.removePending("#sala", "a"); // gone already: nothing
        area.sendPendingNow("#sala", "zz");
        // Four button calls but two notices: an id that is already gone or was never there is
        // ignored without telling the user anything.
        QCOMPARE(snackTexts(snack), QStringList({ "Mensaje enviado inmediatamente", "Mensaje eliminado antes de enviar" }));
        QCOMPARE(snack.first().at(1).toInt(), 2000);
    }

    void gifGoesToTheConversation_data()
    {
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("wire");
        QTest::newRow("channel") << "#sala"
                                 << "PRIVMSG #sala :https://media.example/a.gif";
        QTest::newRow("private") << "beto"
                                 << "PRIVMSG beto :https://media.example/a.gif";
    }
    void gifGoesToTheConversation()
    {
        QFETCH(QString, conversation);
        QFETCH(QString, wire);
        ChatAreaFixture f;
        QVERIFY(f.connect());
        f.joined("#sala");
        // Opens the private conversation with beto from his side, so the row that sends to him has
        // one to use.
        f.line("@msgid=p1 :beto!b@h.example PRIVMSG ana :hola");
        MessageAreaState area(*f.scope);
        area.setConversation(conversation);
        QVERIFY(area.sendGif("https://media.example/a.gif"));
        // JOIN is in the pattern as well, so the single expected line also proves that sending to
        // a person does not try to join him like a channel.
        QCOMPARE(f.written("^(PRIVMSG|JOIN)"), QStringList { wire });
    }

    void giftPickerAnswers()
    {
        ScopeFixture f;
        RecordingShell effects(*f.scope, false);
        effects.recordEffects();
        MessageAreaState area(*f.scope);
        area.setConversation("#sala");
        QSignalSpy snack(&area, &MessageAreaState::snackBarRequested);
        QSignalSpy unavailable(&effects.router(), &shell::Router::answeredUnavailable);
        // An id of -1 returns true with no notice and no call to the shell. The other two answers
        // return false: the blank recipient after a notice, the valid one after the confirmation
        // was requested. So false does not mean that nothing was done.
        QVERIFY(area.giftChosen(-1, "", ""));
        QVERIFY(!area.giftChosen(3, "Rosa", " "));
        QVERIFY(!area.giftChosen(3, "Rosa", "beto"));
        QCOMPARE(effects.texts(), QStringList { "showGiftConfirmation 3 Rosa #sala beto" });
        QCOMPARE(snackTexts(snack), QStringList { "Escribe el nick del destinatario" });
        QCOMPARE(snackTexts(unavailable), QStringList { "No disponible todavía" });
    }
};

// The Q_OBJECT class is defined in this .cpp, so its generated moc code has to be included after
// the class; without it the meta-object symbols would be missing at link time.
WL_TEST_MAIN(TstMessageAreaState)
#include "tst_message_area_state.moc"
