// The connect sequence against scripted IRC servers on loopback, on a
// manual clock: the candidates and the failover between them, what is sent
// once registered, and how a run ends.

#include "../../providers/scope_fixture.h"
#include "config/deployment_settings.h"
#include "scripted_irc_server.h"
#include "services/connection/connect_sequence.h"
#include "services/irc/irc_service.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Client lines the server watches for. Its USER answer hangs on the first; the second leaves the
// target open with \S+, so an identify line sent to a wrong nick is still caught and then fails
// the exact comparison.
const QRegularExpression kUser(QStringLiteral("^USER "));
const QRegularExpression kIdentify(QStringLiteral("^PRIVMSG \\S+ :identify "));

DeploymentSettings localSettings(const QHostAddress& irc)
{
    return loopbackDeploymentSettings(irc, TestCa::instance().caCertPath());
}

// The members' order matters: the sequence takes the engine and the manual clock of the base,
// which is built first, and the spies take the sequence, so they must stay below it.
struct Fixture : ScopeFixture {
    ConnectSequence sequence { engine(), clock };
    QSignalSpy succeeded { &sequence, &ConnectSequence::succeeded };
    QSignalSpy failed { &sequence, &ConnectSequence::failed };

    // Runs the manual clock in small steps while the event loop turns, until
    // `done` holds (sockets are real; timers are the manual clock's).
    bool runUntil(const std::function<bool()>& done, qint64 maxManualMs = 60'000, qint64 stepMs = 50)
    {
        // Both ends of the range count: 60'000 ms in steps of 50 makes 1201 turns, each at least 5
        // ms of real time, so a condition that never holds costs about six real seconds. A larger
        // step makes timeouts overtake the sockets sooner.
        for (qint64 spent = 0; spent <= maxManualMs; spent += stepMs) {
            // Clock first, event loop second: whatever a due timer starts gets a moment on the
            // real sockets before the condition is asked.
            clock.advance(stepMs);
            QTest::qWait(5);
            if (done())
                return true;
        }
        return done();
    }

    // A request for one candidate host on 6697, the port that the candidates table below expects
    // with TLS. Tests change single fields of the result before they start the run.
    static ConnectSequence::Request request(const QString& host, const QString& nick = QStringLiteral("Ana"))
    {
        ConnectSequence::Request r;
        r.host = host;
        r.port = 6697;
        r.nick = nick;
        r.recoveryChannels = { QStringLiteral("#sala") };
        r.noticeChannel = QStringLiteral("#sala");
        return r;
    }
};

// A TLS server that registers every client as `nick`.
bool listenRegistering(ScriptedIrcServer& server, const QString& nick = QStringLiteral("Ana"),
                       const QHostAddress& address = {})
{
    // Without an address the server picks its own, so callers read address() or host() only after
    // this has returned true.
    if (!server.listen(ScriptedIrcServer::Mode::Tls, address))
        return false;
    // Scripted before any client connects. The 001 carries the nick the client asked for, by
    // default the "Ana" of Fixture::request, and completes the registration.
    server.onLine(kUser, { QStringLiteral(":irc.test 001 %1 :Hola").arg(nick) });
    return true;
}

// Looks at each connection the server has had, not just the latest. It is also true when there was
// none, so a caller must have seen a connection before this proves that one was closed.
bool allClosed(const ScriptedIrcServer& server)
{
    for (int i = 0; i < server.connectionCount(); ++i)
        if (server.isConnected(i))
            return false;
    return true;
}

} // namespace

class TstConnectSequence : public QObject {
    Q_OBJECT

private slots:
    // A failure here makes Qt Test skip every test of the class, so a missing certificate shows up
    // once with its reason and not as a row of TLS timeouts.
    void initTestCase() { QVERIFY2(TestCa::instance().isValid(), qPrintable(TestCa::instance().errorString())); }

    // Runs before each test and each data row. The settings are one shared instance, so without
    // this a row would start with the servers of the row before it.
    void init() { DeploymentSettings::setInstance(localSettings(uniqueLoopbackAddress())); }

    void candidates_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("credential");
        QTest::addColumn<QStringList>("expected"); // host:port:tls

        // The host of the form comes first and the configured ones follow in the order Alder,
        // Birch; the one already named by the form is not repeated.
        QTest::newRow("Alder form: Alder, Birch") << "alder.test" << 6697 << "" << QStringList { "alder.test:6697:1", "birch.test:6697:1" };
        QTest::newRow("Birch form: Birch, Alder") << "birch.test" << 6697 << "" << QStringList { "birch.test:6697:1", "alder.test:6697:1" };
        QTest::newRow("other host") << "otro.test" << 6697 << "" << QStringList { "otro.test:6697:1", "alder.test:6697:1", "birch.test:6697:1" };
        // Only an equal host and port would be a repeat: Alder on 6667 goes without TLS, and Alder
        // on 6697 still follows as a candidate of its own.
        QTest::newRow("Alder plain port") << "alder.test" << 6667 << "" << QStringList { "alder.test:6667:0", "alder.test:6697:1", "birch.test:6697:1" };
        // With a credential there is no failover, so "ana:pw" is never offered to another host.
        // TLS is expected on 2002 as well.
        QTest::newRow("credential: form only") << "znc.test" << 2002 << "ana:pw" << QStringList { "znc.test:2002:1" };
        QTest::newRow("empty credential counts as none") << "alder.test" << 6697 << "" << QStringList { "alder.test:6697:1", "birch.test:6697:1" };
    }

    void candidates()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, credential);
        QFETCH(QStringList, expected);
        DeploymentSettings d;
        QVERIFY(d.set(QStringLiteral("irc/alder_host"), QStringLiteral("alder.test")));
        QVERIFY(d.set(QStringLiteral("irc/birch_host"), QStringLiteral("birch.test")));
        DeploymentSettings::setInstance(d);
        QStringList got;
        // An empty column is passed as no credential at all, so only the znc.test row hands one
        // over.
        const auto list = ConnectSequence::candidates(
            host, quint16(port), credential.isEmpty() ? std::nullopt : std::optional<QString>(credential));
        for (const auto& c : list)
            got << QStringLiteral("%1:%2:%3").arg(c.host).arg(c.port).arg(c.useTls ? 1 : 0);
        QCOMPARE(got, expected);
    }

    // The silent server accepts the connection but never answers USER. It is configured as Birch
    // and also named in the form, which leaves two candidates: the silent one, then Alder.
    void silentServerIsGivenUpAfter15sAndAlderTriedOneSecondLater()
    {
        ScriptedIrcServer silent;
        QVERIFY(silent.listen(ScriptedIrcServer::Mode::Tls));
        ScriptedIrcServer alder;
        QVERIFY(listenRegistering(alder));
        DeploymentSettings d = localSettings(alder.address());
        QVERIFY(d.set(QStringLiteral("irc/birch_host"), silent.host()));
        DeploymentSettings::setInstance(d);

        Fixture f;
        QSignalSpy skipped(&f.sequence, &ConnectSequence::candidateFailed);
        QVERIFY(f.sequence.start(Fixture::request(silent.host())));
        // Read straight after start(), before the event loop has turned: the step is set at once
        // and does not wait for the socket.
        QCOMPARE(f.sequence.step(), int(ConnectSequence::kNegotiating));
        // Step 2: the socket is open and NICK and USER are written.
        QTRY_COMPARE(f.sequence.step(), int(ConnectSequence::kRegistering));
        // The manual clock has stood still since start(), so the timeout is measured exactly. With
        // 15 s and 1 s the three advances reach 14999, 15999 and 16000 ms.
        f.clock.advance(ConnectSequence::kRegistrationTimeoutMs - 1);
        // Real time for the sockets: a connection made too early would have arrived by the check
        // below.
        QTest::qWait(50);
        QCOMPARE(alder.connectionCount(), 0);
        // Passes the timeout and stops 1 ms short of the end of the pause. The candidate is
        // reported as failed already, while Alder has not been contacted yet.
        f.clock.advance(1 + ConnectSequence::kCandidatePauseMs - 1);
        QTest::qWait(50);
        QCOMPARE(alder.connectionCount(), 0);
        QCOMPARE(skipped.count(), 1);
        QCOMPARE(skipped.first().at(0).toString(), silent.host());
        f.clock.advance(1);
        QVERIFY(alder.waitForConnection());
        QVERIFY(f.runUntil([&] { return f.succeeded.count() == 1; }));
        QCOMPARE(f.failed.count(), 0);
        QVERIFY(!f.sequence.running());
        QVERIFY(f.engine().isRegistered());
        // Failing over must also let go of the first socket. The close reaches the server through
        // the event loop, hence the retrying check.
        QTRY_VERIFY(allClosed(silent));
    }

    // Once registered: the owner's step first (the run waits for it), then
    // the identify line and the recovery list, then success.
    void registeredRunIdentifiesAndSetsRecovery_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("sessionPassword");
        QTest::addColumn<bool>("reuseSession");
        QTest::addColumn<QString>("identifiedWith");
        // The blanks around a typed password are not sent: " secreta " identifies as "secreta".
        QTest::newRow("typed password") << " secreta "
                                        << "" << false << "secreta";
        QTest::newRow("typed password wins over the session's") << "secreta"
                                                                << "vieja" << true << "secreta";
        QTest::newRow("the session's password again") << ""
                                                      << "vieja" << true << "vieja";
        // A remembered password is used only when the request asks for it; otherwise no identify
        // line goes out.
        QTest::newRow("session password not asked for") << ""
                                                        << "vieja" << false << "";
        QTest::newRow("no password at all") << ""
                                            << "" << true << "";
    }

    void registeredRunIdentifiesAndSetsRecovery()
    {
        QFETCH(QString, password);
        QFETCH(QString, sessionPassword);
        QFETCH(bool, reuseSession);
        QFETCH(QString, identifiedWith);
        ScriptedIrcServer server;
        QVERIFY(listenRegistering(server));
        DeploymentSettings::setInstance(localSettings(server.address()));

        Fixture f;
        // The engine, not the request, holds the session's password, so it has to be there before
        // the run starts.
        f.engine().markSessionIdentifyPassword(sessionPassword);
        ConnectSequence::Request r = Fixture::request(server.host());
        r.identifyPassword = password;
        r.identifyWithSessionPassword = reuseSession;
        r.recoveryChannels = { QStringLiteral("#Sala"), QStringLiteral("#otra") };
        std::function<void()> proceed;
        // Keeps the continuation instead of calling it, which freezes the run right after
        // registration so that the checks below can look at the state in between.
        r.whenRegistered = [&](std::function<void()> p) { proceed = std::move(p); };
        QVERIFY(f.sequence.start(r));

        QVERIFY(f.runUntil([&] { return bool(proceed); }));
        QVERIFY(f.engine().isRegistered());
        QCOMPARE(f.succeeded.count(), 0);
        QVERIFY(f.sequence.running());
        // The recovery list is still empty: it must not be filled before the owner has let the run
        // go on.
        QVERIFY(f.engine().conversations().sessionChannels().isEmpty());
        proceed();
        // No event loop turn lies between proceed() and this check, so the rest of the run happens
        // inside that call.
        QCOMPARE(f.succeeded.count(), 1);
        // After a success the step stays at joining, although the run is over; a failed run goes
        // back to ready.
        QCOMPARE(f.sequence.step(), int(ConnectSequence::kJoining));
        QVERIFY(!f.sequence.running());
        // The channels are kept in lower case: "#Sala" was asked for and "#sala" is stored.
        QCOMPARE(f.engine().conversations().sessionChannels(), QStringList({ "#sala", "#otra" }));

        const QString token = QStringLiteral("fin");
        // Lines arrive in the order they were written, so once the server has this token it has
        // everything sent earlier. Only then does a missing identify line prove that none was
        // sent.
        f.engine().sendRaw(ScriptedIrcServer::kSyncPrefix + token);
        QVERIFY(server.waitForSync(token));
        const QStringList identify = server.texts().filter(kIdentify);
        if (identifiedWith.isEmpty())
            QCOMPARE(identify, QStringList());
        else
            QCOMPARE(identify, QStringList { QStringLiteral("PRIVMSG %1 :identify %2").arg(deployment().nickServiceNick(), identifiedWith) });
        // A calling proceed twice does nothing more.
        proceed();
        // Still one success: the continuation is spent after its first call.
        QCOMPARE(f.succeeded.count(), 1);
    }

    // Every candidate failed: the last one's error is told once and nothing
    // stays open or tries again behind the caller.
    void failedRunTellsTheLastErrorAndClosesTheSocket_data()
    {
        QTest::addColumn<bool>("serverListens");
        QTest::addColumn<int>("kind");
        QTest::newRow("nothing listens") << false << int(AsyncError::Kind::Socket);
        QTest::newRow("registration never comes") << true << int(AsyncError::Kind::Timeout);
    }

    void failedRunTellsTheLastErrorAndClosesTheSocket()
    {
        QFETCH(bool, serverListens);
        QFETCH(int, kind);
        ScriptedIrcServer server;
        // Chosen outside the server because the row where nothing listens needs an address too.
        const QHostAddress address = uniqueLoopbackAddress();
        if (serverListens)
            QVERIFY(server.listen(ScriptedIrcServer::Mode::Tls, address));
        // Every server is this one address: a single candidate.
        DeploymentSettings::setInstance(localSettings(address));

        Fixture f;
        QVERIFY(f.sequence.start(Fixture::request(address.toString())));
        // The wait for registration has to run out on the manual clock, so this allows two minutes
        // in steps of 100 ms, again 1201 turns.
        QVERIFY(f.runUntil([&] { return f.failed.count() > 0; }, 120'000, 100));
        QCOMPARE(f.failed.count(), 1);
        QCOMPARE(int(f.failed.first().first().value<AsyncError>().kind), kind);
        QCOMPARE(f.succeeded.count(), 0);
        QCOMPARE(f.sequence.step(), int(ConnectSequence::kReady));
        QVERIFY(!f.sequence.running());
        if (serverListens) {
            // The QUIT leaves first, then the socket is let go.
            f.clock.advance(IRCService::kQuitFlushMs);
            QTRY_VERIFY(allClosed(server));
            // The count taken after the close is compared again after another manual minute; an
            // automatic reconnect would raise it.
            const int connections = server.connectionCount();
            f.clock.advance(60'000);
            QTest::qWait(100);
            QCOMPARE(server.connectionCount(), connections);
        }
        QVERIFY(!f.engine().isConnected());
        QVERIFY(!f.engine().isReconnecting());
    }

    // A run belongs to its owner: once the owner is gone nothing more is
    // sent and no signal follows; the sequence takes a new run.
    void goneOwnerEndsTheRunQuietly()
    {
        // No scripted answer to USER here: the test sends the 001 by hand, after the owner is
        // gone.
        ScriptedIrcServer server;
        QVERIFY(server.listen(ScriptedIrcServer::Mode::Tls));
        DeploymentSettings::setInstance(localSettings(server.address()));
        Fixture f;
        auto owner = std::make_unique<QObject>();
        ConnectSequence::Request r = Fixture::request(server.host());
        r.identifyPassword = QStringLiteral("secreta");
        QVERIFY(f.sequence.start(r, owner.get()));
        QVERIFY(!f.sequence.start(r)); // one run at a time
        // Makes sure the run is in the middle of registering when its owner goes, not still
        // opening the socket.
        QVERIFY(server.waitForLine(kUser));
        owner.reset();
        // Over at once, before its next step notices: a new screen may start.
        QVERIFY(!f.sequence.running());
        server.send(QStringLiteral(":irc.test 001 Ana :Hola"));
        // Only the run ends with its owner. The engine keeps its connection and still registers on
        // the late 001.
        QTRY_VERIFY(f.engine().isRegistered());
        // Twice the timeout, so a registration timer left behind by the ended run would fire and
        // show up as a failure.
        f.clock.advance(ConnectSequence::kRegistrationTimeoutMs * 2);
        QTest::qWait(50);
        QCOMPARE(f.succeeded.count(), 0);
        QCOMPARE(f.failed.count(), 0);
        QVERIFY(!f.sequence.running());
        QVERIFY(f.engine().conversations().sessionChannels().isEmpty());
        // Same token as above: it proves that the password in the request was never sent, not
        // merely that it had not arrived yet.
        const QString token = QStringLiteral("fin");
        f.engine().sendRaw(ScriptedIrcServer::kSyncPrefix + token);
        QVERIFY(server.waitForSync(token));
        QCOMPARE(server.texts().filter(kIdentify), QStringList());
    }
};

WL_TEST_GUILESS_MAIN(TstConnectSequence)
#include "tst_connect_sequence.moc"
