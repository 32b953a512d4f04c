// IRC-operator commands against a real InspIRCd: the server decides (481
// before OPER, 491 for a wrong login, 381 for the right one); as operator
// the information commands fill their captures, the bans and KILL take
// effect, commands the server does not know end their capture at once, and
// relayed commands reach the client holding the relay nick as one message.

#include "inspircd_fixture.h"
#include "manual_time_source.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {

// One engine with its own hand-moved clock, plus a record of what its listeners report. Tests note
// the size of a list, issue a command, then look only at entries added since.
struct Client {
    ManualTimeSource clock;
    // The engine is built on the clock, so the clock must be declared first: it is then
    // constructed before the engine and destroyed after it.
    IRCService engine { clock };
    QStringList raw;
    QStringList heard; // "nick: text" of every chat message the engine keeps
    QList<QStringList> outputs;
    // The outer optional is empty until the callback has run. After that an empty inner one means
    // registration succeeded, and a filled one holds the error.
    std::optional<std::optional<AsyncError>> registered;

    // The listeners capture this, so a Client must stay at its address once built; the test class
    // therefore holds its clients through unique_ptr.
    Client()
    {
        engine.addDebugLogListener([this](const QString& l) { raw << l; });
        engine.addMessageListener([this](const IRCMessage& m) { heard << m.nick() + QStringLiteral(": ") + m.message(); });
        engine.addIRCOpCommandListener([this](const QStringList& l) { outputs << l; });
    }

    void start(const InspircdFixture& ircd, const QString& nick)
    {
        ircd.connectAndRegister(engine, nick, [this](std::optional<AsyncError> r) { registered = r; });
    }

    // A line from the server matching `pattern`, from line `from` on.
    bool sees(const QString& pattern, int from, int timeoutMs = 5000) const
    {
        // The pattern is not anchored and may match anywhere in a line. A numeric is therefore
        // written with its spaces and the target nick, as in " 481 Ana ", so that the same digits
        // inside other text do not match.
        const QRegularExpression re(pattern);
        // qWaitFor keeps the event loop running between checks, which lets raw grow during the
        // wait. Size is read anew on each pass, and false comes back once the timeout is over.
        return QTest::qWaitFor([&] {
            for (int i = from; i < raw.size(); ++i)
                if (re.match(raw.at(i)).hasMatch())
                    return true;
            return false;
        },
                               timeoutMs);
    }
    // Counts what has arrived so far without waiting, so call sees() first. A line adds one
    // however often the pattern occurs in it.
    int countFrom(const QString& pattern, int from) const
    {
        const QRegularExpression re(pattern);
        int n = 0;
        for (int i = from; i < raw.size(); ++i)
            n += re.match(raw.at(i)).hasMatch() ? 1 : 0;
        return n;
    }
};

// Turns the operation name of a data row into the engine call and passes on the engine's own
// result. An unknown name aborts the run in qFatal, which does not return, so a mistyped row
// cannot pass unnoticed.
bool callInfo(IRCService& e, const QString& op)
{
    if (op == "links") return e.linksCommand();
    if (op == "map") return e.mapCommand();
    if (op == "motd") return e.motdCommand();
    if (op == "time") return e.timeCommand();
    if (op == "lusers") return e.lusersCommand();
    if (op == "admin") return e.adminCommand();
    if (op == "version") return e.versionCommand();
    if (op == "stats u") return e.statsCommand("u");
    if (op == "rehash") return e.rehashServer();
    if (op == "connect") return e.connectServer("nowhere.test", 7000);
    if (op == "squit") return e.squitServer("nowhere.test", QString("prueba"));
    if (op == "trace") return e.traceTarget("Beto");
    qFatal("unknown operation %s", qPrintable(op));
}

} // namespace

// The tests share one server and three connections, and Qt Test runs the slots in declaration
// order. That order matters: the refusals need Ana before her login, the later tests need the
// operator status from operLogin, and Beto must stay connected until the last one.
class TstIrcServiceOperatorInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;
    std::unique_ptr<Client> _op;    // Ana, who becomes an operator
    std::unique_ptr<Client> _user;  // Beto
    std::unique_ptr<Client> _relay; // holds the operator service's nick

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        // An empty password would also upset the leak check in operLogin, because every string
        // contains the empty string.
        QVERIFY(!_ircd->operName().isEmpty() && !_ircd->operPassword().isEmpty());
        // The settings must be installed before the relay nick is read from them a few lines
        // below.
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
        _op = std::make_unique<Client>();
        _user = std::make_unique<Client>();
        _relay = std::make_unique<Client>();
        _op->start(*_ircd, "Ana");
        _user->start(*_ircd, "Beto");
        _relay->start(*_ircd, DeploymentSettings::instance().ircopRelayNick());
        // The three registrations run side by side and share this one wait. It only asks whether
        // the callbacks have run; the next line checks that none brought an error.
        QVERIFY(QTest::qWaitFor([&] { return _op->registered && _user->registered && _relay->registered; }, 15'000));
        QVERIFY(!_op->registered->has_value() && !_user->registered->has_value() && !_relay->registered->has_value());
    }
    // The clients go before the server they are connected to. Resetting an empty pointer does
    // nothing, so this also works if initTestCase stopped early.
    void cleanupTestCase()
    {
        _relay.reset();
        _user.reset();
        _op.reset();
        _ircd.reset();
    }

    // Before OPER the server refuses; a wrong login is refused too.
    void theServerDecides()
    {
        int from = _op->raw.size();
        // The call returns true although the server then refuses the command, so the result says
        // nothing about acceptance. That is why the tests also wait for the server's answer.
        QVERIFY(_op->engine.killUser("Beto", QString("prueba")));
        QVERIFY(_op->sees(" 481 Ana ", from));
        QVERIFY(_user->engine.isConnected());

        from = _op->raw.size();
        QVERIFY(_op->engine.oper(_ircd->operName(), _ircd->operPassword() + "x"));
        QVERIFY(_op->sees(" 491 Ana ", from));
        QVERIFY(!_op->engine.isIRCOp());
    }

    void operLogin()
    {
        int identified = 0;
        _op->engine.addIRCOpListener([&] { ++identified; });
        const int from = _op->raw.size();
        QVERIFY(_op->engine.oper(_ircd->operName(), _ircd->operPassword()));
        QVERIFY(_op->sees(" 381 Ana ", from));
        QVERIFY(_op->engine.isIRCOp());
        QCOMPARE(identified, 1);
        // Goes through the whole log, not just the part since this login. The wrong password sent
        // in theServerDecides was this one plus "x", so a leak from that attempt would be found
        // here too.
        for (const QString& l : _op->raw)
            QVERIFY2(!l.contains(_ircd->operPassword()), qPrintable(l));
        // The ban notices go to operators who ask for them.
        QVERIFY(_op->engine.sendRaw("MODE Ana +s +xX"));
        // serverBans depends on this mode, since it recognises a ban by the notice sent to Ana.
        QVERIFY(_op->sees("MODE Ana \\+s", from));
    }

    // The last column is a regular expression handed to sees(). Where timed is false, that line
    // itself must close the capture; where it is true, the capture stays open until the clock is
    // moved.
    void capturesFill_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("last");    // the server's last answer line
        QTest::addColumn<bool>("timed");      // ends on its timer
        QTest::addColumn<QString>("content"); // a collected line holds it
        QTest::newRow("links") << "links"
                               << " 365 " << false << "irc.orbelnet.test";
        QTest::newRow("map") << "map"
                             << " 017 " << false << "irc.orbelnet.test";
        QTest::newRow("motd") << "motd"
                              << " 376 " << false << "Bienvenido a la red local";
        QTest::newRow("stats u") << "stats u"
                                 << " 219 " << false << "Server up";
        QTest::newRow("time") << "time"
                              << " 391 " << true << "irc.orbelnet.test";
        QTest::newRow("lusers") << "lusers"
                                << " 266 " << true << "users";
        QTest::newRow("admin") << "admin"
                               << " 259 " << true << "admin@orbelnet.test";
        QTest::newRow("version") << "version"
                                 << " 351 " << true << "InspIRCd";
        // Two different lines are involved: the test waits for the later "rehashed" so that
        // "Rehashing" has already been collected when the timer ends the capture.
        QTest::newRow("rehash") << "rehash"
                                << "rehashed" << true << "Rehashing";
        QTest::newRow("connect") << "connect"
                                 << "CONNECT:" << true << "nowhere.test";
        QTest::newRow("squit") << "squit"
                               << "SQUIT:" << true << "nowhere.test";
        // Unknown to InspIRCd: its 421 ends the capture at once.
        QTest::newRow("trace") << "trace"
                               << " 421 Ana TRACE " << false << "Unknown command";
    }

    // Follows one capture from the command to its end: wait for the server's last line, let the
    // timer run out if the row needs it, then expect exactly one new output.
    void capturesFill()
    {
        QFETCH(QString, op);
        QFETCH(QString, last);
        QFETCH(bool, timed);
        QFETCH(QString, content);
        const int from = _op->raw.size();
        const int before = _op->outputs.size();
        QVERIFY(callInfo(_op->engine, op));
        QVERIFY(_op->sees(last, from));
        if (timed) {
            // The manual clock stands still while the answer arrives, so the timer cannot have
            // expired; an output at this point would mean the capture closed too early.
            QCOMPARE(_op->outputs.size(), before);
            _op->clock.advance(IRCService::kIRCOpConnectTimeoutMs);
        }
        // For rows that are not timed the clock was never moved, so only the server's line can
        // have ended the capture.
        QVERIFY(QTest::qWaitFor([&] { return _op->outputs.size() == before + 1; }, 5000));
        const QStringList lines = _op->outputs.last();
        QVERIFY2(lines.join('\n').contains(content), qPrintable(lines.join(" | ")));
        // Nothing is collected any more: a later notice shows as usual.
        const int heard = _op->heard.size();
        _user->engine.sendPrivateNotice("Ana", "después de " + op);
        QVERIFY(QTest::qWaitFor([&] { return _op->heard.size() > heard; }, 5000));
        // Checked again after the notice, as a capture closed twice would give before + 2.
        QCOMPARE(_op->outputs.size(), before + 1);
    }

    // Direct commands InspIRCd does not know: the 421 comes and nothing is
    // left waiting.
    void unknownDirectCommands()
    {
        int from = _op->raw.size();
        QVERIFY(_op->engine.dccdenyUser("Beto"));
        QVERIFY(_op->sees(" 421 Ana DCCDENY ", from));
        from = _op->raw.size();
        QVERIFY(_op->engine.tsctlCommand("time"));
        QVERIFY(_op->sees(" 421 Ana TSCTL ", from));
        // If either command had left a capture open, Beto's notice could be collected there
        // instead of being heard as chat.
        const int heard = _op->heard.size();
        _user->engine.sendPrivateNotice("Ana", "sigo aquí");
        QVERIFY(QTest::qWaitFor([&] { return _op->heard.size() > heard; }, 5000));
    }

    // InspIRCd's MKPASSWD wants a hash type before the password: the one-word
    // form is answered with 461, and the typed password shows nowhere.
    void mkpasswdAnswer()
    {
        // The prefix makes this a different string from the operator password, so a hit in the log
        // points to MKPASSWD. left(8) gives the whole password if it is shorter.
        const QString secret = "Clave" + _ircd->operPassword().left(8);
        const int from = _op->raw.size();
        QVERIFY(_op->engine.mkpasswd(secret));
        QVERIFY(_op->sees(" 461 Ana MKPASSWD ", from));
        for (const QString& l : _op->raw)
            QVERIFY2(!l.contains(secret), qPrintable(l));
    }

    // Each row has its own address, so the notice of one ban cannot satisfy another row. The
    // addresses come from a range reserved for documentation. The notice column is a regular
    // expression, hence the escaped dots.
    void serverBans_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("notice");
        QTest::newRow("gline") << "gline"
                               << "*@192.0.2.10"
                               << "G-line.*192\\.0\\.2\\.10";
        QTest::newRow("kline") << "kline"
                               << "*@192.0.2.11"
                               << "K-line.*192\\.0\\.2\\.11";
        QTest::newRow("zline") << "zline"
                               << "192.0.2.12"
                               << "Z-line.*192\\.0\\.2\\.12";
        QTest::newRow("shun") << "shun"
                              << "*!*@192.0.2.13"
                              << "(?i)shun.*192\\.0\\.2\\.13";
    }

    void serverBans()
    {
        QFETCH(QString, kind);
        QFETCH(QString, mask);
        QFETCH(QString, notice);
        const int from = _op->raw.size();
        const QString duration = "1h";
        const QString reason = "prueba de operador";
        bool written = false;
        if (kind == "gline")
            written = _op->engine.glineUser(mask, duration, reason);
        else if (kind == "kline")
            written = _op->engine.klineUser(mask, duration, reason);
        else if (kind == "zline")
            written = _op->engine.zlineIP(mask, duration, reason);
        else
            written = _op->engine.shunUser(mask, duration, reason);
        QVERIFY(written);
        // The notice is the proof that the server set the ban; written alone does not show it.
        QVERIFY2(_op->sees("NOTICE Ana :.*" + notice, from), qPrintable(_op->raw.mid(from).join('\n')));
    }

    // InspIRCd reads a G-line without a duration as its removal: the line
    // "GLINE <mask> :<reason>" leaves and the server answers that no such
    // G-line exists.
    void glineWithoutDuration()
    {
        const int from = _op->raw.size();
        // No row of serverBans uses this mask, so there is no such ban to remove and the "not
        // found" answer is certain to be the expected one.
        QVERIFY(_op->engine.glineUser("*@192.0.2.20", QString(), QString("sin duración")));
        QVERIFY(_op->sees("NOTICE Ana :.*G-line \\*@192\\.0\\.2\\.20 not found", from));
    }

    void relayedCommandsArriveAsOneMessage_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("text");
        QTest::newRow("locops") << "locops"
                                << "LOCOPS :hola";
        // A line break would end an IRC message, so the engine puts the character U+E000 in its
        // place: "uno\ndos" arrives as "uno", that character and "dos" in a single message.
        QTest::newRow("multi-line globops") << "globops" << QString("GLOBOPS :uno") + QChar(0xE000) + "dos";
        QTest::newRow("wallops") << "wallops"
                                 << "WALLOPS :aviso";
        QTest::newRow("admind") << "admind"
                                << "ADMIND :aviso";
        QTest::newRow("saprivmsg") << "saprivmsg"
                                   << "SAPRIVMSG Beto :hola";
        // Here the command is only the text of a chat message to the relay client. Beto keeps his
        // nick, and the tests below still address him by it.
        QTest::newRow("svsnick") << "svsnick"
                                 << "SVSNICK Beto Betito";
        // The call passes "Sala", without the hash sign and with a capital; the expected text
        // shows that the engine adds the sign and lowers the case. For sapart only the case
        // changes.
        QTest::newRow("samode") << "samode"
                                << "SAMODE #sala +m";
        QTest::newRow("sapart") << "sapart"
                                << "SAPART Beto #sala";
    }

    void relayedCommandsArriveAsOneMessage()
    {
        QFETCH(QString, op);
        QFETCH(QString, text);
        const int from = _relay->raw.size();
        bool written = false;
        if (op == "locops")
            written = _op->engine.locops("hola");
        else if (op == "globops")
            written = _op->engine.globops("uno\ndos");
        else if (op == "wallops")
            written = _op->engine.wallops("aviso");
        else if (op == "admind")
            written = _op->engine.admind("aviso");
        else if (op == "saprivmsg")
            written = _op->engine.saprivmsgUser("Beto", "hola");
        else if (op == "svsnick")
            written = _op->engine.svsnickUser("Beto", "Betito");
        else if (op == "samode")
            written = _op->engine.samodeChannel("Sala", "+m");
        else
            written = _op->engine.sapartUser("Beto", "#Sala");
        QVERIFY(written);
        const QString relay = DeploymentSettings::instance().ircopRelayNick();
        // The prefix may open the line or follow a space, as after message tags. The text is
        // escaped because "+m" holds a regex operator, and the closing $ rejects anything appended
        // to it.
        const QString line = "(^| ):Ana!\\S+ PRIVMSG " + relay + " :" + QRegularExpression::escape(text) + "$";
        QVERIFY2(_relay->sees(line, from), qPrintable(_relay->raw.mid(from).join('\n')));
        // Matches relay messages with any text, so a command split into several messages would be
        // counted more than once.
        QCOMPARE(_relay->countFrom(" PRIVMSG " + relay + " :", from), 1);
    }

    void sajoinMovesTheOtherClient()
    {
        QVERIFY(_op->engine.sajoinUser("Beto", "#Forzado"));
        // Looked up on Beto's own engine, which never asked to join: the channel can only come
        // from the server's forced join. The lookup uses the lower-case name although the command
        // was given "#Forzado".
        QVERIFY(QTest::qWaitFor([&] { return _user->engine.channel("#forzado") != nullptr; }, 5000));
    }

    // Last: it ends Beto's connection.
    void killTheOtherClient()
    {
        // The mark is taken on Beto's log, since his side has to see the kill.
        const int from = _user->raw.size();
        QVERIFY(_op->engine.killUser("Beto", QString("prueba")));
        QVERIFY(_user->sees("(?i)kill", from));
        // The kill line can be logged before the connection has closed, so the disconnect gets its
        // own wait.
        QVERIFY(QTest::qWaitFor([&] { return !_user->engine.isConnected(); }, 5000));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the .moc include has to follow it here;
// without it the class would lack its meta-object code.
WL_TEST_GUILESS_MAIN(TstIrcServiceOperatorInspircd)
#include "tst_irc_service_operator_inspircd.moc"
