// IRC-operator commands: the line each one writes (or refuses to write), its
// route, the capture of the server's answer on the test clock, typed
// secrets and the operator status; against a scripted server.

#include "engine_harness.h"
#include "test_main.h"

#include "utils/service_secrets.h"

#include <QTest>

namespace {

// Runs the operator methods of IRCService by name from data tables and compares the raw lines a
// scripted server receives, and the reply lists handed to the operator listener, with the expected
// ones. call() turns a row's strings into a method call; Registered supplies a registered
// connection, feed() plays server lines in and linesWrittenBy() cuts out what the engine wrote.
// Captures end either on a server line or on the manual clock, which moves only when a test
// advances it, while socket traffic is awaited in real time. Tests that need a connection build
// their own Registered, so captures, timers and operator status do not carry over between rows.
const QString kNone = QStringLiteral("<none>");

// Rows hold plain strings, so an absent optional needs a marker that differs from "". With it kill
// { "Bob" } passes nullopt and kill { "Bob", "" } passes a present but empty reason; both must
// write KILL Bob.
std::optional<QString> opt(const QString& v)
{
    if (v == kNone)
        return std::nullopt;
    return v;
}

// Calls the operator command `op` with `a` (kNone: an optional left out).
bool call(IRCService& e, const QString& op, const QStringList& a)
{
    // value() gives an empty string past the end of the list, so a row with too few arguments
    // reaches the method with "" instead of failing on an index.
    const auto at = [&](int i) { return a.value(i); };
    if (op == "mkpasswd") return e.mkpasswd(at(0));
    if (op == "tsctl") return e.tsctlCommand(at(0));
    if (op == "dccdeny") return e.dccdenyUser(at(0));
    if (op == "undccdeny") return e.undccdenyUser(at(0));
    if (op == "locops") return e.locops(at(0));
    if (op == "admind") return e.admind(at(0));
    if (op == "globops") return e.globops(at(0));
    if (op == "wallops") return e.wallops(at(0));
    if (op == "trace") return e.traceTarget(at(0));
    if (op == "stats") return e.statsCommand(at(0));
    // toInt() only parses: "65536" and "-1" arrive as those very numbers, so the range check is
    // left to the engine. Text that is no number would arrive as 0 and look like the port 0 case.
    if (op == "connect") return e.connectServer(at(0), at(1).toInt(), opt(a.value(2, kNone)));
    if (op == "die") return e.dieServer(opt(a.value(0, kNone)));
    if (op == "restart") return e.restartServer(opt(a.value(0, kNone)));
    if (op == "rehash") return e.rehashServer();
    if (op == "squit") return e.squitServer(at(0), opt(a.value(1, kNone)));
    if (op == "saprivmsg") return e.saprivmsgUser(at(0), at(1));
    if (op == "svsnick") return e.svsnickUser(at(0), at(1));
    if (op == "samode") return e.samodeChannel(at(0), at(1), opt(a.value(2, kNone)));
    if (op == "sapart") return e.sapartUser(at(0), at(1));
    if (op == "sajoin") return e.sajoinUser(at(0), at(1));
    if (op == "shun") return e.shunUser(at(0), opt(a.value(1, kNone)), opt(a.value(2, kNone)));
    if (op == "zline") return e.zlineIP(at(0), opt(a.value(1, kNone)), opt(a.value(2, kNone)));
    if (op == "kline") return e.klineUser(at(0), opt(a.value(1, kNone)), opt(a.value(2, kNone)));
    if (op == "gline") return e.glineUser(at(0), opt(a.value(1, kNone)), opt(a.value(2, kNone)));
    if (op == "kill") return e.killUser(at(0), opt(a.value(1, kNone)));
    if (op == "oper") return e.oper(at(0), at(1));
    if (op == "lusers") return e.lusersCommand();
    if (op == "admin") return e.adminCommand();
    if (op == "version") return e.versionCommand();
    if (op == "map") return e.mapCommand();
    if (op == "links") return e.linksCommand();
    if (op == "time") return e.timeCommand();
    if (op == "motd") return e.motdCommand();
    // Aborts the run instead of returning false, because false means "refused" here and a mistyped
    // name in a refusal row would otherwise pass.
    qFatal("unknown operation %s", qPrintable(op));
}

// A harness past registration that also records captures. Each entry of outputs is one ended
// capture with its lines, so the size counts ended captures, and an empty entry is a capture that
// ended with nothing collected.
struct Registered : EngineHarness {
    QList<QStringList> outputs;

    bool setUp()
    {
        // The order counts: the welcome goes out only after three client lines have reached the
        // server, and && stops at the first step that fails.
        if (!(connect() && server.waitForLineCount(3) && welcome()))
            return false;
        // The listener keeps this pointer, so a Registered must stay at one address while its
        // engine can still call back; the tests hold it as a local and never copy it.
        engine->addIRCOpCommandListener([this](const QStringList& l) { outputs << l; });
        return true;
    }

    // Plays server lines in and returns once the engine has logged at least that many more
    // entries, or false after 5 s. Wrap it in QVERIFY, or the checks after it may run before the
    // lines were read.
    bool feed(const QStringList& lines)
    {
        // Counted before sending, so entries from earlier traffic are not taken for the new lines.
        const int before = debugLines.size();
        for (const QString& l : lines)
            server.send(l);
        return QTest::qWaitFor([&] { return debugLines.size() >= before + lines.size(); }, 5000);
    }

    // What the engine wrote while `action` ran (up to a marker line).
    QStringList linesWrittenBy(const std::function<void()>& action)
    {
        // Earlier traffic has to be in before the position is taken, or its lines would be blamed
        // on the action.
        settle();
        const int from = clientLines().size();
        action();
        // The marker travels on the same connection after whatever the action wrote, and the
        // connection keeps the order. Once it arrives, earlier lines have arrived too, which
        // proves that nothing was written without waiting a fixed time.
        engine->sendCommand("PING :marca");
        // Without the marker the result is a text that no row expects. An empty list would let a
        // dead connection pass for a refusal.
        if (!QTest::qWaitFor([&] { return clientLines().mid(from).contains("PING :marca"); }, 5000))
            return { "<sin marca>" };
        const QStringList written = clientLines().mid(from);
        // Keeps what came before the marker: { "KILL Bob", "PING :marca" } has it at 1 and gives {
        // "KILL Bob" }. A refused command has it at 0 and gives the empty list its row expects.
        return written.mid(0, written.lastIndexOf("PING :marca"));
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, so the two must keep matching names.
class TstIrcServiceOperator : public QObject {
    Q_OBJECT

private slots:
    // --- the lines ------------------------------------------------------------------

    void builders_data()
    {
        // QFETCH in builders() looks the columns up by these names and types; change both places
        // together.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("lines"); // empty: refused, nothing written

        // The QStringList parameters let rows be written with bare braces, which operator<< does
        // not accept.
        const auto row = [](const char* name, const QString& op, const QStringList& args, const QStringList& lines) {
            QTest::newRow(name) << op << args << lines;
        };
        // An IRC line holds at most 512 bytes with its CR LF, so 600 characters cannot fit in one
        // line, even before the command and its target are added.
        const QString longText(600, QLatin1Char('a'));

        // Direct.
        row("mkpasswd", "mkpasswd", { "clave1" }, { "MKPASSWD clave1" });
        row("tsctl", "tsctl", { "time" }, { "TSCTL time" });
        row("dccdeny", "dccdeny", { "Bob" }, { "DCCDENY Bob" });
        row("undccdeny", "undccdeny", { "Bob" }, { "UNDCCDENY Bob" });
        // Two changes in one row: the leading colon goes and the name is lower-cased, so ":#Sala"
        // becomes "#sala".
        row("sajoin normalises the channel", "sajoin", { "Bob", ":#Sala" }, { "SAJOIN Bob #sala" });
        row("kill without reason", "kill", { "Bob" }, { "KILL Bob" });
        // An empty reason counts as none; a bare " :" at the end of the line would fail this row.
        row("kill with an empty reason", "kill", { "Bob", "" }, { "KILL Bob" });
        row("kill with reason", "kill", { "Bob", "spam y flood" }, { "KILL Bob :spam y flood" });
        // The empty duration leaves no gap: the reason moves up behind the mask, and its colon is
        // what tells it from a duration. In the next row "1d" goes without a colon.
        row("gline reason without duration", "gline", { "*@1.2.3.4", "", "fuera" }, { "GLINE *@1.2.3.4 :fuera" });
        row("gline duration without reason", "gline", { "*@1.2.3.4", "1d" }, { "GLINE *@1.2.3.4 1d" });
        row("gline both", "gline", { "*@1.2.3.4", "1d", "fuera" }, { "GLINE *@1.2.3.4 1d :fuera" });
        row("shun", "shun", { "*!*@h", "2h", "calla" }, { "SHUN *!*@h 2h :calla" });
        row("zline", "zline", { "1.2.3.4", "", "" }, { "ZLINE 1.2.3.4" });
        row("kline", "kline", { "*@h", "1h", "k" }, { "KLINE *@h 1h :k" });
        // The password is a plain word with no colon before it, which is why a blank or a leading
        // colon in it is refused further down.
        row("oper", "oper", { "jefe", "secreto" }, { "OPER jefe secreto" });
        // Relayed: one private message to the operator service.
        row("locops", "locops", { "hola a todos" }, { "PRIVMSG ircop :LOCOPS :hola a todos" });
        row("admind", "admind", { "aviso" }, { "PRIVMSG ircop :ADMIND :aviso" });
        row("globops", "globops", { "aviso" }, { "PRIVMSG ircop :GLOBOPS :aviso" });
        row("wallops", "wallops", { "aviso" }, { "PRIVMSG ircop :WALLOPS :aviso" });
        // A real line break would end the IRC line and cut the message in two. It travels as the
        // single character U+E000 instead, so "uno\ndos" stays one PRIVMSG.
        row("multi-line wallops travels as one line", "wallops", { "uno\ndos" },
            { QString("PRIVMSG ircop :WALLOPS :uno") + QChar(0xE000) + "dos" });
        row("saprivmsg", "saprivmsg", { "Bob", "hola" }, { "PRIVMSG ircop :SAPRIVMSG Bob :hola" });
        row("svsnick", "svsnick", { "Bob", "Bobby" }, { "PRIVMSG ircop :SVSNICK Bob Bobby" });
        // The missing "#" is added and the case lowered: "Sala" becomes "#sala". With no target,
        // the line ends at the modes.
        row("samode normalises, no target", "samode", { "Sala", "+m" }, { "PRIVMSG ircop :SAMODE #sala +m" });
        row("samode with target", "samode", { "#sala", "+o", "Bob" }, { "PRIVMSG ircop :SAMODE #sala +o Bob" });
        row("sapart", "sapart", { "Bob", "#Sala" }, { "PRIVMSG ircop :SAPART Bob #sala" });
        // Captured.
        row("trace", "trace", { "Bob" }, { "TRACE Bob" });
        row("stats", "stats", { "u" }, { "STATS u" });
        // An empty password is dropped like an absent one, leaving no trailing blank after the
        // port.
        row("connect without password", "connect", { "hub.test", "7000", "" }, { "CONNECT hub.test 7000" });
        row("connect with password", "connect", { "hub.test", "7000", "clave" }, { "CONNECT hub.test 7000 clave" });
        row("die alone", "die", {}, { "DIE" });
        row("die with reason", "die", { "mantenimiento" }, { "DIE :mantenimiento" });
        row("restart alone", "restart", {}, { "RESTART" });
        row("restart with reason", "restart", { "ya" }, { "RESTART :ya" });
        row("rehash", "rehash", {}, { "REHASH" });
        row("squit alone", "squit", { "hub.test" }, { "SQUIT hub.test" });
        // A reason goes last behind a colon, so it may hold blanks. The accented letter also has
        // to reach the server unchanged.
        row("squit with reason", "squit", { "hub.test", "adiós" }, { "SQUIT hub.test :adiós" });
        row("lusers", "lusers", {}, { "LUSERS" });
        row("admin", "admin", {}, { "ADMIN" });
        row("version", "version", {}, { "VERSION" });
        row("map", "map", {}, { "MAP" });
        row("links", "links", {}, { "LINKS" });

        // Hostile or unusable input: nothing is written.
        for (const char* op : { "mkpasswd", "tsctl", "dccdeny", "undccdeny", "trace", "stats" }) {
            // Six commands times six bad values give 36 rows. Each value would change the line's
            // meaning: a blank splits the word into two parameters, a leading colon starts the
            // trailing one, and "a\r\nQUIT" would send QUIT as a second command. The nul is
            // appended as a QChar because a C string literal would end at it.
            for (const auto& [what, bad] : std::initializer_list<std::pair<const char*, QString>> {
                     { "empty", "" }, { "blank", "  " }, { "inner blank", "a b" }, { "colon", ":x" }, { "line break", "a\r\nQUIT" }, { "nul", QString("a") + QChar(0) } }) {
                QTest::newRow(qPrintable(op + QString(" refuses ") + what)) << QString::fromLatin1(op) << QStringList { bad } << QStringList {};
            }
        }
        // A comma separates targets in IRC, so one call with "a,b" would name two users. These
        // three commands take exactly one.
        row("dccdeny refuses a list", "dccdeny", { "a,b" }, {});
        row("trace refuses a list", "trace", { "a,b" }, {});
        row("kill refuses a list", "kill", { "a,b" }, {});
        // Blanks are fine in a reason, as "spam y flood" shows, but a line break is not: the rest
        // would go out as a command of its own.
        row("kill refuses a broken reason", "kill", { "Bob", "x\r\nQUIT :y" }, {});
        row("kill refuses a colon nick", "kill", { ":Bob" }, {});
        row("gline refuses a blank mask", "gline", { " ", "1d", "r" }, {});
        // "1 d" would become two parameters and push the reason out of its place.
        row("gline refuses a duration with a blank", "gline", { "*@h", "1 d", "r" }, {});
        row("gline refuses a broken reason", "gline", { "*@h", "1d", "a\nb" }, {});
        row("shun refuses a colon mask", "shun", { ":*@h" }, {});
        row("zline refuses a line break", "zline", { "1.2.3.4\r\nDIE" }, {});
        row("kline refuses a colon duration", "kline", { "*@h", ":1d" }, {});
        row("oper refuses a blank name", "oper", { "", "x" }, {});
        row("oper refuses a password with a blank", "oper", { "jefe", "a b" }, {});
        row("oper refuses a colon password", "oper", { "jefe", ":x" }, {});
        row("sajoin refuses a channel list", "sajoin", { "Bob", "#a,#b" }, {});
        row("sajoin refuses a nick with a blank", "sajoin", { "Bo b", "#a" }, {});
        row("sapart refuses a channel list", "sapart", { "Bob", "#a,#b" }, {});
        row("sapart refuses a channel with a blank", "sapart", { "Bob", "#a b" }, {});
        row("sajoin refuses an empty channel", "sajoin", { "Bob", "" }, {});
        // Dropping the leading colon, as for ":#Sala", leaves nothing here, so this has to be
        // refused like the empty channel above.
        row("sajoin refuses a lone colon", "sajoin", { "Bob", ":" }, {});
        row("sajoin refuses a line break", "sajoin", { "Bob", "#a\r\nQUIT" }, {});
        row("samode refuses a blank channel", "samode", { " ", "+m" }, {});
        row("samode refuses modes with a line break", "samode", { "#a", "+m\r\nQUIT" }, {});
        row("samode refuses a target with a blank", "samode", { "#a", "+o", "a b" }, {});
        row("svsnick refuses an empty new nick", "svsnick", { "Bob", "" }, {});
        // A message may contain blanks but not consist of them.
        row("saprivmsg refuses a blank message", "saprivmsg", { "Bob", "  " }, {});
        row("saprivmsg refuses a nul", "saprivmsg", { "Bob", QString("a") + QChar(0) }, {});
        row("locops refuses an empty message", "locops", { "" }, {});
        // Text too long for one line is refused whole: it is neither cut short nor split, and the
        // call returns false.
        row("locops refuses what needs two lines", "locops", { longText }, {});
        row("wallops refuses what needs two lines", "wallops", { longText }, {});
        // Valid ports are 1 to 65535, and these rows stand just outside both ends. 65536 must not
        // wrap round to 0 in a 16-bit value, nor -1 to 65535.
        row("connect refuses port 0", "connect", { "hub.test", "0" }, {});
        row("connect refuses port 65536", "connect", { "hub.test", "65536" }, {});
        row("connect refuses a negative port", "connect", { "hub.test", "-1" }, {});
        row("connect refuses a blank server", "connect", { " ", "7000" }, {});
        row("connect refuses a password with a blank", "connect", { "hub.test", "7000", "a b" }, {});
        row("die refuses a broken reason", "die", { "a\r\nQUIT" }, {});
        // A lone "\n" counts as a line break, and so does the lone "\r" in the last row; it need
        // not be the pair.
        row("restart refuses a broken reason", "restart", { "a\nb" }, {});
        row("squit refuses a colon server", "squit", { ":hub" }, {});
        row("squit refuses a broken reason", "squit", { "hub.test", "a\rb" }, {});
    }

    void builders()
    {
        QFETCH(QString, op);
        QFETCH(QStringList, args);
        QFETCH(QStringList, lines);
        Registered h;
        QVERIFY(h.setUp());
        // Set from inside the action, so the method's own answer can be compared with the traffic
        // it caused.
        bool written = false;
        QCOMPARE(h.linesWrittenBy([&] { written = call(*h.engine, op, args); }), lines);
        // The return value has to agree with the wire: true exactly when a line went out.
        QCOMPARE(written, !lines.isEmpty());
        // A refused command starts no capture: an end line hands nothing over.
        QVERIFY(h.feed({ ":srv 219 ana u :End of /STATS report" }));
        // Only refused rows are checked, because 219 is the proper end of an accepted STATS, which
        // then rightly hands over an entry.
        if (lines.isEmpty())
            QVERIFY(h.outputs.isEmpty());
        // A relayed command leaves its text in the service's conversation.
        if (!lines.isEmpty() && lines[0].startsWith("PRIVMSG ircop :"))
            QVERIFY(h.engine->channel("ircop") != nullptr);
    }

    // One command stands for each way of sending, since each could miss the connection check on
    // its own.
    void nothingIsWrittenWithoutConnection_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("direct") << "kill" << QStringList { "Bob" };
        QTest::newRow("relayed") << "locops" << QStringList { "hola" };
        QTest::newRow("timed capture") << "rehash" << QStringList {};
        QTest::newRow("untimed capture") << "trace" << QStringList { "Bob" };
    }

    void nothingIsWrittenWithoutConnection()
    {
        QFETCH(QString, op);
        QFETCH(QStringList, args);
        // Declared before the engine, so that it is destroyed after the engine that was built on
        // it.
        ManualTimeSource clock;
        IRCService engine(clock);
        QList<QStringList> outputs;
        engine.addIRCOpCommandListener([&](const QStringList& l) { outputs << l; });
        QVERIFY(!call(engine, op, args));
        // The backstop is the longer wait: a TRACE outlives the command timeout in
        // timedCaptures(). Passing it would end a capture of either kind that had been started by
        // mistake.
        clock.advance(IRCService::kIRCOpBackstopMs);
        QVERIFY(outputs.isEmpty());
    }

    // --- the capture -------------------------------------------------------------------

    void timedCaptures()
    {
        Registered h;
        QVERIFY(h.setUp());
        // CONNECT waits 5 s.
        QVERIFY(h.engine->connectServer("hub.test", 7000));
        QVERIFY(h.feed({ ":srv NOTICE ana :*** Connecting to hub.test" }));
        // Three seconds on, a capture with the ordinary timeout would have ended; CONNECT must
        // still be open.
        h.clock.advance(IRCService::kIRCOpCommandTimeoutMs);
        QVERIFY(h.outputs.isEmpty());
        // Adds only the difference, 5 s - 3 s = 2 s, so the capture has to end exactly at its own
        // limit.
        h.clock.advance(IRCService::kIRCOpConnectTimeoutMs - IRCService::kIRCOpCommandTimeoutMs);
        QCOMPARE(h.outputs, QList<QStringList> { { "*** Connecting to hub.test" } });

        // REHASH 1 s after DIE: DIE's timer and lines are gone, REHASH's
        // come 3 s after its start.
        QVERIFY(h.engine->dieServer());
        QVERIFY(h.feed({ ":srv NOTICE ana :*** apagando" }));
        h.clock.advance(1000);
        QVERIFY(h.engine->rehashServer());
        QVERIFY(h.feed({ ":srv 382 ana inspircd.conf :Rehashing srv" }));
        // Now 3 s after DIE but only 2 s after REHASH. If DIE's timer still worked, it would end
        // REHASH's capture here and the count would be 2.
        h.clock.advance(2000);
        QCOMPARE(h.outputs.size(), 1);
        h.clock.advance(1000);
        QCOMPARE(h.outputs.size(), 2);
        // The numeric's parameters are joined with blanks, without our nick and the colon. DIE's
        // "*** apagando" must not appear.
        QCOMPARE(h.outputs[1], QStringList { "inspircd.conf Rehashing srv" });

        // TRACE during DIE: DIE's timer finds TRACE current and does nothing;
        // TRACE ends on 262.
        QVERIFY(h.engine->dieServer(QString("ya")));
        QVERIFY(h.engine->traceTarget("Bob"));
        h.clock.advance(IRCService::kIRCOpCommandTimeoutMs);
        QCOMPARE(h.outputs.size(), 2);
        // The 205 is collected and the 262 ends the capture at once; the text of the 262 is not
        // part of the result.
        QVERIFY(h.feed({ ":srv 205 ana User users Bob[b@h] (1.2.3.4) 0 0", ":srv 262 ana srv :End of TRACE" }));
        QCOMPARE(h.outputs.size(), 3);
        QCOMPARE(h.outputs[2], QStringList { "User users Bob[b@h] (1.2.3.4) 0 0" });

        // A collected notice that reports completion ends a timed capture.
        QVERIFY(h.engine->rehashServer());
        QVERIFY(h.feed({ ":srv NOTICE ana :*** Rehash completed" }));
        QCOMPARE(h.outputs.size(), 4);
        // The capture has already ended, so its timer, due at this point, must not hand over a
        // second entry.
        h.clock.advance(IRCService::kIRCOpCommandTimeoutMs);
        QCOMPARE(h.outputs.size(), 4);
    }

    void ownRepliesAreCollected_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QStringList>("collected");
        // True when one of the replies is the command's end line, false when only the clock ends
        // the capture.
        QTest::addColumn<bool>("endsAtOnce");
        QTest::newRow("time") << "time" << QStringList { ":srv 391 ana srv :Wed Dec 16 2026" }
                              << QStringList { "srv Wed Dec 16 2026" } << false;
        QTest::newRow("lusers") << "lusers"
                                << QStringList { ":srv 251 ana :There are 2 users", ":srv 252 ana 1 :operator(s) online",
                                                 ":srv 266 ana :Current global users: 2  Max: 2" }
                                << QStringList { "There are 2 users", "1 operator(s) online", "Current global users: 2  Max: 2" }
                                << false;
        QTest::newRow("admin") << "admin" << QStringList { ":srv 256 ana srv :Administrative info", ":srv 259 ana :Email: a@b" }
                               << QStringList { "srv Administrative info", "Email: a@b" } << false;
        QTest::newRow("version") << "version" << QStringList { ":srv 351 ana InspIRCd-3. srv :[1]" }
                                 << QStringList { "InspIRCd-3. srv [1]" } << false;
        QTest::newRow("stats u") << "stats u" << QStringList { ":srv 242 ana :Server up 0 days", ":srv 219 ana u :End" }
                                 << QStringList { "Server up 0 days" } << true;
        // The 018 in the middle is collected like the 015; only the 017 ends the capture, and its
        // text is left out.
        QTest::newRow("map in 015/017") << "map"
                                        << QStringList { ":srv 015 ana :srv (1) 1 [100%]", ":srv 018 ana :1 server",
                                                         ":srv 017 ana :End of /MAP" }
                                        << QStringList { "srv (1) 1 [100%]", "1 server" } << true;
        QTest::newRow("links") << "links" << QStringList { ":srv 364 ana srv srv :0 Local", ":srv 365 ana * :End" }
                               << QStringList { "srv srv 0 Local" } << true;
        // Another command's replies are not collected.
        QTest::newRow("time ignores lusers") << "time" << QStringList { ":srv 251 ana :There are 2 users" }
                                             << QStringList {} << false;
        // The 391 belongs to TIME and is skipped, yet the 376 still ends MOTD, so an empty list is
        // handed over rather than nothing.
        QTest::newRow("motd ignores time") << "motd" << QStringList { ":srv 391 ana srv :hoy", ":srv 376 ana :End" }
                                           << QStringList {} << true;
    }

    void ownRepliesAreCollected()
    {
        QFETCH(QString, op);
        QFETCH(QStringList, replies);
        QFETCH(QStringList, collected);
        QFETCH(bool, endsAtOnce);
        Registered h;
        QVERIFY(h.setUp());
        // The first word is the operation and the rest its arguments: "stats u" gives "stats" and
        // { "u" }, "map" gives an empty argument list.
        const QStringList words = op.split(' ');
        QVERIFY(call(*h.engine, words[0], words.mid(1)));
        QVERIFY(h.feed(replies));
        // Checked before the clock moves, so a reply that ended the capture too early is caught
        // here and not hidden by the timeout.
        if (!endsAtOnce) {
            QVERIFY(h.outputs.isEmpty());
            h.clock.advance(IRCService::kIRCOpCommandTimeoutMs);
        }
        // Compares the whole record, so a second hand-over fails too. Where nothing was collected,
        // the expected value is one empty list, not an empty record.
        QCOMPARE(h.outputs, QList<QStringList> { collected });
    }

    // The 421 and 461 replies name a command and end the capture only if it is the one running.
    // The 481 and 402 rows name none and end the running capture.
    void refusalsEndACapture_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("ends");
        QTest::newRow("trace unknown") << "trace Bob"
                                       << ":srv 421 ana TRACE :Unknown command" << true;
        QTest::newRow("stats not operator") << "stats u"
                                            << ":srv 481 ana :Permission Denied" << true;
        QTest::newRow("links no such server") << "links"
                                              << ":srv 402 ana hub.test :No such server" << true;
        QTest::newRow("map too few parameters") << "map"
                                                << ":srv 461 ana MAP :Not enough parameters" << true;
        // The command comes back in lower case here and in upper case for TRACE and MAP; both
        // spellings have to match.
        QTest::newRow("motd unknown") << "motd"
                                      << ":srv 421 ana motd :Unknown command" << true;
        QTest::newRow("another command unknown") << "trace Bob"
                                                 << ":srv 421 ana DCCDENY :Unknown command" << false;
        QTest::newRow("another command short") << "stats u"
                                               << ":srv 461 ana KILL :Not enough parameters" << false;
    }

    void refusalsEndACapture()
    {
        QFETCH(QString, op);
        QFETCH(QString, reply);
        QFETCH(bool, ends);
        Registered h;
        QVERIFY(h.setUp());
        const QStringList words = op.split(' ');
        QVERIFY(call(*h.engine, words[0], words.mid(1)));
        QVERIFY(h.feed({ reply }));
        // The clock has not moved, so an entry here can only come from the reply itself. For the
        // last two rows the capture must still be open.
        QCOMPARE(h.outputs.size(), ends ? 1 : 0);
        if (ends) {
            // The refusal itself is what the window shows.
            QCOMPARE(h.outputs[0].size(), 1);
            // Later server notices are no longer swallowed.
            QVERIFY(h.feed({ ":srv NOTICE ana :*** más tarde" }));
            QCOMPARE(h.outputs.size(), 1);
        }
    }

    // These five normally end on a line from the server: 262, 219, 376, 017 or 365. The backstop
    // covers the case where that line never comes.
    void backstopEndsAnUntimedCapture_data()
    {
        QTest::addColumn<QString>("op");
        for (const char* op : { "trace Bob", "stats u", "motd", "map", "links" })
            QTest::newRow(op) << QString(op);
    }

    void backstopEndsAnUntimedCapture()
    {
        QFETCH(QString, op);
        Registered h;
        QVERIFY(h.setUp());
        const QStringList words = op.split(' ');
        QVERIFY(call(*h.engine, words[0], words.mid(1)));
        QVERIFY(h.feed({ ":srv NOTICE ana :*** parte" }));
        // Stops 1 ms short, so together with the next step the limit is pinned to the exact
        // millisecond.
        h.clock.advance(IRCService::kIRCOpBackstopMs - 1);
        QVERIFY(h.outputs.isEmpty());
        h.clock.advance(1);
        QCOMPARE(h.outputs, QList<QStringList> { { "*** parte" } });
        // Starting again restarts the backstop: the earlier one does not end
        // the new capture.
        QVERIFY(call(*h.engine, words[0], words.mid(1)));
        h.clock.advance(IRCService::kIRCOpBackstopMs / 2);
        QVERIFY(call(*h.engine, words[0], words.mid(1)));
        // With a limit of B, the first start is now B + 1 ms old and the second only B/2 + 1 ms.
        // Still one entry means the earlier backstop no longer counts.
        h.clock.advance(IRCService::kIRCOpBackstopMs / 2 + 1);
        QCOMPARE(h.outputs.size(), 1);
        h.clock.advance(IRCService::kIRCOpBackstopMs / 2);
        // The second start has now passed its limit as well. Two entries in all, not three, show
        // that the capture it replaced was dropped without being handed over.
        QCOMPARE(h.outputs.size(), 2);
    }

    void onlyServerNoticesFillACapture_data()
    {
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("collected");
        QTest::addColumn<bool>("shown"); // in a conversation instead
        QTest::newRow("server") << ":irc.test NOTICE ana :*** Listo" << true << false;
        QTest::newRow("server without a dot") << ":srv NOTICE ana :*** Listo" << true << false;
        // This account counts as the server only from this host. In the next row the same nick and
        // user from another host are neither collected nor shown.
        QTest::newRow("network account on the robot host") << ":Orbelnet!o@robot.orbelnet.net NOTICE ana :*** Listo" << true << false;
        QTest::newRow("network account elsewhere") << ":Orbelnet!o@evil.example NOTICE ana :*** Listo" << false << false;
        QTest::newRow("user") << ":bob!b@host.example NOTICE ana :hola" << false << true;
        // The wording alone must not end a capture: a server notice that reports completion does
        // so, but the same words from a user do not.
        QTest::newRow("user saying completed") << ":bob!b@host.example NOTICE ana :rehash completed" << false << true;
        QTest::newRow("user saying error") << ":bob!b@host.example NOTICE ana :error grave" << false << true;
        // The nick looks like a server name, but a prefix with "!" and "@" belongs to a user.
        QTest::newRow("user named like a server") << ":irc.server!b@host NOTICE ana :*** Listo" << false << false;
        QTest::newRow("server notice to a channel") << ":irc.test NOTICE #sala :*** Listo" << false << false;
    }

    void onlyServerNoticesFillACapture()
    {
        QFETCH(QString, notice);
        QFETCH(bool, collected);
        QFETCH(bool, shown);
        Registered h;
        QVERIFY(h.setUp());
        // TRACE has no short timer and the clock stands still here, so only server lines can end
        // this capture.
        QVERIFY(h.engine->traceTarget("Bob"));
        const int messagesBefore = h.messages.size();
        QVERIFY(h.feed({ notice }));
        // Only the server's completion could end the capture.
        QVERIFY(h.outputs.isEmpty());
        QVERIFY(h.feed({ ":srv 262 ana srv :End of TRACE" }));
        QCOMPARE(h.outputs.size(), 1);
        // The first blank followed by a colon starts the text, and + 2 skips both: ":irc.test
        // NOTICE ana :*** Listo" gives "*** Listo". The colon that opens the line has no blank
        // before it.
        const QString text = notice.mid(notice.indexOf(" :") + 2);
        QCOMPARE(h.outputs[0].contains(text), collected);
        // A user's notice is not swallowed: it shows like any other.
        bool wasShown = false;
        // Starts at the messages added since the notice was fed, so those from registration cannot
        // match.
        for (qsizetype i = messagesBefore; i < h.messages.size(); ++i)
            wasShown = wasShown || h.messages[i].message().contains(text);
        QCOMPARE(wasShown, shown);
    }

    // --- secrets and status --------------------------------------------------------------

    void maskedLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("masked");
        // The mask is eight characters for the five of "clave", so it does not give the length
        // away. The operator name stays readable.
        QTest::newRow("oper") << "OPER jefe clave"
                              << "OPER jefe ********";
        QTest::newRow("mkpasswd") << "MKPASSWD clave"
                                  << "MKPASSWD ********";
        // Both words are hidden: with two arguments the password is the second, with one it is the
        // first.
        QTest::newRow("mkpasswd with a hash type") << "MKPASSWD md5 clave"
                                                   << "MKPASSWD ******** ********";
        QTest::newRow("connect with password") << "CONNECT hub.test 7000 clave"
                                               << "CONNECT hub.test 7000 ********";
        QTest::newRow("connect without password") << "CONNECT hub.test 7000"
                                                  << "CONNECT hub.test 7000";
    }

    void maskedLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, masked);
        QCOMPARE(maskLineSecrets(line), masked);
    }

    // The word is unusual on purpose: finding it anywhere in the output can only mean that the
    // secret came through.
    void typedSecretsStayHidden_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("oper") << "oper" << QStringList { "jefe", "Secreto9" };
        QTest::newRow("mkpasswd") << "mkpasswd" << QStringList { "Secreto9" };
        QTest::newRow("connect") << "connect" << QStringList { "hub.test", "7000", "Secreto9" };
    }

    void typedSecretsStayHidden()
    {
        QFETCH(QString, op);
        QFETCH(QStringList, args);
        Registered h;
        QVERIFY(h.setUp());
        QVERIFY(h.engine->traceTarget("Bob")); // a capture collects too
        QVERIFY(call(*h.engine, op, args));
        // CONNECT has a capture of its own, which a new TRACE would replace. For the other two,
        // the TRACE collects what the server says next.
        if (op != "connect")
            QVERIFY(h.engine->traceTarget("Bob"));
        // The server repeats the secret in a notice and in a numeric, so both paths must hide it.
        // The 262 ends a TRACE; a CONNECT capture needs the clock step that follows.
        QVERIFY(h.feed({ ":srv NOTICE ana :md5 hashed password for Secreto9 is abc",
                         ":srv 205 ana User Secreto9 x", ":srv 262 ana srv :End" }));
        h.clock.advance(IRCService::kIRCOpConnectTimeoutMs);
        for (const QString& l : h.debugLines)
            QVERIFY2(!l.contains("Secreto9"), qPrintable(l));
        for (const QStringList& out : h.outputs)
            for (const QString& l : out)
                QVERIFY2(!l.contains("Secreto9"), qPrintable(l));
        for (const IRCMessage& m : h.messages)
            QVERIFY2(!m.message().contains("Secreto9"), qPrintable(m.message()));
        // After a while the word is no longer hidden.
        h.clock.advance(IRCService::kIRCOpBackstopMs);
        QVERIFY(h.feed({ ":srv NOTICE ana :Secreto9 ya no" }));
        // The last entry is the notice just fed. Hiding has to expire, or an ordinary word once
        // used as a password would stay masked for the rest of the session.
        QVERIFY(h.debugLines.last().contains("Secreto9"));
    }

    void operatorStatusFollowsTheServer()
    {
        Registered h;
        QVERIFY(h.setUp());
        // Counts listener calls: the refused login must add none and the 381 exactly one.
        int identified = 0;
        h.engine->addIRCOpListener([&] { ++identified; });
        QVERIFY(h.feed({ ":srv 491 ana :Invalid oper credentials" }));
        QVERIFY(!h.engine->isIRCOp());
        QVERIFY(h.feed({ ":srv 381 ana :You are now an IRC operator" }));
        QVERIFY(h.engine->isIRCOp());
        QCOMPARE(identified, 1);
        // Another user losing +o changes nothing; we losing it does.
        QVERIFY(h.feed({ ":srv MODE bob :-o" }));
        QVERIFY(h.engine->isIRCOp());
        // A sign applies to the letters after it, so "-o+i" takes the operator mode away even
        // though a plus follows.
        QVERIFY(h.feed({ ":srv MODE ana :-o+i" }));
        QVERIFY(!h.engine->isIRCOp());
        // Our own 313 sets it; someone else's does not.
        QVERIFY(h.feed({ ":srv 313 ana bob :is an IRC operator" }));
        QVERIFY(!h.engine->isIRCOp());
        // The first parameter of a 313 is who receives it, the second whom it describes. Both rows
        // are sent to ana, so only the second may decide. This also sets the status again, so that
        // the reset below has something to clear.
        QVERIFY(h.feed({ ":srv 313 ana ana :is an IRC operator" }));
        QVERIFY(h.engine->isIRCOp());
        // A new registration starts without it.
        QVERIFY(h.feed({ ":srv 001 ana :Bienvenido" }));
        QVERIFY(!h.engine->isIRCOp());
    }
};

// The class with Q_OBJECT is defined in a .cpp, so moc's output has to be included after it, as
// the next line does.
WL_TEST_GUILESS_MAIN(TstIrcServiceOperator)
#include "tst_irc_service_operator.moc"
