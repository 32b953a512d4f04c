// The life of a connection: lag ping and heartbeat, the avatar poll, losses
// and the reconnect back-off, the session restored after a reconnect, the
// resume probe and the user's disconnect. A scripted server on a manual clock,
// plus one reconnect against a restarted InspIRCd.

#include "engine_harness.h"
#include "fake_http_server.h"
#include "inspircd_fixture.h"
#include "test_ca.h"
#include "utils/time_source.h"

#include <QCryptographicHash>
#include <QTest>

namespace {

const QRegularExpression kPingLine(QStringLiteral("^PING (\\d{13})$"));

// Nothing answers here: a poll that no test asked for fails at once instead
// of reaching out to the network.
const QString kDeadAvatarHost = QStringLiteral("http://127.0.0.1:9");

struct Life : EngineHarness {
    int disconnects = 0;
    QList<qint64> lags;

    Life()
    {
        engine->addDisconnectionListener([this] { ++disconnects; });
        engine->addLagListener([this](qint64 ms) { lags << ms; });
    }

    // Every connection, the first and each reconnect, is welcomed.
    void autoWelcome(const QString& nick = QStringLiteral("ana"))
    {
        server.onLine(QRegularExpression(QStringLiteral("^USER ")),
                      { QStringLiteral(":irc.test 001 %1 :Bienvenido").arg(nick) });
    }

    // Connects, plain or over TLS trusting the test CA, with the avatar host
    // pointed at `avatarHost`.
    bool open(ScriptedIrcServer::Mode mode = ScriptedIrcServer::Mode::Plain, const QString& avatarHost = kDeadAvatarHost)
    {
        if (!server.isListening() && !server.listen(mode))
            return false;
        DeploymentSettings settings = loopbackDeploymentSettings(server.address(), TestCa::instance().caCertPath());
        settings.set(QStringLiteral("hosts/avatar"), avatarHost);
        DeploymentSettings::setInstance(settings);
        engine->connect(server.host(), QStringLiteral("ana"), server.port(), mode == ScriptedIrcServer::Mode::Tls,
                        std::nullopt, [this](std::optional<AsyncError> e) { connectResult = e; });
        return QTest::qWaitFor([this] { return connectResult.has_value(); }, 5000) && !connectResult->has_value()
            && server.waitForConnection();
    }

    bool registered() { return QTest::qWaitFor([this] { return engine->isRegistered(); }, 5000); }

    // Moves the clock with a server that answers the lag pings, giving each
    // answer the time to arrive, so the heartbeat sees a live server.
    void advanceAnswered(qint64 ms)
    {
        for (qint64 done = 0; done < ms; done += kStepMs) {
            clock.advance(std::min(kStepMs, ms - done));
            QTest::qWait(10);
        }
    }
    static constexpr qint64 kStepMs = 5000;

    void answerPings()
    {
        server.onLine(QRegularExpression(QStringLiteral("^PING (\\d+)$")), { QStringLiteral(":irc.test PONG irc.test :\\1") });
    }

    int count(const QRegularExpression& re, int connection = -1) const
    {
        return int(server.texts(connection).filter(re).size());
    }
};

QString avatarHash(const QString& nick)
{
    return QString::fromLatin1(QCryptographicHash::hash(nick.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace

class TstIrcServiceLifetime : public QObject {
    Q_OBJECT

private slots:
    // --- engine timers ----------------------------------------------------

    void lagPingLeavesAtConnectAndEveryTwentySeconds()
    {
        Life h;
        QVERIFY(h.open());
        const auto first = h.server.waitForLine(kPingLine);
        QVERIFY(first);
        const QStringList lines = h.server.texts();
        QVERIFY(lines.indexOf(first->text) > lines.indexOf(QRegularExpression(QStringLiteral("^USER "))));
        QCOMPARE(first->text, QStringLiteral("PING %1").arg(h.clock.nowMs()));
        QVERIFY(h.welcome());

        // The answer to the outstanding PING reports the lag; a stray PONG
        // does not.
        h.clock.advance(1234);
        QVERIFY(h.sendAndWait(QStringLiteral(":irc.test PONG irc.test :123")));
        QVERIFY(h.sendAndWait(QStringLiteral(":irc.test PONG irc.test :%1").arg(first->text.mid(5))));
        QCOMPARE(h.lags, QList<qint64>({ 1234 }));

        h.clock.advance(IRCService::kLagPingIntervalMs - 1234 - 1);
        h.settle();
        QCOMPARE(h.count(kPingLine), 1);
        h.clock.advance(1);
        QVERIFY(h.server.waitForLineCount(h.server.texts().size() + 1));
        QCOMPARE(h.server.texts().last(), QStringLiteral("PING %1").arg(h.clock.nowMs()));
    }

    void answeringServerIsKeptAndSilentOneIsDropped()
    {
        Life h;
        h.answerPings();
        QVERIFY(h.open());
        QVERIFY(h.welcome());

        // Five minutes with a server that answers every lag ping.
        for (int i = 0; i < 15; ++i) {
            const int pongs = int(h.lags.size());
            h.clock.advance(IRCService::kLagPingIntervalMs);
            QVERIFY(QTest::qWaitFor([&] { return h.lags.size() > pongs; }, 5000));
        }
        QCOMPARE(h.disconnects, 0);
        QVERIFY(h.engine->isRegistered());

        // Now it reads and answers nothing: dropped at the first heartbeat
        // tick more than 75 s after its last line.
        h.server.setStalled(true);
        h.clock.advance(75'000); // a heartbeat tick exactly 75 s after the last PONG
        h.settle();
        QCOMPARE(h.disconnects, 0);
        h.clock.advance(15'000);
        QCOMPARE(h.disconnects, 1);
        QVERIFY(!h.engine->isRegistered());
        QVERIFY(h.engine->conversations().conversations().empty());
        QCOMPARE(h.lags.last(), 0);
        h.server.setStalled(false); // a stalled peer reads nothing, not even the close
        QVERIFY(h.server.waitForDisconnected(0));
    }

    void heartbeatTimeoutFailsPendingRegistrationThenReconnects()
    {
        Life h;
        QVERIFY(h.open());
        std::optional<std::optional<AsyncError>> registration;
        h.engine->waitForRegistration([&](std::optional<AsyncError> e) { registration = e; }, 200'000);
        h.server.setStalled(true);
        h.autoWelcome(); // from the next connection on

        h.clock.advance(90'000);
        QVERIFY(registration && registration->has_value());
        QCOMPARE((*registration)->message, QStringLiteral("Conexión cerrada antes del registro IRC (heartbeat_timeout)"));
        QVERIFY(h.engine->reconnectTimer && h.engine->reconnectTimer->isActive());

        h.clock.advance(IRCService::kReconnectFirstDelayMs);
        QVERIFY(h.server.waitForConnection(2));
        QVERIFY(h.registered());
        QVERIFY(QTest::qWaitFor([&] { return !h.engine->isReconnecting; }, 5000));
        QCOMPARE(h.engine->reconnectAttempts, 0);
        // The new connection runs its own lag ping.
        QVERIFY(h.server.waitForLine(kPingLine, 5000, 0, 1));
    }

    void avatarPollReportsChangedVersionsFromTheSecondPoll()
    {
        FakeHttpServer http;
        QVERIFY(http.listen(FakeHttpServer::Mode::Https));
        int version = 3;
        int status = 200;
        http.route("GET", IRCService::kAvatarCheckPath, [&](const FakeHttpServer::Request&) {
            const QByteArray body = QStringLiteral(R"({"avatars":{"%1":{"png":%2},"%3":{"png":7}}})")
                                        .arg(avatarHash("Beto")).arg(version).arg(avatarHash("Carla")).toUtf8();
            return FakeHttpServer::Response::json(body, status);
        });

        Life h;
        h.answerPings();
        QVERIFY(h.open(ScriptedIrcServer::Mode::Plain, http.baseUrl()));
        QVERIFY(h.welcome());
        // Beto is with us in two channels.
        for (const QString& channel : { QStringLiteral("#sala"), QStringLiteral("#zeta") }) {
            QVERIFY(h.sendAndWait(QStringLiteral(":ana!a@me.example JOIN ") + channel));
            QVERIFY(h.sendAndWait(QStringLiteral(":irc.test 353 ana = %1 :ana Beto").arg(channel)));
            QCOMPARE(h.engine->channel(channel)->users(), (QStringList { "ana", "Beto" }));
        }
        QStringList changed;
        h.engine->addAvatarChangedListener([&](const QString& nick) { changed << nick; });

        // First poll 10 s after the start: versions are only recorded.
        h.advanceAnswered(IRCService::kAvatarFirstPollMs);
        QVERIFY(http.waitForRequests(1));
        QTRY_COMPARE(h.engine->avatarVersions.value(avatarHash("Beto"), -1), 3);
        QVERIFY(changed.isEmpty());

        // A failing poll changes nothing.
        version = 4;
        status = 404;
        h.advanceAnswered(IRCService::kAvatarPollIntervalMs - IRCService::kAvatarFirstPollMs);
        QVERIFY(http.waitForRequests(2));
        h.settle(200);
        QCOMPARE(h.engine->avatarVersions.value(avatarHash("Beto")), 3);

        // 3 -> 4: one notice, for the first matching user; Carla's 7 is unchanged.
        status = 200;
        h.advanceAnswered(IRCService::kAvatarPollIntervalMs);
        QVERIFY(http.waitForRequests(3));
        QTRY_COMPARE(changed, QStringList({ QStringLiteral("Beto") }));
        QCOMPARE(h.disconnects, 0);
        QCOMPARE(http.requests().last().path, IRCService::kAvatarCheckPath);
    }

    void avatarPollTimesOutOnTheEngineClock()
    {
        FakeHttpServer http;
        QVERIFY(http.listen(FakeHttpServer::Mode::Https));
        http.route("GET", IRCService::kAvatarCheckPath, [](const FakeHttpServer::Request&) {
            FakeHttpServer::Response r = FakeHttpServer::Response::json(R"({"avatars":{"abc":{"png":1}}})");
            r.delayMs = 1000;
            return r;
        });
        Life h;
        h.answerPings();
        QVERIFY(h.open(ScriptedIrcServer::Mode::Plain, http.baseUrl()));
        // Without the time-out the late answer is taken...
        h.clock.advance(IRCService::kAvatarFirstPollMs);
        QVERIFY(http.waitForRequests(1));
        QTRY_COMPARE(h.engine->avatarVersions.value("abc", -1), 1);
        // ...with it, the request is abandoned: nothing recorded after it.
        h.engine->avatarVersions.clear();
        h.advanceAnswered(IRCService::kAvatarPollIntervalMs - IRCService::kAvatarFirstPollMs);
        QVERIFY(http.waitForRequests(2));
        h.clock.advance(IRCService::kAvatarRequestTimeoutMs);
        QTest::qWait(1500);
        QVERIFY(h.engine->avatarVersions.isEmpty());
    }

    // --- reconnect ------------------------------------------------------------

    void backoffSchedule_data()
    {
        QTest::addColumn<int>("failedAttempts");
        QTest::addColumn<qint64>("delayMs"); // -1: reconnecting is given up

        QTest::newRow("first") << 0 << qint64(2000);
        QTest::newRow("after 1") << 1 << qint64(2000);
        QTest::newRow("after 2") << 2 << qint64(4000);
        QTest::newRow("after 3") << 3 << qint64(8000);
        QTest::newRow("after 4") << 4 << qint64(16000);
        QTest::newRow("after 5") << 5 << qint64(30000);
        QTest::newRow("after 9") << 9 << qint64(30000);
        QTest::newRow("after 14") << 14 << qint64(30000);
        QTest::newRow("after 15") << 15 << qint64(-1);
    }

    void backoffSchedule()
    {
        QFETCH(int, failedAttempts);
        QFETCH(qint64, delayMs);
        Life h;
        h.autoWelcome();
        QVERIFY(h.open());
        QVERIFY(h.registered());
        h.engine->reconnectAttempts = failedAttempts;

        h.server.closeConnection();
        QVERIFY(QTest::qWaitFor([&] { return h.disconnects > 0; }, 5000));

        if (delayMs < 0) {
            // The listeners hear of it a second time and nothing is armed.
            QCOMPARE(h.disconnects, 2);
            QVERIFY(!h.engine->reconnectTimer || !h.engine->reconnectTimer->isActive());
            h.clock.advance(120'000);
            h.settle(100);
            QCOMPARE(h.server.connectionCount(), 1);
            return;
        }
        QCOMPARE(h.disconnects, 1);
        h.clock.advance(delayMs - 1);
        h.settle(100);
        QCOMPARE(h.server.connectionCount(), 1);
        h.clock.advance(1);
        QVERIFY(h.server.waitForConnection(2));
        QVERIFY(h.registered());
        QTRY_COMPARE(h.engine->reconnectAttempts, 0);
    }

    void failedAttemptsBackOffUntilGivenUp()
    {
        Life h;
        h.autoWelcome();
        QVERIFY(h.open());
        QVERIFY(h.registered());
        h.engine->reconnectAttempts = 13;
        h.server.shutdown(); // nothing listens any more
        QVERIFY(QTest::qWaitFor([&] { return h.disconnects == 1; }, 5000));

        // Attempts 14 and 15 fail (each tries its socket twice and fails
        // over); then the engine gives up.
        for (int i = 0; i < 600 && h.disconnects < 2; ++i) {
            h.clock.advance(500);
            QTest::qWait(5);
        }
        QCOMPARE(h.disconnects, 2);
        QCOMPARE(h.engine->reconnectAttempts, 15);
        QVERIFY(!h.engine->isReconnecting);
        QVERIFY(!h.engine->reconnectTimer->isActive());
    }

    void reconnectRestoresIdentifyAndSessionChannels()
    {
        Life h;
        h.autoWelcome();
        QVERIFY(h.open(ScriptedIrcServer::Mode::Tls));
        QVERIFY(h.registered());
        h.engine->configureSessionRecovery({ "#uno", "#Dos", "tres", "#tres" }, QStringLiteral("secreto"));
        QCOMPARE(h.engine->conversations().sessionChannels(), QStringList({ "#uno", "#dos", "#tres" }));

        h.server.closeConnection();
        QVERIFY(QTest::qWaitFor([&] { return h.disconnects == 1; }, 5000));
        h.clock.advance(IRCService::kReconnectFirstDelayMs);
        QVERIFY(h.server.waitForConnection(2));
        QVERIFY(h.registered());
        QVERIFY(QTest::qWaitFor([&] { return !h.engine->isReconnecting; }, 5000));

        const QRegularExpression identify(QStringLiteral("^PRIVMSG nick :identify secreto$"));
        const QRegularExpression join(QStringLiteral("^JOIN #"));
        h.clock.advance(2499);
        h.settle();
        QCOMPARE(h.count(identify, 1), 0);
        h.clock.advance(1);
        QVERIFY(h.server.waitForLine(identify, 5000, 0, 1));

        // 3.2 s, 3.65 s and 4.1 s after the registration, in session order.
        const struct { qint64 at; QString line; } joins[] = {
            { 3200, "JOIN #uno" }, { 3650, "JOIN #dos" }, { 4100, "JOIN #tres" },
        };
        qint64 now = 2500;
        for (const auto& j : joins) {
            const int before = h.count(join, 1);
            h.clock.advance(j.at - 1 - now);
            h.settle();
            QCOMPARE(h.count(join, 1), before);
            h.clock.advance(1);
            now = j.at;
            QVERIFY2(h.server.waitForLine(QRegularExpression("^" + j.line + "$"), 5000, 0, 1), qPrintable(j.line));
        }
    }

    void userDisconnectSendsQuitAndStopsReconnects()
    {
        Life h;
        h.autoWelcome();
        QVERIFY(h.open());
        QVERIFY(h.registered());
        h.engine->joinChannel(QStringLiteral("#sala"));
        QVERIFY(h.server.waitForLine(QRegularExpression(QStringLiteral("^JOIN #sala$"))));
        const int lagsBefore = int(h.lags.size());

        bool done = false;
        h.engine->disconnect(QStringLiteral("Hasta luego"), [&](std::optional<AsyncError> e) { done = !e; });
        QVERIFY(h.server.waitForLine(QRegularExpression(QStringLiteral("^QUIT :Hasta luego$"))));
        QVERIFY(h.engine->conversations().conversations().empty());
        QVERIFY(h.engine->conversations().sessionChannels().isEmpty());
        QVERIFY(!h.engine->currentNick);
        QVERIFY(!h.engine->isRegistered());
        QCOMPARE(h.engine->storedHost, std::optional<QString>(h.server.host()));

        h.clock.advance(IRCService::kQuitFlushMs);
        QVERIFY(done);
        QVERIFY(h.server.waitForDisconnected(0));
        h.settle();
        h.clock.advance(120'000);
        h.settle(100);
        QCOMPARE(h.server.connectionCount(), 1);
        QCOMPARE(h.disconnects, 0);
        QCOMPARE(h.lags.size(), lagsBefore);
        QCOMPARE(h.count(kPingLine, 0), 1);

        // A connect leaves the user-disconnected state: losses reconnect again.
        h.connectResult.reset();
        QVERIFY(h.open());
        QVERIFY(h.server.waitForConnection(2));
        QVERIFY(h.registered());
        h.server.closeConnection();
        QVERIFY(QTest::qWaitFor([&] { return h.disconnects == 1; }, 5000));
        h.clock.advance(IRCService::kReconnectFirstDelayMs);
        QVERIFY(h.server.waitForConnection(3));
    }

    // --- resume -----------------------------------------------------------------

    void resumeProbe_data()
    {
        QTest::addColumn<qint64>("idleMs");
        QTest::addColumn<bool>("serverAnswers");
        QTest::addColumn<bool>("expectProbe");
        QTest::addColumn<bool>("expectDrop");

        QTest::newRow("recent activity") << qint64(10'000) << true << false << false;
        QTest::newRow("idle, answered") << qint64(45'000) << true << true << false;
        QTest::newRow("idle, silent") << qint64(45'000) << false << true << true;
    }

    void resumeProbe()
    {
        QFETCH(qint64, idleMs);
        QFETCH(bool, serverAnswers);
        QFETCH(bool, expectProbe);
        QFETCH(bool, expectDrop);
        Life h;
        h.autoWelcome();
        QVERIFY(h.open());
        QVERIFY(h.registered());
        h.engine->handleAppLifecycleState(Qt::ApplicationActive); // the first state is no resume

        h.clock.advance(idleMs);
        h.settle(100);
        if (serverAnswers)
            h.answerPings();
        const int pingsBefore = h.count(kPingLine);

        // Two resumes within 2 s make one check, 2 s after the last.
        h.engine->handleAppLifecycleState(Qt::ApplicationInactive);
        h.engine->handleAppLifecycleState(Qt::ApplicationActive);
        h.clock.advance(1000);
        h.engine->handleAppLifecycleState(Qt::ApplicationHidden);
        h.engine->handleAppLifecycleState(Qt::ApplicationActive);
        h.clock.advance(IRCService::kResumeCheckDelayMs - 1);
        h.settle();
        QCOMPARE(h.count(kPingLine), pingsBefore);
        h.clock.advance(1);
        h.settle(100);
        QCOMPARE(h.count(kPingLine), pingsBefore + (expectProbe ? 1 : 0));
        if (expectProbe && serverAnswers)
            QVERIFY(QTest::qWaitFor([&] { return h.lags.size() == 1; }, 5000));

        h.clock.advance(IRCService::kResumeProbeWaitMs);
        QCOMPARE(h.disconnects, expectDrop ? 1 : 0);
        QCOMPARE(h.engine->isRegistered(), !expectDrop);
    }

    void resumeWithoutLiveConnection()
    {
        Life h;
        h.autoWelcome();
        QVERIFY(h.open());
        QVERIFY(h.registered());
        h.engine->handleAppLifecycleState(Qt::ApplicationSuspended);
        h.engine->reconnectAttempts = 3; // next attempt 8 s after a loss

        // Lost, and the attempt is still waiting: the resume check forces
        // the loss path again, which re-arms the reconnect from then.
        h.server.closeConnection();
        QVERIFY(QTest::qWaitFor([&] { return h.disconnects == 1; }, 5000));
        h.engine->handleAppLifecycleState(Qt::ApplicationActive);
        h.clock.advance(IRCService::kResumeCheckDelayMs);
        QCOMPARE(h.disconnects, 2);
        h.clock.advance(8000 - 1);
        h.settle(100);
        QCOMPARE(h.server.connectionCount(), 1);
        h.clock.advance(1);
        QVERIFY(h.server.waitForConnection(2));
        QVERIFY(h.registered());

        // After the user's disconnect a resume does nothing.
        h.engine->disconnect(QStringLiteral("Adiós"));
        h.engine->handleAppLifecycleState(Qt::ApplicationInactive);
        h.engine->handleAppLifecycleState(Qt::ApplicationActive);
        h.clock.advance(60'000);
        h.settle(100);
        QCOMPARE(h.disconnects, 2);
        QCOMPARE(h.server.connectionCount(), 2);
    }

    // --- a real server ----------------------------------------------------------

    void reconnectAfterInspircdRestartRejoinsChannel()
    {
        auto ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(InspircdFixture::isAvailable() && ircd->start(), qPrintable(ircd->errorString()));
        DeploymentSettings settings = ircd->deploymentSettings();
        settings.set(QStringLiteral("hosts/avatar"), kDeadAvatarHost);
        DeploymentSettings::setInstance(settings);

        ManualTimeSource clock;
        IRCService engine(clock);
        QStringList raw;
        int disconnects = 0;
        engine.addDebugLogListener([&](const QString& l) { raw << l; });
        engine.addDisconnectionListener([&] { ++disconnects; });
        std::optional<std::optional<AsyncError>> connected;
        engine.connect(ircd->host(), "Ana", IRCService::kTlsPort, true, std::nullopt,
                       [&](std::optional<AsyncError> e) { connected = e; });
        QVERIFY(QTest::qWaitFor([&] { return connected.has_value(); }, 10'000));
        QVERIFY(!connected->has_value());
        QVERIFY(QTest::qWaitFor([&] { return engine.isRegistered(); }, 10'000));
        engine.joinChannel("#Prueba");
        auto joinedPrueba = [&] {
            return !raw.filter(QRegularExpression(QStringLiteral("^(@\\S+ )?:Ana!\\S+ JOIN :?#prueba"),
                                                  QRegularExpression::CaseInsensitiveOption)).isEmpty();
        };
        QVERIFY(QTest::qWaitFor(joinedPrueba, 5000));

        QVERIFY2(ircd->restart(), qPrintable(ircd->errorString()));
        QVERIFY(QTest::qWaitFor([&] { return disconnects == 1; }, 10'000));
        raw.clear();

        // The restarted server is up: the first attempt registers again.
        clock.advance(IRCService::kReconnectFirstDelayMs);
        QVERIFY(QTest::qWaitFor([&] { return engine.isRegistered() && !engine.isReconnecting; }, 10'000));
        QCOMPARE(engine.reconnectAttempts, 0);
        clock.advance(IRCService::kRestoreJoinFirstMs);
        QVERIFY(QTest::qWaitFor(joinedPrueba, 5000));
    }
};

QTEST_GUILESS_MAIN(TstIrcServiceLifetime)
#include "tst_irc_service_lifetime.moc"
