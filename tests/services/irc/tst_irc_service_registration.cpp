// Connect, registration lines, capability negotiation, PING answers, nick
// retries, the main-channel auto-join and the registration wait, against a
// scripted server on a manual clock.

#include "engine_harness.h"
#include "test_main.h"

#include "test_ca.h"

#include <QTest>

// Each private slot is one Qt Test case, and a slot ending in _data feeds its rows to the slot of
// the same name. The usual path builds a fresh EngineHarness, connects, pushes raw server lines
// in, then checks the lines the server received and what the engine's listeners reported. Timers
// follow a clock the test advances by hand while sockets are real, so a test has to alternate
// between advancing time and letting the event loop run. DeploymentSettings::setInstance replaces
// settings shared by the whole process, so the cases that do not go through h.connect() set it
// themselves before connecting.
class TstIrcServiceRegistration : public QObject {
    Q_OBJECT

private slots:
    // The rows fix how the USER name comes from the nick: trim, keep the letters, lower-case them,
    // cut at eight. With fewer than three letters left, "murmur" takes its place. The nick itself
    // is trimmed but otherwise goes out unchanged, both in NICK and in the real-name part.
    void registrationLinesLeaveWithoutWaiting_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("nickLine");
        QTest::addColumn<QString>("userLine");
        QTest::newRow("plain") << "ana"
                               << "NICK ana"
                               << "USER ana 0 * :ana - Murmurline";
        QTest::newRow("blanks trimmed") << "  Ana  "
                                        << "NICK Ana"
                                        << "USER ana 0 * :Ana - Murmurline";
        // Dropping the digits and the underscore leaves "a" and "b", two letters, one short of the
        // minimum, so the fallback name is used.
        QTest::newRow("fewer than three letters") << "a1_2b"
                                                  << "NICK a1_2b"
                                                  << "USER murmur 0 * :a1_2b - Murmurline";
        QTest::newRow("first eight letters") << "Abcdefghijklmnopqrstu"
                                             << "NICK Abcdefghijklmnopqrstu"
                                             << "USER abcdefgh 0 * :Abcdefghijklmnopqrstu - Murmurline";
        // "Jo42Ana" loses its digits and becomes "joana": five letters, taken from both sides of
        // the gap.
        QTest::newRow("digits do not count") << "Jo42Ana"
                                             << "NICK Jo42Ana"
                                             << "USER joana 0 * :Jo42Ana - Murmurline";
    }
    void registrationLinesLeaveWithoutWaiting()
    {
        QFETCH(QString, nick);
        QFETCH(QString, nickLine);
        QFETCH(QString, userLine);
        EngineHarness h;
        QVERIFY(h.connect(nick));
        QVERIFY(h.waitForClientLines(3));
        const QStringList lines = h.clientLines();
        // The order matters as well as the content: the capability request has to leave before
        // NICK and USER. The slice keeps the check to the first three lines, whatever follows
        // them.
        QCOMPARE(lines.mid(0, 3), (QStringList { "CAP LS 302", nickLine, userLine }));
        // An open link and a registration are separate states. No 001 has been sent here, so the
        // engine must report the first without the second.
        QVERIFY(h.engine->isConnected());
        QVERIFY(!h.engine->isRegistered());
    }

    // Each row holds a server script, the exact client lines it must cause, and the capabilities
    // left on at the end. An empty last column means negotiation finished with nothing enabled.
    void capabilityNegotiation_data()
    {
        QTest::addColumn<QStringList>("serverLines");
        QTest::addColumn<QStringList>("expected"); // client lines after the registration lines
        QTest::addColumn<QStringList>("enabled");
        // sasl is offered but not requested, so REQ names multi-prefix alone. CAP END comes after
        // the ACK, which closes the negotiation.
        QTest::newRow("multi-prefix of two offers")
            << QStringList { ":irc.test CAP * LS :multi-prefix sasl", ":irc.test CAP * ACK :multi-prefix" }
            << QStringList { "CAP REQ :multi-prefix", "CAP END" } << QStringList { "multi-prefix" };
        // With no offer worth requesting there is no REQ to wait for, and CAP END answers the LS
        // directly.
        QTest::newRow("nothing wanted")
            << QStringList { ":irc.test CAP * LS :sasl tls" } << QStringList { "CAP END" } << QStringList {};
        // The "*" before the colon says more LS lines follow, so the request must wait for the
        // second line. The REQ order is the client's own: server-time and echo-message arrive last
        // yet are requested first, and batch moves behind message-tags.
        QTest::newRow("two-line LS in wish-list order")
            << QStringList { ":irc.test CAP * LS * :sasl=PLAIN batch message-tags",
                             ":irc.test CAP * LS :server-time echo-message",
                             ":irc.test CAP * ACK :server-time echo-message message-tags batch" }
            << QStringList { "CAP REQ :server-time echo-message message-tags batch", "CAP END" }
            << QStringList { "server-time", "echo-message", "message-tags", "batch" };
        // A NAK has to end the negotiation just as an ACK does, otherwise registration would hang
        // on a refused request. Nothing counts as enabled afterwards.
        QTest::newRow("refused")
            << QStringList { ":irc.test CAP * LS :away-notify", ":irc.test CAP * NAK :away-notify" }
            << QStringList { "CAP REQ :away-notify", "CAP END" } << QStringList {};
        // A REQ coming from the server is acknowledged without switching anything on, and since no
        // LS arrived no CAP END is expected either.
        QTest::newRow("server asks")
            << QStringList { ":irc.test CAP * REQ :foo bar" } << QStringList { "CAP ACK ::foo bar" } << QStringList {};
    }
    void capabilityNegotiation()
    {
        QFETCH(QStringList, serverLines);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, enabled);
        EngineHarness h;
        QVERIFY(h.connect());
        QVERIFY(h.waitForClientLines(3));
        for (const QString& l : serverLines)
            QVERIFY(h.sendAndWait(l));
        // The count wait returns as soon as enough lines are in. The settle after it gives a
        // surplus line time to show up, so the exact comparison below can catch it.
        QVERIFY(h.waitForClientLines(3 + int(expected.size())));
        h.settle();
        QCOMPARE(h.clientLines().mid(3), expected);
        for (const QString& cap : enabled)
            QVERIFY2(h.engine->hasCap(cap), qPrintable(cap));
        // The loop above would miss a capability enabled by mistake; comparing the sizes catches
        // it.
        QCOMPARE(h.engine->enabledCaps().size(), enabled.size());
    }

    void capNegotiationEndsQuietlyWithoutLsReply()
    {
        EngineHarness h;
        QVERIFY(h.connect());
        QVERIFY(h.waitForClientLines(3));
        // Stops one millisecond before the wait for LS runs out; the next advance lands exactly on
        // it. The line count has to stay at the three registration lines on both sides of that
        // limit.
        h.clock.advance(IRCService::kCapLsWaitMs - 1);
        h.settle();
        QCOMPARE(h.clientLines().size(), 3);
        h.clock.advance(1);
        h.settle();
        QCOMPARE(h.clientLines().size(), 3); // no CAP END, nothing else
        // Giving up on capabilities must not block registration: the welcome still goes through,
        // with an empty capability set.
        QVERIFY(h.welcome());
        QVERIFY(h.engine->enabledCaps().isEmpty());
    }

    // The rows vary what surrounds the command. Message tags and a server prefix have to be
    // skipped before PING is recognised, and neither may leak into the reply, which carries the
    // token with its colon.
    void pingIsAnswered_data()
    {
        QTest::addColumn<QString>("ping");
        QTest::addColumn<QString>("pong");
        // Without a token the reply is still built as the command plus a space, so the expected
        // text ends in a blank.
        QTest::newRow("bare") << "PING"
                              << "PONG ";
        QTest::newRow("token") << "PING :srv1"
                               << "PONG :srv1";
        QTest::newRow("prefixed") << ":irc.test PING :x"
                                  << "PONG :x";
        QTest::newRow("tagged") << "@time=2026-01-01T00:00:00Z PING :y"
                                << "PONG :y";
        QTest::newRow("tagged and prefixed") << "@a=b :irc.test PING :z"
                                             << "PONG :z";
    }
    void pingIsAnswered()
    {
        QFETCH(QString, ping);
        QFETCH(QString, pong);
        EngineHarness h;
        QVERIFY(h.connect());
        // Sent before any 001, so this also shows that PING is answered while registration is
        // still open. A server may drop a client that stays silent at that stage.
        h.server.send(ping);
        const auto line = h.server.waitForLine([&](const QString& t) { return t.startsWith("PONG"); });
        QVERIFY(line);
        QCOMPARE(line->text, pong);
        // The raw bytes are compared too, because the text alone would not show a missing or
        // doubled CRLF.
        QCOMPARE(line->raw, pong.toUtf8() + "\r\n");
    }

    void pongReportsLagOnce()
    {
        EngineHarness h;
        QList<qint64> lags;
        h.engine->addLagListener([&](qint64 ms) { lags << ms; });
        QVERIFY(h.connect());
        // The lag ping that leaves with the registration lines.
        const auto ping = h.server.waitForLine(QRegularExpression("^PING (\\d+)$"));
        QVERIFY(ping);
        // Skips the five characters of "PING " and leaves the digits, which the server must echo
        // for the engine to match the reply.
        const QString token = ping->text.mid(5);
        // The manual clock makes the lag exact: 42 ms pass between ping and pong, so the listener
        // must get 42. The same PONG sent twice may add no second entry, since the first one used
        // up the token.
        h.clock.advance(42);
        QVERIFY(h.sendAndWait(":irc.test PONG irc.test :" + token));
        QVERIFY(h.sendAndWait(":irc.test PONG irc.test :" + token));
        QCOMPARE(lags, QList<qint64> { 42 });
    }

    // A nick refused at every registration try: the numbered retries of
    // the nick asked for, then one more "_" each, none of them ours before
    // the server welcomes us; the 30th refusal ends the connection with a
    // message instead of asking forever.
    void nickInUseRetriesThenFails()
    {
        EngineHarness h;
        QVERIFY(h.connect("ana"));
        QStringList changes;
        h.engine->addNickChangeListener([&](const QString& n) { changes << n; });
        // The outer optional tells whether the callback ran, the inner one whether it carried an
        // error. Unset means still waiting, set but empty means registered, set and filled means
        // failed. The other tests use the same shape.
        std::optional<std::optional<AsyncError>> reg;
        h.engine->waitForRegistration([&](std::optional<AsyncError> e) { reg = e; }, 15'000);

        QVERIFY(h.sendAndWait(":irc.test 433 * ana :Apodo en uso")); // not the server's phrase: ignored
        // Three refusals lead to ana1, ana2 and ana3. The lines name "x" as the refused nick, so
        // the retries are derived from the nick asked for at connect and not from the server's
        // text.
        for (int i = 1; i <= 3; ++i)
            QVERIFY(h.sendAndWait(QStringLiteral(":irc.test 433 * x :Nickname is already in use.")));
        QVERIFY(h.server.waitForLine(QRegularExpression("^NICK ana3$")));
        // A nick that has only been requested must not show as the current one, and listeners must
        // not hear of it.
        QCOMPARE(h.engine->currentNick(), std::optional<QString>("ana"));
        QVERIFY(changes.isEmpty());

        // From here on the server refuses every nick, at once.
        h.server.onLine(QRegularExpression(QStringLiteral("^NICK (\\S+)$")),
                        { QStringLiteral(":irc.test 433 * \\1 :Nickname is already in use.") });
        // Sets off the chain: this refusal makes the client send ana4, and the rule above then
        // refuses that and each later NICK, with \1 standing for the nick just tried, until the
        // engine gives up.
        h.server.send(":irc.test 433 * ana3 :Nickname is already in use.");
        QTRY_VERIFY(reg.has_value());
        QVERIFY(reg->has_value());
        // The kind separates giving up on a nick from a timeout or a socket failure.
        QCOMPARE((*reg)->kind, AsyncError::Kind::State);
        QVERIFY2((*reg)->message.contains("«ana»") && (*reg)->message.contains("en uso"), qPrintable((*reg)->message));
        QVERIFY(h.server.waitForDisconnected());
        QVERIFY(!h.engine->isConnected());

        QStringList expected { "NICK ana" };
        // Rebuilds the whole sequence. With a limit of 30, i runs from 1 to 29: 1 to 10 give ana1
        // to ana10, 11 gives "ana10_", and 29 gives "ana10" with 19 underscores. Together with the
        // first NICK that makes 30 lines.
        for (int i = 1; i < IRCService::kMaxNickRefusals; ++i)
            expected << (i <= 10 ? QStringLiteral("NICK ana%1").arg(i) : "NICK ana10" + QString(i - 10, u'_'));
        const QStringList nickLines = h.server.texts().filter(QRegularExpression("^NICK "));
        QCOMPARE(nickLines, expected);
        // The expected list grows with the constant, so this fixed bound is what fails if someone
        // raises the limit much further.
        QVERIFY(nickLines.size() <= 31);
        QVERIFY(changes.isEmpty());
        // The error handed to the waiter must also reach the user as a system message with the
        // same text.
        QVERIFY(std::any_of(h.messages.cbegin(), h.messages.cend(),
                            [&](const IRCMessage& m) { return m.isSystem() && m.message() == (*reg)->message; }));
    }

    // No retry nick is longer than the server takes: 30 until the server
    // names its NICKLEN.
    void retryNicksFitTheServersLength_data()
    {
        // A nickLen of 0 means the server announces no length, so the default applies.
        QTest::addColumn<QString>("nick");
        QTest::addColumn<int>("nickLen");
        // The nick is already 30 letters long (26 plus 4), so the first retry has to give up its
        // last letter to make room for the digit.
        QTest::newRow("default length") << "abcdefghijklmnopqrstuvwxyzabcd" << 0;
        QTest::newRow("server's length") << "margarita" << 9;
    }
    void retryNicksFitTheServersLength()
    {
        QFETCH(QString, nick);
        QFETCH(int, nickLen);
        EngineHarness h;
        QVERIFY(h.connect(nick));
        std::optional<std::optional<AsyncError>> reg;
        h.engine->waitForRegistration([&](std::optional<AsyncError> e) { reg = e; }, 15'000);
        // The 005 line has to arrive before the first refusal, otherwise the retries would be cut
        // to the default length.
        if (nickLen)
            QVERIFY(h.sendAndWait(QStringLiteral(":irc.test 005 * NICKLEN=%1 :are supported by this server").arg(nickLen)));
        h.server.onLine(QRegularExpression(QStringLiteral("^NICK (\\S+)$")),
                        { QStringLiteral(":irc.test 433 * \\1 :Nickname is already in use.") });
        h.server.send(":irc.test 433 * " + nick + " :Nickname is already in use.");
        QTRY_VERIFY(reg.has_value());
        QVERIFY(reg->has_value());
        // Drops the first NICK, the one asked for at connect, so only the retries are measured.
        const QStringList retries = h.server.texts().filter(QRegularExpression("^NICK ")).mid(1);
        QCOMPARE(retries.size(), IRCService::kMaxNickRefusals - 1);
        // The 5 takes off "NICK " so that the nick alone is held against the limit.
        for (const QString& line : retries)
            QVERIFY2(line.size() - 5 <= (nickLen ? nickLen : IRCService::kDefaultNickLength), qPrintable(line));
        // With a limit of 9, "margarita" is cut to 8 letters and becomes "margarit1". With the
        // default it is 29 letters plus "1".
        QCOMPARE(retries.first(), QStringLiteral("NICK ") + nick.left((nickLen ? nickLen : 30) - 1) + "1");
    }

    // A nick taken by a retry is ours once the server welcomes us with it.
    void retriedNickIsOursOnlyWhenWelcomed()
    {
        EngineHarness h;
        QVERIFY(h.connect("ana"));
        QStringList changes;
        h.engine->addNickChangeListener([&](const QString& n) { changes << n; });
        // Two refusals move the request on to ana2 by way of ana1.
        for (int i = 1; i <= 2; ++i)
            QVERIFY(h.sendAndWait(":irc.test 433 * x :Nickname is already in use."));
        QVERIFY(h.server.waitForLine(QRegularExpression("^NICK ana2$")));
        QCOMPARE(h.engine->currentNick(), std::optional<QString>("ana"));
        QVERIFY(h.welcome("ana2"));
        QCOMPARE(h.engine->currentNick(), std::optional<QString>("ana2"));
        // A single entry: ana1 was requested but not confirmed, so it must not be reported.
        QCOMPARE(changes, QStringList { "ana2" });
    }

    // Once registered, a refusal answers the user's own /nick: one NICK, the
    // nick the server knows kept, a notice where the user asked, however
    // often the server repeats its refusal.
    void refusedNickChangeKeepsTheNick_data()
    {
        QTest::addColumn<int>("refusals");
        QTest::newRow("once") << 1;
        QTest::newRow("fifty times") << 50;
    }
    void refusedNickChangeKeepsTheNick()
    {
        QFETCH(int, refusals);
        EngineHarness h;
        // The welcome has to come first, because the same 433 before registration would start the
        // numbered retries.
        QVERIFY(h.connect() && h.waitForClientLines(3) && h.welcome());
        QStringList changes;
        h.engine->addNickChangeListener([&](const QString& n) { changes << n; });
        // Marks where the messages so far end, so the notices caused by the refusals can be
        // counted on their own.
        const int before = int(h.messages.size());

        QVERIFY(h.engine->changeNick("Otronick", QStringLiteral("#sala")));
        QVERIFY(h.server.waitForLine(QRegularExpression("^NICK Otronick$")));
        for (int i = 0; i < refusals; ++i)
            h.server.send(":irc.test 433 ana Otronick :Nickname is already in use.");
        // A marker at the end of the batch. Lines are handled in order, so the PONG shows that the
        // refusals before it have been processed and the checks below do not run too early.
        QVERIFY(h.sendAndWait("PING :fin"));
        QVERIFY(h.server.waitForLine(QRegularExpression("^PONG :fin$")));
        h.settle();

        // The full list of NICK lines shows that no numbered retry was sent after registration.
        QCOMPARE(h.clientLines().filter(QRegularExpression("^NICK ")), (QStringList { "NICK ana", "NICK Otronick" }));
        QCOMPARE(h.engine->currentNick(), std::optional<QString>("ana"));
        QVERIFY(h.engine->isOwnNick("ana") && !h.engine->isOwnNick("Otronick"));
        QVERIFY(changes.isEmpty());
        const QList<IRCMessage> notices = h.messages.mid(before);
        // One notice for one request, whether the server refused once or fifty times.
        QCOMPARE(notices.size(), 1);
        QVERIFY(notices[0].isSystem());
        QCOMPARE(notices[0].channel(), QString("#sala"));
        QCOMPARE(notices[0].message(), QString("El nick «Otronick» ya está en uso"));

        // The refused nick is not the one a later registration asks for;
        // a nick the server does give is taken when it confirms it.
        QVERIFY(h.engine->changeNick("Libre"));
        // The prefix carries the old nick, which is how the engine recognises the change as its
        // own.
        QVERIFY(h.sendAndWait(":ana!a@h.example NICK :Libre"));
        QCOMPARE(h.engine->currentNick(), std::optional<QString>("Libre"));
        QCOMPARE(changes, QStringList { "Libre" });
    }

    // Numeric 432 says the nick is invalid, so more numbered variants are unlikely to help. One
    // retry is made, b@d1, and the second refusal fails the wait and closes the link, unlike the
    // long run of retries after a 433.
    void erroneousNickTakesRetryPathOnce()
    {
        EngineHarness h;
        QVERIFY(h.connect("b@d"));
        std::optional<std::optional<AsyncError>> reg;
        h.engine->waitForRegistration([&](std::optional<AsyncError> e) { reg = e; });
        h.server.send(":irc.test 432 * b@d :Erroneous Nickname");
        QVERIFY(h.server.waitForLine(QRegularExpression("^NICK b@d1$")));
        h.server.send(":irc.test 432 * b@d1 :Erroneous Nickname");
        QTRY_VERIFY(reg.has_value());
        QVERIFY(reg->has_value());
        QVERIFY(h.server.waitForDisconnected());
    }

    void welcomeConfirmsNickAndJoinsMainChannelOnce()
    {
        EngineHarness h;
        QVERIFY(h.connect("pepe"));
        QStringList changes;
        h.engine->addNickChangeListener([&](const QString& n) { changes << n; });
        std::optional<std::optional<AsyncError>> reg;
        h.engine->waitForRegistration([&](std::optional<AsyncError> e) { reg = e; });
        // The server confirms "Pepe" where "pepe" was asked for. The server's spelling wins, and a
        // difference in case alone is enough to be reported as a change.
        QVERIFY(h.welcome("Pepe"));
        QCOMPARE(h.engine->currentNick(), QString("Pepe"));
        QCOMPARE(changes, QStringList { "Pepe" });
        QVERIFY(reg && !reg->has_value());

        // The auto-join waits 300 ms after the welcome. At 299 no JOIN may have left; one more
        // millisecond sends it.
        h.clock.advance(299);
        h.settle();
        QVERIFY(!h.clientLines().contains("JOIN #orbelnet"));
        h.clock.advance(1);
        QVERIFY(h.server.waitForLine(QRegularExpression("^JOIN #orbelnet$")));
        QVERIFY(h.engine->channel("#orbelnet"));

        // A second welcome (same session) joins nothing more.
        const int before = h.clientLines().size();
        QVERIFY(h.sendAndWait(":irc.test 001 Pepe :Bienvenido"));
        // Well past the 300 ms, so a second join started by the repeated 001 would have shown up
        // in the line count.
        h.clock.advance(1000);
        h.settle();
        QCOMPARE(h.clientLines().size(), before);
        QCOMPARE(changes, QStringList { "Pepe" });
    }

    void partedMainChannelIsNotAutoJoined()
    {
        EngineHarness h;
        QVERIFY(h.connect());
        // Leaving before registration still records the wish, and the auto-join after the welcome
        // must respect it.
        h.engine->partChannel("#orbelnet");
        QVERIFY(h.engine->userPartedChannels().contains("#orbelnet"));
        QVERIFY(h.welcome());
        h.clock.advance(1000);
        h.settle();
        QVERIFY(!h.clientLines().contains("JOIN #orbelnet"));
    }

    void registrationWaitTimesOut()
    {
        EngineHarness h;
        QVERIFY(h.connect());
        std::optional<std::optional<AsyncError>> reg;
        h.engine->waitForRegistration([&](std::optional<AsyncError> e) { reg = e; }, 15'000);
        // One millisecond short of the 15,000 ms limit the callback must not have run. It is then
        // checked right after the last step, without an event loop turn, so it has to fire from
        // within the clock advance.
        h.clock.advance(14'999);
        QVERIFY(!reg);
        h.clock.advance(1);
        QVERIFY(reg && reg->has_value());
        QCOMPARE((*reg)->kind, AsyncError::Kind::Timeout);
        QCOMPARE((*reg)->message, QString("El servidor no confirmó el registro IRC (001) a tiempo"));
        // The waiter stays open: a later wait still completes on 001.
        bool later = false;
        // "later" becomes true only when the callback arrives without an error, so a second
        // timeout could not pass for success.
        h.engine->waitForRegistration([&](std::optional<AsyncError> e) { later = !e; });
        QVERIFY(h.welcome());
        QVERIFY(later);
    }

    void registrationWaitFailsOnLoss()
    {
        EngineHarness h;
        QVERIFY(h.connect());
        std::optional<std::optional<AsyncError>> reg;
        h.engine->waitForRegistration([&](std::optional<AsyncError> e) { reg = e; });
        // The clock is not moved, so the failure has to come from the lost link and not from the
        // wait running out.
        h.server.closeConnection();
        QTRY_VERIFY(reg.has_value());
        QVERIFY(reg->has_value());
        QCOMPARE((*reg)->message, QString("Conexión cerrada antes del registro IRC (stream_done)"));
    }

    void awayNumericsReachListeners()
    {
        EngineHarness h;
        QVERIFY(h.connect());
        QList<QPair<bool, std::optional<QString>>> states;
        h.engine->addAwayStatusListener([&](bool away, const std::optional<QString>& text) { states.append({ away, text }); });
        QVERIFY(h.sendAndWait(":irc.test 306 ana :You have been marked as being away"));
        QVERIFY(h.sendAndWait(":irc.test 305 ana :You are no longer marked as being away"));
        QCOMPARE(states.size(), 2);
        QCOMPARE(states[0].first, true);
        QCOMPARE(states[0].second, std::optional<QString>("You have been marked as being away"));
        QCOMPARE(states[1].first, false);
        // The 305 line carries text as well, but the end of an away state is reported without any.
        QVERIFY(!states[1].second);
    }

    void bouncerCredential()
    {
        EngineHarness h;
        QVERIFY(h.server.listen(ScriptedIrcServer::Mode::Tls));
        // The settings get the test CA's certificate so that the client can verify the scripted
        // TLS server.
        DeploymentSettings s = loopbackDeploymentSettings(h.server.address(), TestCa::instance().caCertPath());
        DeploymentSettings::setInstance(s);
        h.engine->connect(h.server.host(), "ana", h.server.port(), true, QStringLiteral("zuser:secreto"),
                          [&](std::optional<AsyncError> e) { h.connectResult = e; });
        // With a credential only CAP and PASS leave at once. NICK and USER are held back, and the
        // connect callback stays pending until they have gone.
        QVERIFY(h.waitForClientLines(2));
        h.settle();
        QCOMPARE(h.clientLines().mid(0, 2), (QStringList { "CAP LS 302", "PASS zuser:secreto" }));
        QCOMPARE(h.clientLines().size(), 2); // NICK waits 100 ms
        QVERIFY(!h.connectResult);
        h.clock.advance(100);
        QTRY_VERIFY(h.connectResult.has_value());
        QVERIFY2(!h.connectResult->has_value(), qPrintable(h.connectResult->has_value() ? (*h.connectResult)->message : QString()));
        QVERIFY(h.waitForClientLines(4));
        // The part before the colon replaces the "ana" passed to connect, in NICK, USER and the
        // real name alike. That is also the nick the engine then reports.
        QCOMPARE(h.clientLines().mid(2), (QStringList { "NICK zuser", "USER zuser 0 * :zuser - Murmurline" }));
        QCOMPARE(h.engine->currentNick(), QString("zuser"));
    }

    void bouncerSessionComesBackWithItsCredential()
    {
        EngineHarness h;
        QVERIFY(h.server.listen(ScriptedIrcServer::Mode::Tls));
        DeploymentSettings::setInstance(loopbackDeploymentSettings(h.server.address(), TestCa::instance().caCertPath()));
        h.engine->connect(h.server.host(), "ana", h.server.port(), true, QStringLiteral("zuser:secreto"),
                          [&](std::optional<AsyncError> e) { h.connectResult = e; });
        // Wait for PASS before moving the clock: the 100 ms pause has to be running already, or
        // the advance would be spent before it starts.
        QVERIFY(h.server.waitForLine(QRegularExpression("^PASS ")));
        h.clock.advance(100);
        QTRY_VERIFY(h.connectResult.has_value());
        QVERIFY(h.welcome("zuser"));

        // Lost, one attempt fails, the next one finds the server back.
        h.server.shutdown();
        QTRY_VERIFY(!h.engine->isConnected());
        QVERIFY(h.failReconnectAttempts(1));
        QVERIFY(h.relisten());
        // Each round advances 500 ms and then lets the event loop work, because the reconnect
        // needs both its timer and real socket events. It ends once the server has seen a second
        // connection.
        QVERIFY(QTest::qWaitFor([&] {
            h.clock.advance(500);
            return h.server.connectionCount() == 2;
        },
                                10'000));
        // The last argument selects the second connection (index 1), so the PASS of the first
        // session cannot satisfy this wait.
        const auto pass = h.server.waitForLine(QRegularExpression("^PASS "), 5000, 0, 1);
        QVERIFY(pass);
        QCOMPARE(pass->text, QString("PASS zuser:secreto"));
    }

    // Any registration restarts the give-up count of reconnect attempts,
    // also one the user's own connect reached.
    void welcomeRestartsTheReconnectCount()
    {
        EngineHarness h;
        QVERIFY(h.connect());
        QVERIFY(h.welcome());
        h.server.shutdown();
        QTRY_VERIFY(!h.engine->isConnected());
        QVERIFY(h.failReconnectAttempts(2));
        QVERIFY(h.relisten());

        // Clears the outcome of the first connect so that it cannot be taken for the outcome of
        // the second.
        h.connectResult.reset();
        QVERIFY(h.connect());
        // Reaching the server is not enough to reset the count. It stays at 2 until the 001
        // arrives.
        QCOMPARE(h.engine->reconnectAttempts(), 2);
        h.server.send(":irc.test 001 ana :Bienvenido");
        QTRY_COMPARE(h.engine->reconnectAttempts(), 0);
    }

    void secondConnectWhileRunningOpensNoSecondSocket()
    {
        EngineHarness h;
        QVERIFY(h.server.listen());
        DeploymentSettings::setInstance(loopbackDeploymentSettings(h.server.address()));
        int finished = 0;
        // Adding !e counts successes only, so the expected total of 2 means both callers were told
        // that the connection works.
        h.engine->connect(h.server.host(), "ana", h.server.port(), false, std::nullopt, [&](auto e) { finished += !e; });
        h.engine->connect(h.server.host(), "otro", h.server.port(), false, std::nullopt, [&](auto e) { finished += !e; });
        QTRY_COMPARE(finished, 2);
        // Gives a second socket time to appear before the connections are counted.
        h.settle(100);
        QCOMPARE(h.server.connectionCount(), 1);
        // The call that started the connection decides the nick; the "otro" of the second call is
        // ignored.
        QCOMPARE(h.engine->currentNick(), QString("ana"));
    }

    // A bouncer session lives on the bouncer only: neither the first
    // connect nor the reconnect loop falls over to the network's servers,
    // which answer on every port here.
    void bouncerUnreachableTriesNoOtherServer()
    {
        // Two working servers share one address, on the TLS and the plain network port, so a
        // failover of either sort would succeed and show in their connection counts.
        ScriptedIrcServer networkTls;
        QVERIFY(networkTls.listen(ScriptedIrcServer::Mode::Tls, {}, IRCService::kTlsPort));
        ScriptedIrcServer networkPlain;
        QVERIFY(networkPlain.listen(ScriptedIrcServer::Mode::Plain, networkTls.address(), IRCService::kPlainPort));
        DeploymentSettings::setInstance(loopbackDeploymentSettings(networkTls.address(), TestCa::instance().caCertPath()));

        EngineHarness h;
        std::optional<std::optional<AsyncError>> result;
        // Nothing listens at this address, so the first connect has to end in a socket error by
        // itself.
        h.engine->connect(uniqueLoopbackAddress().toString(), "ana", 2002, true, QStringLiteral("zuser:secreto"),
                          [&](std::optional<AsyncError> e) { result = e; });
        // The clock moves 400 ms per round so that pauses between attempts pass quickly, while the
        // loop still handles the real socket errors.
        QVERIFY(QTest::qWaitFor([&] {
            h.clock.advance(400);
            return result.has_value();
        },
                                10'000));
        QVERIFY(result->has_value());
        QCOMPARE((*result)->kind, AsyncError::Kind::Socket);
        QVERIFY(!h.engine->isConnected());
        // The credential must not count as sent, because no link ever came up to carry it.
        QVERIFY(!h.engine->sentBouncerCredential());

        // A session the bouncer took, then lost: the reconnects go to the
        // bouncer alone.
        QVERIFY(h.server.listen(ScriptedIrcServer::Mode::Tls, uniqueLoopbackAddress(), 2002));
        h.engine->connect(h.server.host(), "ana", 2002, true, QStringLiteral("zuser:secreto"),
                          [&](std::optional<AsyncError> e) { h.connectResult = e; });
        QVERIFY(h.server.waitForLine(QRegularExpression("^PASS ")));
        h.clock.advance(100);
        QTRY_VERIFY(h.connectResult.has_value());
        QVERIFY(h.welcome("zuser"));
        QVERIFY(h.engine->sentBouncerCredential());
        h.server.shutdown();
        QTRY_VERIFY(!h.engine->isConnected());
        QVERIFY(h.failReconnectAttempts(2));
        // Checked once at the end, so the zeros cover both the failed first connect and the failed
        // reconnects.
        QCOMPARE(networkTls.connectionCount(), 0);
        QCOMPARE(networkPlain.connectionCount(), 0);
    }

    void failoverReachesNetworkServerWithoutSendingSecrets()
    {
        // Alder and Birch are down; the network's plain server answers.
        ManualTimeSource clock;
        ScriptedIrcServer network;
        QVERIFY(network.listen(ScriptedIrcServer::Mode::Plain));
        DeploymentSettings s = loopbackDeploymentSettings(network.address());
        // Both named hosts point at addresses without a listener, which leaves the network host as
        // the one that can answer.
        QVERIFY(s.set("irc/alder_host", uniqueLoopbackAddress().toString()));
        QVERIFY(s.set("irc/birch_host", uniqueLoopbackAddress().toString()));
        DeploymentSettings::setInstance(s);
        IRCService engine(clock);
        QList<IRCMessage> system;
        engine.addMessageListener([&](const IRCMessage& m) { system << m; });
        std::optional<std::optional<AsyncError>> result;
        // The connect asks for TLS on 6697, yet the link that results is plain. That drop is why
        // the test watches closely what is sent.
        engine.connect(s.alderServerHost(), "ana", 6697, true, std::nullopt,
                       [&](std::optional<AsyncError> e) { result = e; });
        QVERIFY(QTest::qWaitFor([&] {
            clock.advance(400);
            return result.has_value();
        },
                                10'000));
        QVERIFY2(!result->has_value(), qPrintable(result->has_value() ? (*result)->message : QString()));
        QVERIFY(network.waitForLineCount(3));
        for (const QString& l : network.texts())
            QVERIFY2(!l.startsWith("PASS"), qPrintable(l));

        // The identify password is not sent over the plain link,
        // and the user is told.
        auto identifyWarnings = [&] {
            // Counts afresh on each call, because the same warning is expected once now and a
            // second time after the reconnect.
            return std::count_if(system.cbegin(), system.cend(), [](const IRCMessage& m) {
                return m.isSystem() && m.message().contains("No se envió la identificación");
            });
        };
        network.send(":irc.test 001 ana :Hola");
        QTRY_VERIFY(engine.isRegistered());
        engine.identifyNick("clave");
        QCOMPARE(identifyWarnings(), 1);
        // A real pause, since the manual clock does not move socket data. It gives a password line
        // time to arrive before the check that none did.
        QTest::qWait(50);
        for (const QString& l : network.texts())
            QVERIFY2(!l.contains("clave"), qPrintable(l));

        // The server that answered is the one kept: the reconnect goes
        // straight to it, plain, with no failover pause and no PASS...
        network.closeConnection();
        QTRY_VERIFY(!engine.isConnected());
        // One advance by the first reconnect delay has to be enough; a failover pause before this
        // server would leave the wait below without its connection.
        clock.advance(IRCService::kReconnectFirstDelayMs);
        QVERIFY(network.waitForConnection(2));
        QVERIFY(network.waitForLine(QRegularExpression("^USER "), 5000, 0, 1));
        network.send(":irc.test 001 ana :Hola otra vez", 1);
        QTRY_VERIFY(engine.isRegistered() && !engine.isReconnecting());
        // ...and the identify password, kept for the session, is tried
        // again after it and again not sent.
        clock.advance(IRCService::kRestoreIdentifyDelayMs);
        QCOMPARE(identifyWarnings(), 2);
        QTest::qWait(50);
        // Index 1 reads the lines of the second connection, which must be as free of PASS and
        // password as the first.
        for (const QString& l : network.texts(1))
            QVERIFY2(!l.startsWith("PASS") && !l.contains("clave"), qPrintable(l));
    }

    void unreachableEverywhereFailsWithCleanup()
    {
        ManualTimeSource clock;
        DeploymentSettings s;
        // The three configured hosts and the address passed to connect all lack a listener, so
        // each way out fails.
        QVERIFY(s.set("irc/alder_host", uniqueLoopbackAddress().toString()));
        QVERIFY(s.set("irc/birch_host", uniqueLoopbackAddress().toString()));
        QVERIFY(s.set("irc/network_host", uniqueLoopbackAddress().toString()));
        DeploymentSettings::setInstance(s);
        IRCService engine(clock);
        std::optional<std::optional<AsyncError>> result;
        engine.connect(uniqueLoopbackAddress().toString(), "ana", 6697, true, std::nullopt,
                       [&](std::optional<AsyncError> e) { result = e; });
        QVERIFY(QTest::qWaitFor([&] {
            clock.advance(400);
            return result.has_value();
        },
                                10'000));
        QVERIFY(result->has_value());
        QVERIFY(!engine.isConnected());
        // The failed connect must leave no half-open link behind, as a later connect could
        // otherwise attach itself to it.
        QVERIFY(!engine.hasActiveConnection());

        // Nothing is left running: a new connect tries again on its own
        // instead of waiting for the failed one.
        std::optional<std::optional<AsyncError>> again;
        // Uses its own result variable, so only this call's callback can end the wait below.
        engine.connect(uniqueLoopbackAddress().toString(), "ana", 6697, true, std::nullopt,
                       [&](std::optional<AsyncError> e) { again = e; });
        QVERIFY(QTest::qWaitFor([&] {
            clock.advance(400);
            return again.has_value();
        },
                                10'000));
        QVERIFY(again->has_value());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the generated moc code has to be included
// after it; without that include the slots could not be found or linked.
WL_TEST_GUILESS_MAIN(TstIrcServiceRegistration)
#include "tst_irc_service_registration.moc"
