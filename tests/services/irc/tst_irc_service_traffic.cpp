// Line intake robustness, joins and the outgoing chat lines, against a
// scripted server on a manual clock.

#include "engine_harness.h"
#include "test_ca.h"
#include "test_main.h"

#include "utils/irc_message_limits.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

// A registered engine with a confirmed channel "#abcd".
struct Joined : EngineHarness {
    // Has to succeed before anything else is tried: the tests that use this type send to "#abcd"
    // and count lines from a state where that channel is already confirmed.
    bool setUp(const QStringList& caps = {}) { return registerAndJoin("#abcd", caps); }

    // Returns the chat lines among everything the client wrote, in wire order. PRIVMSG is searched
    // anywhere in the line because a reply may carry tags in front of it, while NOTICE counts only
    // at the start.
    QStringList privmsgs()
    {
        // The list is read only after settling, or a line still on its way to the server would be
        // missed.
        settle();
        QStringList out;
        for (const QString& l : clientLines())
            if (l.contains("PRIVMSG ") || l.startsWith("NOTICE "))
                out << l;
        return out;
    }
};

// A joined engine whose conversations are kept in files, to see what a
// sender leaves on disk.
struct JoinedOnDisk : Joined {
    // Declared before diskHistory, whose initializer needs the path. The directory and its files
    // are removed with the object, so each test row starts from an empty history.
    QTemporaryDir dir;
    ChatHistoryService diskHistory { dir.path(), clock };
    // Counts notifications rather than keeping the last state, so a refused away message that set
    // and then reset the status would still show.
    int awayChanges = 0;

    // Puts in an engine that writes to diskHistory. Listeners belong to the engine object, so the
    // ones that fill debugLines and messages are added again here. This has to come before
    // setUp(), which connects whatever engine is in place.
    JoinedOnDisk()
    {
        engine = std::make_unique<IRCService>(clock, nullptr, &diskHistory);
        engine->addDebugLogListener([this](const QString& l) { debugLines << l; });
        engine->addMessageListener([this](const IRCMessage& m) { messages << m; });
        engine->addAwayStatusListener([this](bool, const std::optional<QString>&) { ++awayChanges; });
    }

    // Every history file with its content, after writing out what waits.
    QMap<QString, QByteArray> historyFiles()
    {
        // A record still held in memory would otherwise be absent from the snapshot, and a refused
        // send that had queued one would look as if it had left nothing.
        diskHistory.flushAll();
        // Keyed by full path, so comparing two snapshots reveals a new file, a vanished one and a
        // changed byte alike.
        QMap<QString, QByteArray> out;
        QDirIterator it(dir.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                out.insert(f.fileName(), f.readAll());
        }
        return out;
    }

    // A plain copy of the keys, to be compared before and after a send: a conversation opened for
    // a refused target would appear as an extra key.
    QStringList conversations() const
    {
        QStringList out;
        for (const auto& [key, ch] : engine->conversations().conversations())
            out << key;
        return out;
    }
};

// Every public sender, called with a target and a text; the result is what
// the sender reports.
using Sender = std::function<bool(IRCService&, const QString& target, const QString& text)>;

// The names double as test row names and lookup keys, so a name used in a data table must match
// one here exactly. The map is built on first use and lives until the program ends, which lets
// callers keep references into it.
const std::map<QString, Sender>& senders()
{
    // Each entry adapts one signature to the common one and drops the piece its sender doesn't
    // take. sendPoke receives the text before the target, and checkNickStatus has no bool to
    // report, so a check still pending counts as sent. The last entries, sendBack, timeCommand and
    // motdCommand, take neither piece and so can't be given a bad one.
    static const std::map<QString, Sender> all {
        { "sendMessage", [](IRCService& e, const QString& t, const QString& x) { return e.sendMessage(t, x); } },
        { "sendPrivateMessage", [](IRCService& e, const QString& t, const QString& x) { return e.sendPrivateMessage(t, x); } },
        { "sendPrivateNotice", [](IRCService& e, const QString& t, const QString& x) { return e.sendPrivateNotice(t, x); } },
        { "sendNotice", [](IRCService& e, const QString& t, const QString& x) { return e.sendNotice(t, x); } },
        { "sendMe", [](IRCService& e, const QString& t, const QString& x) { return e.sendMe(t, x); } },
        { "sendPrivateAction", [](IRCService& e, const QString& t, const QString& x) { return e.sendPrivateAction(t, x); } },
        { "sendActionToUser", [](IRCService& e, const QString& t, const QString& x) { return e.sendActionToUser(t, x, "bob"); } },
        { "sendAme", [](IRCService& e, const QString&, const QString& x) { return e.sendAme(x); } },
        { "sendReaction", [](IRCService& e, const QString& t, const QString& x) { return e.sendReaction(t, x, "👍"); } },
        { "sendPoke", [](IRCService& e, const QString& t, const QString& x) { return e.sendPoke(x, t); } },
        { "sendTyping", [](IRCService& e, const QString& t, const QString&) { return e.sendTyping(t); } },
        { "sendTypingStop", [](IRCService& e, const QString& t, const QString&) { return e.sendTypingStop(t); } },
        { "joinChannel", [](IRCService& e, const QString& t, const QString& x) { return e.joinChannel(t, x); } },
        { "partChannel", [](IRCService& e, const QString& t, const QString&) { return e.partChannel(t); } },
        { "sendAway", [](IRCService& e, const QString&, const QString& x) { return e.sendAway(x); } },
        { "topic (raw)", [](IRCService& e, const QString& t, const QString& x) { return e.sendRaw("TOPIC " + t + " :" + x); } },
        { "kick (raw)", [](IRCService& e, const QString& t, const QString& x) { return e.sendRaw("KICK #abcd " + t + " :" + x); } },
        { "sendWhois", [](IRCService& e, const QString& t, const QString&) { return e.sendWhois(t); } },
        { "changeNick", [](IRCService& e, const QString&, const QString& x) { return e.changeNick(x); } },
        { "sendServiceMessage", [](IRCService& e, const QString& t, const QString& x) { return e.sendServiceMessage(t, x); } },
        { "sendNames", [](IRCService& e, const QString& t, const QString&) { return e.sendNames(t); } },
        { "sendList", [](IRCService& e, const QString&, const QString& x) { return e.sendList(x); } },
        { "sendWho", [](IRCService& e, const QString& t, const QString&) { return e.sendWho(t); } },
        { "requestChannelModes", [](IRCService& e, const QString& t, const QString&) { return e.requestChannelModes(t); } },
        { "toggleChannelMode", [](IRCService& e, const QString& t, const QString& x) { return e.toggleChannelMode(t, x, true); } },
        { "setChannelKey", [](IRCService& e, const QString& t, const QString& x) { return e.setChannelKey(t, x); } },
        { "requestBanList", [](IRCService& e, const QString& t, const QString&) { return e.requestBanList(t); } },
        { "checkNickStatus", [](IRCService& e, const QString&, const QString& x) { return !e.checkNickStatus(x).isCompleted(); } },
        { "sendBack", [](IRCService& e, const QString&, const QString&) { return e.sendBack(); } },
        { "timeCommand", [](IRCService& e, const QString&, const QString&) { return e.timeCommand(); } },
        { "motdCommand", [](IRCService& e, const QString&, const QString&) { return e.motdCommand(); } },
    };
    return all;
}

} // namespace

// Each test slot builds its own harness, so no connection, clock or message list carries over from
// one test or data row to the next. Time moves in the engine only when a test advances the manual
// clock.
class TstIrcServiceTraffic : public QObject {
    Q_OBJECT

private slots:
    // The first notice holds 0xff and 0xfe, which UTF-8 never uses, and 0xc3, a lead byte followed
    // by a space instead of a continuation byte. The damage has to end with that line: the "ñ" in
    // the third one must still decode as it was sent.
    void malformedUtf8DoesNotDropTheConnection()
    {
        EngineHarness h;
        QVERIFY(h.connect());
        h.server.sendRaw(QByteArray(":irc.test NOTICE ana :roto \xff\xfe\xc3 aqui\r\n"
                                    ":irc.test NOTICE ana :bien 1\r\n"
                                    ":irc.test NOTICE ana :bien ñ 2\r\n"));
        // The bad line counts too. It is delivered with U+FFFD in place of the undecodable bytes,
        // not skipped.
        QTRY_COMPARE(h.debugLines.size(), 3);
        QVERIFY(h.debugLines[0].contains(QChar(0xFFFD)));
        QCOMPARE(h.debugLines[2], QString(":irc.test NOTICE ana :bien ñ 2"));
        QVERIFY(h.engine->hasActiveConnection());
    }

    // Pieces of a line may arrive in separate reads, so neither the line end nor a character may
    // be judged from one read alone. The count of logged lines is checked after each step, which
    // shows both missing lines and extra ones.
    void linesSplitAcrossReadsAndOversizedLines()
    {
        EngineHarness h;
        QVERIFY(h.connect());
        // A CR at the end of one read and its LF at the start of the next.
        h.server.sendRaw(":irc.test NOTICE ana :uno\r");
        // The pause lets the first piece be read on its own. Without it both writes could arrive
        // in a single read and the split CRLF would go untested.
        QTest::qWait(30);
        // The emoji is the four bytes f0 9f 94 a5, cut here after the second. Decoding each read
        // separately would yield replacement characters instead of the emoji.
        h.server.sendRaw(QByteArray("\n:irc.test NOTICE ana :emoji \xf0\x9f"));
        QTest::qWait(30);
        h.server.sendRaw(QByteArray("\x94\xa5 fin\r\n"));
        QTRY_COMPARE(h.debugLines.size(), 2);
        QCOMPARE(h.debugLines[1], QString(":irc.test NOTICE ana :emoji 🔥 fin"));
        // A bare LF ends no line.
        h.server.sendRaw(":irc.test NOTICE ana :a\n:irc.test NOTICE ana :b\r\n");
        // One more line, not two: the text around the bare LF stays together until the CRLF.
        QTRY_COMPARE(h.debugLines.size(), 3);
        QCOMPARE(h.debugLines[2], QString(":irc.test NOTICE ana :a\n:irc.test NOTICE ana :b"));
        // An endless line is dropped up to its end; what follows arrives.
        h.server.sendRaw(QByteArray(":irc.test NOTICE ana :") + QByteArray(200 * 1024, 'x'));
        // Gives the connection time to take in the 204800 bytes while no line end has come, so the
        // limit is met before the end of the line is known.
        QTest::qWait(50);
        h.server.sendRaw("yyy\r\n:irc.test NOTICE ana :despues\r\n");
        // The count rises by one only. The "yyy" still belongs to the dropped line, and its CRLF
        // is the point from which lines are delivered again.
        QTRY_COMPARE(h.debugLines.size(), 4);
        QCOMPARE(h.debugLines[3], QString(":irc.test NOTICE ana :despues"));
        QVERIFY(h.engine->hasActiveConnection());
    }

    // Rows are lines that lack a prefix, a command or parameters, or have far too many: the last
    // one is 14 characters plus 5000 times " x", 10014 in all.
    void oddLinesChangeNothing_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("tags only") << "@a=1";
        QTest::newRow("no prefix") << "NOTICE AUTH :*** Looking up your hostname";
        QTest::newRow("prefix only") << ":irc.test";
        QTest::newRow("bare welcome") << ":irc.test 001";
        QTest::newRow("unknown numeric") << ":irc.test 250 ana :Highest connection count";
        QTest::newRow("lone CAP") << ":irc.test CAP";
        QTest::newRow("blanks") << "   ";
        QTest::newRow("huge params") << ":irc.test 005 " + QString(" x").repeated(5000);
    }
    // Surviving the odd line isn't enough, so a PING follows it. The matching PONG shows that the
    // engine still reads, parses and answers on the same connection.
    void oddLinesChangeNothing()
    {
        QFETCH(QString, line);
        EngineHarness h;
        QVERIFY(h.connect());
        QVERIFY(h.sendAndWait(line));
        QVERIFY(h.sendAndWait("PING :alive"));
        QVERIFY(h.server.waitForLine(QRegularExpression("^PONG :alive$")));
        QVERIFY(h.engine->hasActiveConnection());
    }

    // CR and LF are tried alone as well as together, because a server may accept either one as the
    // end of a line. In each row the forbidden character sits after "PRIVMSG #a :ho", past the
    // point where the test cuts the text.
    void injectedLineBreaksAreRefused_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("CRLF inside") << "PRIVMSG #a :hola\r\nQUIT :bye";
        QTest::newRow("LF inside") << "PRIVMSG #a :hola\nQUIT";
        QTest::newRow("CR inside") << "PRIVMSG #a :hola\rQUIT";
        QTest::newRow("NUL inside") << QString("PRIVMSG #a :ho") + QChar(0) + "la";
    }
    void injectedLineBreaksAreRefused()
    {
        QFETCH(QString, line);
        Joined h;
        QVERIFY(h.setUp());
        // Counted after the join, so that only lines caused by the refused calls could make a
        // difference.
        const int before = h.clientLines().size();
        QVERIFY(!h.engine->trySendCommand(line));
        h.engine->sendRaw(line);
        // The prefix "PRIVMSG #a :" is 12 characters long, so mid(13) leaves for example
        // "ola\r\nQUIT :bye": a text that still contains the forbidden character, now passed
        // through senders that build the command themselves.
        h.engine->sendNotice("#abcd", line.mid(13));
        h.engine->sendMe("#abcd", line.mid(13));
        h.settle();
        QCOMPARE(h.clientLines().size(), before);
        QVERIFY(h.engine->hasActiveConnection()); // a refusal is no lost connection
        // One trailing CRLF is the terminator, not an injection.
        QVERIFY(h.engine->trySendCommand("PRIVMSG #abcd :fin\r\n"));
        QVERIFY(h.server.waitForLine(QRegularExpression("^PRIVMSG #abcd :fin$")));
        // The raw bytes show a single CRLF: a terminator given by the caller is not doubled.
        QCOMPARE(h.server.lines().last().raw, QByteArray("PRIVMSG #abcd :fin\r\n"));
    }

    // Unlike a raw command, a chat text with a line break is accepted. The break travels as
    // U+E000, so "QUIT :x" stays part of the message and never starts a line of its own.
    void chatTextBreaksNeverReachTheWire()
    {
        Joined h;
        QVERIFY(h.setUp());
        QVERIFY(h.engine->sendMessage("#abcd", "hola\rQUIT :x"));
        const QStringList sent = h.privmsgs();
        QCOMPARE(sent, QStringList { QString("PRIVMSG #abcd :hola") + QChar(0xE000) + "QUIT :x" });
        // Looks at the bytes as received, since the comparison above works on decoded text.
        QVERIFY(!h.server.lines().last().raw.contains("\rQUIT"));
    }

    // Follows one channel from a request made too early to its confirmation. The request is
    // remembered, the JOIN leaves once the welcome arrives, NAMES and TOPIC come later by the
    // clock, and only then does the channel count as joined.
    void joinBeforeRegistrationWaitsForWelcome()
    {
        EngineHarness h;
        QVERIFY(h.connect());
        // These three lines belong to the opening of the connection. Waiting for them makes the
        // later count of 3 mean that no JOIN was written.
        QVERIFY(h.waitForClientLines(3));
        // The name is lowered to "#canal" and the key trimmed to "clave". Both show in the JOIN
        // line and in the stored channel.
        h.engine->joinChannel("#Canal", QStringLiteral(" clave "));
        h.clock.advance(5000);
        h.settle();
        QCOMPARE(h.clientLines().size(), 3);
        QVERIFY(!h.engine->conversations().isJoined("#canal")); // not falsely confirmed
        // The session list holds the channels wanted, the joined state those confirmed, so a
        // channel can be in the first without being in the second.
        QCOMPARE(h.engine->conversations().sessionChannels(), QStringList { "#canal" });

        QVERIFY(h.welcome());
        QVERIFY(h.server.waitForLine(QRegularExpression("^JOIN #canal clave$")));
        QCOMPARE(h.engine->channel("#canal")->key(), std::optional<QString>("clave"));
        h.clock.advance(500);
        QVERIFY(h.server.waitForLine(QRegularExpression("^NAMES #canal$")));
        QVERIFY(h.server.waitForLine(QRegularExpression("^TOPIC #canal$")));
        // Together with the 500 ms above this makes 4000 ms since the JOIN, by which time the
        // channel must have gone from pending to joined.
        h.clock.advance(3500);
        QVERIFY(h.engine->conversations().isJoined("#canal"));
        QVERIFY(!h.engine->conversations().isPendingJoin("#canal"));

        // Joining a confirmed channel only selects it.
        const int before = h.clientLines().size();
        // Spelled in capitals to show that the lookup ignores case: no second entry in the session
        // list and no second JOIN.
        h.engine->joinChannel("#CANAL");
        h.clock.advance(100);
        h.settle();
        QCOMPARE(h.engine->currentChannel(), QString("#canal"));
        QCOMPARE(h.engine->conversations().sessionChannels(), QStringList { "#canal" });
        QVERIFY(!h.clientLines().mid(before).contains("JOIN #canal"));
    }

    // Hashes are collapsed only at the front, so "#a:#b" loses its colon but keeps the inner hash.
    // An empty name stays empty, whereas one of blanks becomes a lone "#", so a caller can't take
    // a non-empty result for a usable channel name.
    void channelNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("colon and blanks") << " :#Foo "
                                          << "#foo";
        QTest::newRow("many hashes") << "###bar"
                                     << "#bar";
        QTest::newRow("no hash") << "Nube"
                                 << "#nube";
        QTest::newRow("joined names") << "#a:#b"
                                      << "#a#b";
        QTest::newRow("blanks only") << "   "
                                     << "#";
        QTest::newRow("empty") << ""
                               << "";
    }
    void channelNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, normalized);
        QCOMPARE(IRCService::normalizeChannelName(name), normalized);
    }

    // The channels are normalised and deduplicated; a blank password keeps
    // the one already marked, which identifies again after a reconnect.
    void sessionRecoveryList()
    {
        // Started by hand instead of through the harness, because this test needs TLS and has to
        // lose the connection and get it back.
        EngineHarness h;
        QVERIFY(h.server.listen(ScriptedIrcServer::Mode::Tls));
        DeploymentSettings::setInstance(loopbackDeploymentSettings(h.server.address(), TestCa::instance().caCertPath()));
        // Set as a standing answer before connecting, since the engine sends USER again on the
        // second connection and needs another welcome there.
        h.server.onLine(QRegularExpression("^USER "), { ":irc.test 001 ana :Hola" });
        h.engine->connect(h.server.host(), "ana", h.server.port(), true, std::nullopt,
                          [&](std::optional<AsyncError> e) { h.connectResult = e; });
        QTRY_VERIFY(h.engine->isRegistered());
        h.engine->markSessionIdentifyPassword("antes");
        // "#Uno" and " #uno " become one entry. "nick" has no hash and is left out, although
        // normalizeChannelName() alone would turn it into "#nick", so the filter looks at the
        // entry before normalising it.
        h.engine->configureSessionRecovery({ "#Uno", " #uno ", "nick", "", "#dos" }, QStringLiteral("   "));
        QCOMPARE(h.engine->conversations().sessionChannels(), (QStringList { "#uno", "#dos" }));

        // The order matters from here on: the loss has to be noticed before the clock moves, and
        // the engine registered again before the identify delay is let pass. Advancing earlier
        // would spend the time before there is anything waiting for it.
        h.server.closeConnection();
        QTRY_VERIFY(!h.engine->isConnected());
        h.clock.advance(IRCService::kReconnectFirstDelayMs);
        QVERIFY(h.server.waitForConnection(2));
        QTRY_VERIFY(h.engine->isRegistered() && !h.engine->isReconnecting());
        h.clock.advance(IRCService::kRestoreIdentifyDelayMs);
        const auto identify = h.server.waitForLine(QRegularExpression(" :identify "), 5000, 0, 1);
        QVERIFY(identify);
        // The password is "antes" and not the three blanks given later.
        QCOMPARE(identify->text, "PRIVMSG " + deployment().nickServiceNick() + " :identify antes");
    }

    // The budget comes to 414 bytes, so 414 letters fill one line and a 415th opens a second.
    void chatLinesKeepTheBudget_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // 510 - "PRIVMSG #abcd :" leaves 495 bytes; our relayed prefix
        // ":ana!" + 11-byte user + "@" + 63-byte host + " " takes 81 of them.
        const int budget = 495 - 81;
        const QString full(budget, QLatin1Char('a'));
        QTest::newRow("exactly the budget") << full << QStringList { "PRIVMSG #abcd :" + full };
        QTest::newRow("one byte over") << full + "b" << QStringList { "PRIVMSG #abcd :" + full, "PRIVMSG #abcd :b" };
        // 413 letters leave one byte free while the emoji needs four, so it moves to the next line
        // whole instead of being cut.
        const QString almost(budget - 1, QLatin1Char('a'));
        QTest::newRow("emoji moves whole") << almost + "🔥" << QStringList { "PRIVMSG #abcd :" + almost, "PRIVMSG #abcd :🔥" };
        // A CRLF is one break and becomes one U+E000, the same as a single LF.
        QTest::newRow("line breaks") << "a\nb\r\nc" << QStringList { QString("PRIVMSG #abcd :a") + QChar(0xE000) + "b" + QChar(0xE000) + "c" };
        // With nothing left to say no line is written, and sendMessage() must report false.
        QTest::newRow("only breaks and blanks") << " \n \r\n " << QStringList {};
    }
    void chatLinesKeepTheBudget()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        Joined h;
        QVERIFY(h.setUp());
        QCOMPARE(h.engine->relayPrefixReserve(), 81);
        // Sent to "#ABCD" but expected on the wire as "#abcd": the target is normalised before the
        // budget is worked out and the line built.
        QCOMPARE(h.engine->sendMessage("#ABCD", text), !expected.isEmpty());
        const QStringList sent = h.privmsgs();
        QCOMPARE(sent, expected);
        if (!expected.isEmpty()) {
            // However many lines went out, the echo is one message with the text as typed, with
            // its real line breaks and not the encoded ones.
            const IRCMessage echo = h.engine->channel("#abcd")->messages().last();
            QCOMPARE(echo.message(), text);
            QCOMPARE(echo.nick(), QString("ana"));
            QVERIFY(echo.messageId() && echo.messageId()->startsWith("msg_"));
        }
    }

    void knownHostShrinksTheReserve()
    {
        Joined h;
        QVERIFY(h.setUp());
        QVERIFY(h.sendAndWait(":ana!~ana@10.0.0.1 JOIN #abcd"));
        QCOMPARE(h.engine->relayPrefixReserve(), 1 + 3 + 1 + 11 + 1 + 8 + 1);
    }

    void repliesCarryTheirMarker_data()
    {
        QTest::addColumn<bool>("tags");
        QTest::newRow("client tags") << true;
        QTest::newRow("suffix") << false;
    }
    // The 600 letters exceed one line on purpose, since the two kinds of marker differ in which of
    // the pieces carry them.
    void repliesCarryTheirMarker()
    {
        QFETCH(bool, tags);
        Joined h;
        QVERIFY(h.setUp(tags ? QStringList { "message-tags" } : QStringList {}));
        const QString text = QString(600, QLatin1Char('x'));
        QVERIFY(h.engine->sendMessage("#abcd", text, QStringLiteral("id 1;2")));
        const QStringList sent = h.privmsgs();
        QCOMPARE(sent.size(), 2);
        if (tags) {
            // Every piece is tagged, as a tag takes no room from the text. The id is escaped by
            // the IRCv3 rules, a space as \s and a semicolon as \:, so "id 1;2" becomes
            // "id\s1\:2".
            for (const QString& l : sent)
                QVERIFY2(l.startsWith("@+draft/reply-msgid=id\\s1\\:2 PRIVMSG #abcd :"), qPrintable(l));
        } else {
            // The suffix is part of the visible text, so it goes on the first piece only and with
            // the id unescaped.
            QVERIFY(sent[0].endsWith(" [reply:id 1;2]"));
            QVERIFY(!sent[1].contains("[reply:"));
        }
        // The suffix has to fit into the budget too: a line with its CRLF, plus the prefix the
        // server adds when relaying it, must stay within 512 bytes. Tagged lines are passed over
        // because IRCv3 counts tags apart from that limit.
        for (const ScriptedIrcServer::Line& l : h.server.lines())
            if (!l.text.startsWith('@'))
                QVERIFY(l.raw.size() + h.engine->relayPrefixReserve() <= 512);
        QCOMPARE(h.engine->channel("#abcd")->messages().last().replyToMessageId(), std::optional<QString>("id 1;2"));
    }

    // Goes through three reasons for a refusal in turn. After each the sender reports false, and
    // no echo may appear in messages, or the user would see a text that nobody received.
    void refusedSendsAddNoEcho()
    {
        EngineHarness h;
        QVERIFY(h.connect());
        // Registration still running.
        QVERIFY(!h.engine->sendMessage("#abcd", "hola"));
        QVERIFY(!h.engine->sendPrivateMessage("bob", "hola"));
        QVERIFY(!h.engine->sendPrivateNotice("bob", "hola"));
        QVERIFY(h.messages.isEmpty());
        QVERIFY(h.welcome());
        // Unconfirmed channel: one JOIN, no text.
        QVERIFY(!h.engine->sendMessage("#nuevo", "hola"));
        // The refused text is not kept for later, yet the attempt does ask to join the channel.
        QVERIFY(h.server.waitForLine(QRegularExpression("^JOIN #nuevo$")));
        // A channel the user left: nothing at all.
        h.engine->partChannel(IRCService::kMainChannel);
        QVERIFY(h.server.waitForLine(QRegularExpression("^PART #orbelnet$")));
        // Taken after the PART has arrived, so an equal count further down proves that no JOIN was
        // sent: writing to a channel the user left must not bring them back.
        const int before = h.clientLines().size();
        QVERIFY(!h.engine->sendMessage("#Orbelnet", "hola"));
        h.settle();
        QCOMPARE(h.clientLines().size(), before);
        QVERIFY(h.messages.isEmpty());
    }

    // The wire keeps the nick as typed, only trimmed, while the conversation is stored under the
    // lower-case name. The message and the notice therefore land together in "bob".
    void privateSendsUseTheLowerCaseKey()
    {
        Joined h;
        QVERIFY(h.setUp());
        QVERIFY(h.engine->sendPrivateMessage(" BoB ", "hola"));
        QVERIFY(h.engine->sendPrivateNotice("BoB", "aviso"));
        QVERIFY(h.server.waitForLine(QRegularExpression("^NOTICE BoB :aviso$")));
        QCOMPARE(h.privmsgs(), (QStringList { "PRIVMSG BoB :hola", "NOTICE BoB :aviso" }));
        const IRCChannel* ch = h.engine->channel("bob");
        QVERIFY(ch);
        QCOMPARE(ch->messages().size(), 2);
        // The time of our last line is kept under that key: a refusal soon
        // after tells the conversation that the partner has gone.
        QStringList gone;
        h.engine->addOfflineNickListener([&](const QString& n) { gone << n; });
        // Numeric 401 is the server's "no such nick". Sent right after our lines, it has to be
        // matched to "bob" despite the capitals, raise the offline notice and add a message to
        // that conversation.
        QVERIFY(h.sendAndWait(":irc.test 401 ana BoB :No such nick/channel"));
        QCOMPARE(gone, QStringList { "BoB" });
        QCOMPARE(h.messages.last().channel(), QString("bob"));
        QCOMPARE(h.messages.last().message(), QString("El usuario BoB ya no está conectado"));
    }

    // CTCP text is enclosed in \x01 characters. A VERSION request is sent and reported as sent but
    // adds nothing to the conversation, while an ACTION is something the user said and is stored.
    void ctcpOtherThanActionIsNotStored()
    {
        Joined h;
        QVERIFY(h.setUp());
        const QChar c(1);
        const int stored = int(h.engine->channel("#abcd")->messages().size());
        QVERIFY(h.engine->sendMessage("#abcd", c + QString("VERSION") + c));
        QCOMPARE(h.engine->channel("#abcd")->messages().size(), stored);
        QVERIFY(h.engine->sendMessage("#abcd", c + QString("ACTION saluda") + c));
        QCOMPARE(h.engine->channel("#abcd")->messages().size(), stored + 1);
        // sendMe() takes the bare text and adds the \x01ACTION wrapping itself. The stored message
        // must be marked as an action.
        h.engine->sendMe("#abcd", "baila");
        QVERIFY(h.server.waitForLine(QRegularExpression("^PRIVMSG #abcd :\\x01ACTION baila\\x01$")));
        QVERIFY(h.engine->channel("#abcd")->messages().last().isAction());
    }

    // A line refused at the gate leaves nothing behind: not a byte on the
    // wire, no echo, no history file, no conversation, and the sender says
    // so. Each row first shows the sender working with clean pieces.
    void refusedPiecesLeaveNoTrace_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleanTarget");

        // Describes what one sender can be given. cleanTarget must be a target with which the
        // sender really writes a line, as the second half of the test depends on it. The flags
        // keep out rows that would put a bad piece where the sender ignores it.
        struct Row {
            const char* sender;
            const char* cleanTarget;
            bool usesTarget;
            bool usesText;
            bool chatText;
        };
        // The target of joinChannel is a channel not yet joined, because joining "#abcd" again
        // would write no JOIN and the clean half would fail.
        const Row rows[] = {
            // A chat text's line breaks travel encoded: only NUL refuses it.
            { "sendMessage", "#abcd", true, true, true },
            { "sendPrivateMessage", "bob", true, true, true },
            { "sendPrivateNotice", "bob", true, true, true },
            { "sendNotice", "bob", true, true, false },
            { "sendMe", "#abcd", true, true, false },
            { "sendPrivateAction", "bob", true, true, false },
            { "sendActionToUser", "#abcd", true, true, false },
            { "sendAme", "", false, true, false },
            { "sendReaction", "#abcd", true, true, false },
            { "sendPoke", "#abcd", true, true, false },
            { "sendTyping", "bob", true, false, false },
            { "sendTypingStop", "bob", true, false, false },
            { "joinChannel", "#nuevo", true, true, false },
            { "partChannel", "#abcd", true, false, false },
            { "sendAway", "", false, true, false },
            { "topic (raw)", "#abcd", true, true, false },
            { "kick (raw)", "bob", true, true, false },
            { "sendWhois", "bob", true, false, false },
            { "changeNick", "", false, true, false },
            { "sendServiceMessage", "NickServ", true, true, false },
            { "sendNames", "#abcd", true, false, false },
            { "sendList", "", false, true, false },
            { "sendWho", "#abcd", true, false, false },
            { "requestChannelModes", "#abcd", true, false, false },
            { "toggleChannelMode", "#abcd", true, true, false },
            { "setChannelKey", "#abcd", true, true, false },
            { "requestBanList", "#abcd", true, false, false },
            { "checkNickStatus", "", false, true, false },
        };
        // Tails are appended to a clean piece, so the bad character always sits inside or after
        // valid content. The NUL is built from a QChar because in a C string literal it would end
        // the text.
        const std::pair<const char*, QString> bad[] = {
            { "CR", "\rQUIT :x" },
            { "LF", "\nQUIT :x" },
            { "CRLF", "\r\nQUIT :x" },
            { "NUL", QString(QChar(0)) + "x" },
        };
        // A sender that uses both pieces gets eight rows, one that uses a single piece four, and a
        // chat sender five: four bad targets plus the NUL in its text.
        for (const Row& r : rows) {
            for (const auto& [what, tail] : bad) {
                if (r.usesTarget)
                    QTest::addRow("%s, %s in target", r.sender, what)
                        << r.sender << QString(r.cleanTarget) + tail << "hola" << r.cleanTarget;
                if (r.usesText && (!r.chatText || QLatin1String(what) == QLatin1String("NUL")))
                    QTest::addRow("%s, %s in text", r.sender, what)
                        << r.sender << QString(r.cleanTarget) << "hola" + tail << r.cleanTarget;
            }
        }
    }
    void refusedPiecesLeaveNoTrace()
    {
        QFETCH(QString, sender);
        QFETCH(QString, target);
        QFETCH(QString, text);
        QFETCH(QString, cleanTarget);
        // at() throws for a name missing from the map, so a mistyped row can't pass unnoticed.
        const Sender& send = senders().at(sender);

        JoinedOnDisk h;
        // In IRCv3 reactions and typing signals travel as client tags, so without this capability
        // their clean half would have nothing to write.
        QVERIFY(h.setUp({ "message-tags" }));
        // The snapshots are taken after setUp(), so what registering and joining produced counts
        // as the starting state.
        const int lines = int(h.clientLines().size());
        const int echoes = int(h.messages.size());
        const QStringList conversations = h.conversations();
        const QStringList session = h.engine->conversations().sessionChannels();
        const auto files = h.historyFiles();

        QVERIFY(!send(*h.engine, target, text));
        // Follow-ups a JOIN would have earned are due by now.
        h.clock.advance(IRCService::kNamesTopicThirdMs);
        h.settle();
        // Compares the new lines themselves rather than their number, so a failure shows what
        // slipped out.
        QCOMPARE(h.clientLines().mid(lines), QStringList());
        QCOMPARE(h.messages.size(), echoes);
        QCOMPARE(h.conversations(), conversations);
        QCOMPARE(h.engine->conversations().sessionChannels(), session);
        QCOMPARE(h.awayChanges, 0);
        QCOMPARE(h.historyFiles(), files);
        QVERIFY(h.engine->hasActiveConnection()); // a refusal is no lost connection

        // The same sender with clean pieces writes.
        QVERIFY(send(*h.engine, cleanTarget, "hola"));
        // Since the refused call added no line, one more than the first count can only come from
        // the clean call. Without this half a sender that refuses everything would pass.
        QVERIFY(h.waitForClientLines(lines + 1));
    }

    // Without a link no sender writes, and none says it did. A JOIN is
    // the one that waits: asked for before registration, it leaves with it.
    void sendersWithoutALinkReportNothingWritten_data()
    {
        QTest::addColumn<QString>("sender");
        // Goes through the whole map, so a sender added there is covered here without further
        // work.
        for (const auto& [name, send] : senders())
            if (name != "joinChannel")
                QTest::newRow(qPrintable(name)) << name;
    }
    // The harness is never connected. The pieces are clean, which leaves the missing link as the
    // reason for the refusal.
    void sendersWithoutALinkReportNothingWritten()
    {
        QFETCH(QString, sender);
        EngineHarness h;
        QVERIFY(!senders().at(sender)(*h.engine, "#abcd", "hola"));
        QVERIFY(!h.engine->hasActiveConnection());
    }

    // An optional tells a callback that never ran from one that reported false. It is checked with
    // no wait in between, so in this setup, with no capabilities requested, the callback has to
    // run before the call returns.
    void sendAwaitingEchoConfirms()
    {
        Joined h;
        QVERIFY(h.setUp());
        std::optional<bool> ok;
        h.engine->sendMessageAwaitingEcho("#abcd", "confirmado", [&](bool r) { ok = r; });
        QVERIFY(ok.has_value());
        QVERIFY(*ok);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated .moc has to be included here,
// after the definition.
WL_TEST_GUILESS_MAIN(TstIrcServiceTraffic)
#include "tst_irc_service_traffic.moc"
