// Channel moderation and the ignore list against a scripted server: the
// exact lines each operation writes, typed text that would break a line or
// add arguments of its own, nothing written without a connection, and the
// kick's local removal.

#include "engine_harness.h"
#include "models/irc_channel.h"
#include "test_main.h"

#include <QTest>

#include <functional>

namespace {

// A session that is already connected and welcomed, so a test can start straight at the operation
// it checks. setUp() has to succeed first: both helpers below need the engine and the scripted
// server talking to each other. The tests build a new one per data row, so an ignore entry or a
// channel list left by one row can't colour the next.
struct Registered : EngineHarness {
    // The order matters and && stops at the first step that fails: the welcome is sent only once
    // three client lines have reached the server.
    bool setUp() { return connect() && server.waitForLineCount(3) && welcome(); }

    bool feed(const QString& line) { return sendAndWait(line); }

    // What the engine wrote while `action` ran (up to a marker line).
    QStringList linesWrittenBy(const std::function<void()>& action)
    {
        // The starting index is taken after settling and before the action, so registration lines
        // are not counted as the action's output.
        settle();
        const int from = clientLines().size();
        action();
        // The marker travels over the same connection as the action's lines, so it arrives after
        // them. Once it is seen, an empty result really means that nothing was written, with no
        // fixed sleep. This needs a live connection.
        engine->sendCommand("PING :marca");
        // On a timeout the helper returns a text that no expected list holds. An empty list would
        // let the tests that expect silence pass.
        if (!QTest::qWaitFor([&] { return clientLines().mid(from).contains("PING :marca"); }, 5000))
            return { "<sin marca>" };
        // The marker's index equals the number of lines before it. For an ignore the slice is
        // MODE, IGNORE, PING, the index is 2, and the first two lines are returned.
        const QStringList written = clientLines().mid(from);
        return written.mid(0, written.lastIndexOf("PING :marca"));
    }
};

using Operation = std::function<bool(IRCService&, const QString&)>;

// Each operation with one argument left open: the one a row fills.
const std::map<QString, Operation>& operations()
{
    using E = IRCService;
    using S = const QString&;
    // Built once and shared by the tests, which look entries up by name with at(), so a misspelt
    // name throws. The names carry meaning: the test without a connection picks its argument by
    // their endings, and the table of kinds in the hostile input test repeats them. A new
    // operation needs an entry there too, or it gets no hostile rows.
    static const std::map<QString, Operation> all {
        { "topic: channel", [](E& e, S v) { return e.setChannelTopic(v, "hola"); } },
        { "topic: text", [](E& e, S v) { return e.setChannelTopic("#sala", v); } },
        { "mode: channel", [](E& e, S v) { return e.setChannelMode(v, "+o", QString("Bob")); } },
        { "mode: modes", [](E& e, S v) { return e.setChannelMode("#sala", v, QString("Bob")); } },
        { "mode: target", [](E& e, S v) { return e.setChannelMode("#sala", "+o", v); } },
        { "mode text: channel", [](E& e, S v) { return e.setChannelMode(v, "+m"); } },
        { "mode text: text", [](E& e, S v) { return e.setChannelMode("#sala", v); } },
        { "ban: channel", [](E& e, S v) { return e.banUser(v, "Bob"); } },
        { "ban: mask", [](E& e, S v) { return e.banUser("#sala", v); } },
        { "unban: channel", [](E& e, S v) { return e.unbanUser(v, "Bob"); } },
        { "unban: mask", [](E& e, S v) { return e.unbanUser("#sala", v); } },
        { "kick: channel", [](E& e, S v) { return e.kickUser(v, "Bob"); } },
        { "kick: nick", [](E& e, S v) { return e.kickUser("#sala", v); } },
        { "kick: reason", [](E& e, S v) { return e.kickUser("#sala", "Bob", v); } },
        { "ignore: nick", [](E& e, S v) { return e.sendIgnore(v); } },
        { "unignore: nick", [](E& e, S v) { return e.sendUnignore(v); } },
        { "whois: nick", [](E& e, S v) { return e.sendWhois(v); } },
        { "ban list: channel", [](E& e, S v) { return e.requestBanList(v); } },
        { "channel service: channel", [](E& e, S v) { return e.sendChanServCommand(v, "OP", "Bob"); } },
        { "channel service: command", [](E& e, S v) { return e.sendChanServCommand("#sala", v, "Bob"); } },
        { "names: channel", [](E& e, S v) { return e.sendNames(v); } },
        { "who: target", [](E& e, S v) { return e.sendWho(v); } },
        { "list: mask", [](E& e, S v) { return e.sendList(v); } },
    };
    return all;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a _data twin once per row of that
// twin. The columns declared there must match the QFETCH names and types.
class TstIrcServiceModeration : public QObject {
    Q_OBJECT

private slots:
    // Every operation's exact line(s).
    void linesWritten_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("lines");
        const auto row = [](const char* name, const char* op, const QString& value, const QStringList& lines) {
            QTest::newRow(name) << QString(op) << value << lines;
        };
        const QString longReason(300, u'x');
        row("topic", "topic: text", "hola a todos", { "TOPIC #sala :hola a todos" });
        // Topic text is the one argument whose line breaks are folded instead of refused. CR LF
        // counts as one break, so it gives one space, not two.
        row("topic with pasted line breaks", "topic: text", "uno\r\ndos\ntres\rcuatro", { "TOPIC #sala :uno dos tres cuatro" });
        // The bare colon has to stay: in IRC, TOPIC with no text parameter asks for the topic
        // instead of clearing it.
        row("empty topic clears it", "topic: text", "", { "TOPIC #sala :" });
        // The first colon marks the last parameter, the second belongs to the text.
        row("topic starting with a colon", "topic: text", ":) hola", { "TOPIC #sala ::) hola" });
        // Channel names are trimmed, lowercased and given a # when they have none, so " Sala "
        // becomes #sala.
        row("topic on a bare channel name", "topic: channel", " Sala ", { "TOPIC #sala :hola" });
        row("mode with a target", "mode: target", "Bob", { "MODE #sala +o Bob" });
        // The target is optional: empty or blank leaves it out, with no trailing space on the
        // line.
        row("mode with an empty target", "mode: target", "", { "MODE #sala +o" });
        row("mode with a blank target", "mode: target", "  ", { "MODE #sala +o" });
        row("mode on a bare channel name", "mode: channel", "Sala", { "MODE #sala +o Bob" });
        row("mode words", "mode: modes", "-v", { "MODE #sala -v Bob" });
        row("mode text of one word, blanks around", "mode text: text", "  +m  ", { "MODE #sala +m" });
        row("mode text of several words", "mode text: text", "+n +t", { "MODE #sala +n +t" });
        // Only the outer blanks of free mode text are trimmed. The two spaces before "clave" go
        // out as typed.
        row("mode text with arguments, inner blanks kept", "mode text: text", "+kl  clave 25",
            { "MODE #sala +kl  clave 25" });
        row("mode text on a channel in another case", "mode text: channel", "#Sala", { "MODE #sala +m" });
        row("ban a nick", "ban: mask", "Bob", { "MODE #sala +b Bob" });
        row("ban a mask", "ban: mask", "*!*@host.example", { "MODE #sala +b *!*@host.example" });
        row("unban", "unban: mask", "Bob", { "MODE #sala -b Bob" });
        row("unban on a bare channel name", "unban: channel", "SALA", { "MODE #sala -b Bob" });
        row("kick", "kick: nick", "Bob", { "KICK #sala Bob" });
        row("kick a nick with emoji", "kick: nick", "🐉dragón", { "KICK #sala 🐉dragón" });
        row("kick with a reason", "kick: reason", "fuera de aquí", { "KICK #sala Bob :fuera de aquí" });
        // A blank reason counts as none, so no empty trailing parameter is written.
        row("kick with a blank reason", "kick: reason", "   ", { "KICK #sala Bob" });
        // The reason must come through whole and on a single line.
        row("kick with a 300-character reason", "kick: reason", longReason, { "KICK #sala Bob :" + longReason });
        // One call writes two lines, and the comparison fixes their order as well as their text.
        row("ignore", "ignore: nick", "Bob", { "MODE Bob +b", "IGNORE Bob" });
        row("ignore a nick with emoji", "ignore: nick", "🐉dragón", { "MODE 🐉dragón +b", "IGNORE 🐉dragón" });
        row("unignore", "unignore: nick", "Bob", { "MODE Bob -b", "UNIGNORE Bob" });
        row("whois", "whois: nick", " Bea ", { "WHOIS Bea" });
        row("ban list", "ban list: channel", "Sala", { "MODE #sala +b" });
        row("channel service", "channel service: command", "OP", { "PRIVMSG ChanServ :OP #sala Bob" });
        row("names", "names: channel", " #Sala ", { "NAMES #sala" });
        row("names on a bare channel name", "names: channel", "Sala", { "NAMES #sala" });
        row("who", "who: target", " #SALA ", { "WHO #sala" });
        // An empty mask is valid here and lists everything, which is why this operation is of kind
        // Text below and not Word.
        row("list", "list: mask", "", { "LIST" });
        row("list with a mask", "list: mask", ">5", { "LIST >5" });
    }
    void linesWritten()
    {
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QStringList, lines);
        Registered h;
        QVERIFY(h.setUp());
        // Starts at the opposite of the expected result, so the check can only pass if the
        // operation ran and returned true.
        bool written = false;
        QCOMPARE(h.linesWrittenBy([&] { written = operations().at(op)(*h.engine, value); }), lines);
        QVERIFY(written);
    }

    // Typed text that would end the line, add arguments or name several
    // targets: nothing written, false, and the ignore list unchanged.
    void hostileInputWritesNothing_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        // One bit per kind, so a value can name all the kinds that refuse it in one mask. ListWord
        // also refuses commas, which separate several targets in IRC. Target is a word that may be
        // left empty. Text may be empty, hold blanks or start with a colon, but not break the
        // line. Topic refuses only NUL here, since its line breaks are folded.
        enum Kind {
            ListWord = 1,
            Word = 2,
            Target = 4,
            Text = 8,
            Topic = 16,
            // Free mode text: several words, but one line.
            ModeText = 32
        };
        const std::map<QString, int> kinds {
            { "topic: channel", ListWord },
            { "topic: text", Topic },
            { "mode: channel", ListWord },
            { "mode: modes", Word },
            { "mode: target", Target },
            { "mode text: channel", ListWord },
            { "mode text: text", ModeText },
            { "ban: channel", ListWord },
            { "ban: mask", Word },
            { "unban: channel", ListWord },
            { "unban: mask", Word },
            { "kick: channel", ListWord },
            { "kick: nick", ListWord },
            { "kick: reason", Text },
            { "ignore: nick", ListWord },
            { "unignore: nick", ListWord },
            { "whois: nick", ListWord },
            { "ban list: channel", ListWord },
            { "channel service: channel", ListWord },
            { "channel service: command", Word },
            { "names: channel", ListWord },
            { "who: target", ListWord },
            { "list: mask", Text },
        };
        const int words = ListWord | Word | Target;
        // Each value with the kinds that must refuse it. The NUL value is joined from pieces
        // because a plain C string would end at the NUL and leave a harmless "bob".
        const struct {
            const char* name;
            QString value;
            int refusedBy;
        } values[] = {
            { "empty", "", ListWord | Word | ModeText },
            { "blank", "   ", ListWord | Word | ModeText },
            { "blank inside", "bob QUIT", words },
            { "leading colon", ":bob", words | ModeText },
            { "comma", "bob,eva", ListWord },
            { "CR", "bob\rQUIT", words | Text | ModeText },
            { "LF", "bob\nQUIT", words | Text | ModeText },
            { "CRLF", "bob\r\nQUIT :adiós", words | Text | ModeText },
            { "NUL", QStringLiteral("bob") + QChar(u'\0') + "x", words | Text | Topic | ModeText },
        };
        // A row exists only where the masks share a bit. "CR" has 7 + 8 + 32 = 47, so it applies
        // to a ban mask (2) but not to topic text (16). Pairs without a shared bit are skipped,
        // not tested as accepted.
        for (const auto& [op, kind] : kinds)
            for (const auto& v : values)
                if (v.refusedBy & kind)
                    QTest::newRow(qPrintable(op + ", " + v.name)) << op << v.value;
    }
    void hostileInputWritesNothing()
    {
        QFETCH(QString, op);
        QFETCH(QString, value);
        Registered h;
        QVERIFY(h.setUp());
        bool written = true;
        // The marker still has to arrive for the list to be empty, so this also shows that the
        // link works after the refusal.
        QCOMPARE(h.linesWrittenBy([&] { written = operations().at(op)(*h.engine, value); }), QStringList {});
        QVERIFY(!written);
        // Checked raw and trimmed, because ignoring trims its nick and could have stored either
        // form.
        QVERIFY(!h.engine->isUserIgnored(value));
        QVERIFY(!h.engine->isUserIgnored(value.trimmed()));
        QVERIFY(h.engine->hasActiveConnection()); // a refusal is no lost link
    }

    // Without a connection nothing leaves, the result says so, and the
    // nick stays heard.
    void withoutConnectionNothingIsWritten()
    {
        Registered h;
        QVERIFY(h.setUp());
        h.server.closeConnection();
        // The engine must have noticed the close before the calls start, or it could still take
        // the link for open and report a write.
        QVERIFY(QTest::qWaitFor([&] { return !h.engine->hasActiveConnection(); }, 5000));
        const int before = h.clientLines().size();
        // linesWrittenBy() is no use here: its marker could not reach the server. Lines are
        // counted by hand instead.
        for (const auto& [op, call] : operations()) {
            // Each argument is well formed for its operation, so a false result comes from the
            // lost connection and not from a refused value. The full names are tested first, since
            // "who: target" and "list: mask" share their endings but fall through to "hola".
            const QString value = op == "mode: target" || op == "ban: mask" || op == "unban: mask" || op.endsWith("nick")
                ? QStringLiteral("Bob")
                : op == "mode: modes"    ? QStringLiteral("+o")
                : op.endsWith("command") ? QStringLiteral("OP")
                : op.endsWith("channel") ? QStringLiteral("#sala")
                                         : QStringLiteral("hola");
            QVERIFY2(!call(*h.engine, value), qPrintable(op));
        }
        // With no marker to wait for, a short pause gives a stray line time to show up.
        QTest::qWait(50);
        QCOMPARE(h.clientLines().size(), before);
        QVERIFY(!h.engine->isUserIgnored("bob"));
    }

    // A written kick drops the nick (any letter case) from the channel's
    // local list at once and tells the list's listeners, also when the nick
    // was not listed; a channel we have no record of is left alone, and so
    // is the list when the kick was refused.
    void kickDropsTheNickLocallyAtOnce_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("usersAfter");
        QTest::addColumn<QStringList>("told");
        const QStringList all { "ana", "Bob", "eva" };
        QTest::newRow("listed nick, other case") << "#Sala"
                                                 << "BOB" << QString() << QStringList({ "ana", "eva" }) << QStringList { "#sala" };
        QTest::newRow("nick not listed") << "sala"
                                         << "zoe" << QString() << all << QStringList { "#sala" };
        // The kick is written, since the server may know the channel, but no listener is told and
        // #sala keeps its three nicks.
        QTest::newRow("channel without record") << "#otra"
                                                << "Bob" << QString() << all << QStringList {};
        QTest::newRow("refused reason") << "#sala"
                                        << "Bob" << QString("fuera\r\nQUIT") << all << QStringList {};
        QTest::newRow("refused nick") << "#sala"
                                      << "Bob eva" << QString() << all << QStringList {};
    }
    void kickDropsTheNickLocallyAtOnce()
    {
        QFETCH(QString, channel);
        QFETCH(QString, nick);
        QFETCH(QString, reason);
        QFETCH(QStringList, usersAfter);
        QFETCH(QStringList, told);
        Registered h;
        QVERIFY(h.setUp());
        // The join and the names reply give the engine a record of #sala with ana, Bob and eva.
        // The @ and + prefixes are not part of the nicks compared later.
        QVERIFY(h.feed(":ana!u@h JOIN #sala"));
        QVERIFY(h.feed(":irc.test 353 ana = #sala :@ana Bob +eva"));
        QVERIFY(h.feed(":irc.test 366 ana #sala :End of /NAMES list."));
        QStringList heard;
        // Added after the list is filled, so that only changes made by the kick are heard.
        h.engine->addUserListListener([&](const QString& c) { heard << c; });
        // The told column alone can't say whether the kick was written: #otra tells nobody and
        // still returns true.
        const bool written = told.size() || channel == "#otra";
        QCOMPARE(h.engine->kickUser(channel, nick, reason.isEmpty() ? std::nullopt : std::optional(reason)), written);
        // Told before any answer of the server.
        QCOMPARE(heard, told);
        // Sorted because the list's own order is not under test. Ignoring case puts Bob between
        // ana and eva, where a case-sensitive sort would put it first.
        QStringList users = h.engine->channel("#sala")->users();
        users.sort(Qt::CaseInsensitive);
        QCOMPARE(users, usersAfter);
        if (!written)
            return;
        // The server's own KICK for the nick already gone changes nothing more.
        QVERIFY(h.feed(":ana!u@h KICK " + channel + " " + nick + " :fuera"));
        // Read again, because the earlier list is a sorted copy that the engine does not update.
        users = h.engine->channel("#sala")->users();
        users.sort(Qt::CaseInsensitive);
        QCOMPARE(users, usersAfter);
    }

    // The ignore list follows ignore and unignore: the nick's lines are
    // dropped, then heard again.
    void ignoreAndUnignoreDecideWhatIsHeard()
    {
        Registered h;
        QVERIFY(h.setUp());
        QVERIFY(h.feed(":ana!u@h JOIN #sala"));
        // The three spellings " Eve ", "EVE" and "eve" must all reach the same entry: the nick is
        // trimmed and compared without regard to case.
        QVERIFY(h.engine->sendIgnore(" Eve "));
        QVERIFY(h.engine->isUserIgnored("EVE"));
        // Each line is waited for before the ignore list changes, so the first is handled while
        // eve is ignored and the second after she is not.
        QVERIFY(h.feed(":eve!u@h PRIVMSG #sala :no me oyes"));
        QVERIFY(h.engine->sendUnignore("eve"));
        QVERIFY(!h.engine->isUserIgnored("eve"));
        QVERIFY(h.feed(":eve!u@h PRIVMSG #sala :ahora sí"));
        QStringList texts;
        for (const IRCMessage& m : h.messages)
            if (m.nick() == "eve")
                texts << m.message();
        // One comparison covers both halves: a broken ignore would add "no me oyes", and a broken
        // unignore would leave the list empty.
        QCOMPARE(texts, QStringList { "ahora sí" });
    }
};

// The .moc include has to follow the class, because a Q_OBJECT class defined in a .cpp gets its
// meta-object code that way.
WL_TEST_GUILESS_MAIN(TstIrcServiceModeration)
#include "tst_irc_service_moderation.moc"
