// The life of a connection: lag ping and heartbeat, losses
// and the reconnect back-off, the session restored after a reconnect, the
// resume probe and the user's disconnect. A scripted server on a manual clock,
// plus one reconnect against a restarted InspIRCd.

#include "inspircd_fixture.h"
#include "life_harness.h"
#include "openssl_irc_server.h"
#include "test_ca.h"
#include "test_main.h"
#include "utils/time_source.h"

#include <QTest>

#include <algorithm>

using namespace life;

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

    // Setting the wall clock (by hand or NTP) measures no duration: a lag
    // ping out while the clock jumps reports the time that really passed,
    // a heartbeat tick after the jump keeps the live link, and a server that
    // then falls silent is still dropped on time.
    void wallClockJumpsMeasureNoDuration_data()
    {
        QTest::addColumn<QList<qint64>>("jumps");
        QTest::newRow("10 min forward, then back") << QList<qint64> { 600'000, -600'000 };
        QTest::newRow("10 min back, then forward") << QList<qint64> { -600'000, 600'000 };
        QTest::newRow("a day forward") << QList<qint64> { 86'400'000 };
        QTest::newRow("an hour back") << QList<qint64> { -3'600'000 };
    }
    void wallClockJumpsMeasureNoDuration()
    {
        QFETCH(QList<qint64>, jumps);
        Life h;
        QVERIFY(h.open());
        QVERIFY(h.welcome());
        // The lag ping runs on its own period from the connect on: each
        // advance below ends exactly on one of its ticks.
        qint64 toNextPing = IRCService::kLagPingIntervalMs;
        for (const qint64 jump : jumps) {
            const int from = int(h.server.texts().size());
            h.clock.advance(toNextPing);
            const auto ping = h.server.waitForLine(kPingLine, 5000, from);
            QVERIFY(ping);

            h.clock.setNowMs(h.clock.nowMs() + jump);
            h.clock.advance(IRCService::kHeartbeatIntervalMs); // a heartbeat tick sees the jumped clock
            QCOMPARE(h.disconnects, 0);
            const qsizetype lags = h.lags.size();
            h.server.send(QStringLiteral(":irc.test PONG irc.test :") + ping->text.mid(5));
            QTRY_COMPARE(h.lags.size(), lags + 1);
            QCOMPARE(h.lags.last(), IRCService::kHeartbeatIntervalMs);
            toNextPing = IRCService::kLagPingIntervalMs - IRCService::kHeartbeatIntervalMs;
        }
        QCOMPARE(h.server.connectionCount(), 1);
        QVERIFY(h.engine->isRegistered());

        h.server.setStalled(true);
        h.clock.advance(IRCService::kHeartbeatTimeoutMs + IRCService::kHeartbeatIntervalMs);
        QCOMPARE(h.disconnects, 1);
        h.server.setStalled(false); // a stalled peer reads nothing, not even the close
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
        QVERIFY(!h.engine->isConnected());

        // The reconnect is armed at the first back-off step.
        h.clock.advance(IRCService::kReconnectFirstDelayMs - 1);
        h.settle(100);
        QCOMPARE(h.server.connectionCount(), 1);
        h.clock.advance(1);
        QVERIFY(h.server.waitForConnection(2));
        QVERIFY(h.registered());
        QVERIFY(QTest::qWaitFor([&] { return !h.engine->isReconnecting(); }, 5000));
        QCOMPARE(h.engine->reconnectAttempts(), 0);
        // The new connection runs its own lag ping.
        QVERIFY(h.server.waitForLine(kPingLine, 5000, 0, 1));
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

    // The link is lost and nothing listens any more: each attempt tries its
    // socket twice and fails over, then waits its back-off step. The server
    // comes back after `failedAttempts` failed attempts: the next attempt
    // reaches it exactly one step later, unless reconnecting was given up.
    void backoffSchedule()
    {
        QFETCH(int, failedAttempts);
        QFETCH(qint64, delayMs);
        Life h;
        h.autoWelcome();
        QVERIFY(h.open());
        QVERIFY(h.registered());

        h.server.shutdown();
        QVERIFY(QTest::qWaitFor([&] { return h.disconnects > 0; }, 5000));
        QVERIFY(h.failReconnectAttempts(failedAttempts));
        QVERIFY(h.relisten());

        if (delayMs < 0) {
            // The listeners hear of it a second time and nothing is armed.
            QCOMPARE(h.disconnects, 2);
            QCOMPARE(h.engine->reconnectAttempts(), IRCService::kMaxReconnectAttempts);
            QVERIFY(!h.engine->isReconnecting());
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
        QTRY_COMPARE(h.engine->reconnectAttempts(), 0);
    }

    // A nick refused on every try: each registration gives up after its
    // bounded retries of the nick the user asked for (never of the last
    // retry), says QUIT before closing, and each lost connection reaches the
    // disconnect listeners once, plus once more when reconnecting is given up.
    void nickInUseOnEveryReconnect()
    {
        Life h;
        // Every refusal a registration can take arrives at once, after its
        // first NICK: one round trip per connection, not one per retry.
        h.server.onLine(QRegularExpression(QStringLiteral("^NICK ana$")),
                        QStringList(IRCService::kMaxNickRefusals,
                                    QStringLiteral(":irc.test 433 * ana :Nickname is already in use.")));
        QVERIFY(h.open());
        QStringList retries { QStringLiteral("NICK ana") };
        for (int i = 1; i < IRCService::kMaxNickRefusals; ++i)
            retries << (i <= IRCService::kMaxNumberedNickAttempts ? QStringLiteral("NICK ana%1").arg(i)
                                                                  : "NICK ana10" + QString(i - 10, u'_'));

        const int connections = 1 + IRCService::kMaxReconnectAttempts;
        for (int c = 0; c < connections; ++c) {
            QVERIFY(h.server.waitForConnection(c + 1));
            QVERIFY2(h.server.waitForDisconnected(c), qPrintable(QString::number(c)));
            QVERIFY(QTest::qWaitFor([&] { return h.disconnects >= c + 1; }, 5000));
            h.settle();
            const QStringList lines = h.server.texts(c);
            QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^NICK "))), retries);
            QCOMPARE(lines.last(), QStringLiteral("QUIT"));
            const bool last = c == connections - 1;
            QCOMPARE(h.disconnects, last ? c + 2 : c + 1);
            if (!last) {
                // The next attempt waits its back-off step, counted from the loss.
                QCOMPARE(h.engine->reconnectAttempts(), c);
                QVERIFY(!h.engine->isReconnecting());
                h.clock.advance(IRCService::reconnectDelayMs(c) - 1);
                h.settle();
                QCOMPARE(h.server.connectionCount(), c + 1);
                h.clock.advance(1);
            }
        }
        h.clock.advance(120'000);
        h.settle(100);
        QCOMPARE(h.server.connectionCount(), connections);
        QCOMPARE(h.disconnects, connections + 1);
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
        QVERIFY(QTest::qWaitFor([&] { return !h.engine->isReconnecting(); }, 5000));

        const QRegularExpression identify(QStringLiteral("^PRIVMSG nick :identify secreto$"));
        const QRegularExpression join(QStringLiteral("^JOIN #"));
        h.clock.advance(2499);
        h.settle();
        QCOMPARE(h.count(identify, 1), 0);
        h.clock.advance(1);
        QVERIFY(h.server.waitForLine(identify, 5000, 0, 1));

        // 3.2 s, 3.65 s and 4.1 s after the registration, in session order.
        const struct {
            qint64 at;
            QString line;
        } joins[] = {
            { 3200, "JOIN #uno" },
            { 3650, "JOIN #dos" },
            { 4100, "JOIN #tres" },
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

    // A server that shows channel keys hidden (InspIRCd echoes a +k and
    // answers 324 with stars) never replaces the key the user set or joined
    // with: the rejoin after the link is lost, however it ends, uses the
    // real key, and so does a later -k.
    void hiddenKeyEchoKeepsTheRealKeyForTheRejoin_data()
    {
        QTest::addColumn<bool>("joinedWithKey"); // else set once joined
        QTest::addColumn<bool>("killed");        // else the link just closes
        QTest::newRow("set by the user, link lost") << false << false;
        QTest::newRow("set by the user, killed") << false << true;
        QTest::newRow("joined with it, link lost") << true << false;
        QTest::newRow("joined with it, killed") << true << true;
    }
    void hiddenKeyEchoKeepsTheRealKeyForTheRejoin()
    {
        QFETCH(bool, joinedWithKey);
        QFETCH(bool, killed);
        Life h;
        h.autoWelcome();
        QVERIFY(h.open());
        QVERIFY(h.registered());
        if (joinedWithKey) {
            QVERIFY(h.engine->joinChannel(QStringLiteral("#sala"), QStringLiteral("clave")));
            QVERIFY(h.server.waitForLine(QRegularExpression(QStringLiteral("^JOIN #sala clave$"))));
            QVERIFY(h.joinWith(QStringLiteral("#sala"), QStringLiteral("bob")));
        } else {
            QVERIFY(h.engine->joinChannel(QStringLiteral("#sala")));
            QVERIFY(h.server.waitForLine(QRegularExpression(QStringLiteral("^JOIN #sala$"))));
            QVERIFY(h.joinWith(QStringLiteral("#sala"), QStringLiteral("bob")));
            QVERIFY(h.engine->setChannelKey(QStringLiteral("#sala"), QStringLiteral("clave")));
            QVERIFY(h.server.waitForLine(QRegularExpression(QStringLiteral("^MODE #sala \\+k clave$"))));
        }
        QVERIFY(h.sendAndWait(QStringLiteral(":ana!a@me.example MODE #sala +k ********")));
        QVERIFY(h.sendAndWait(QStringLiteral(":irc.test 324 ana #sala +knt ********")));
        const IRCChannel* ch = h.engine->channel(QStringLiteral("#sala"));
        QVERIFY(ch && ch->hasChannelMode(QStringLiteral("k")));
        QCOMPARE(ch->key(), std::optional<QString>(QStringLiteral("clave")));

        if (killed)
            h.server.send({ QStringLiteral(":op!o@h KILL ana :Killed (op (fuera))"),
                            QStringLiteral("ERROR :Closing link: (ana@me.example) [Killed (op (fuera))]") });
        h.server.closeConnection();
        QVERIFY(QTest::qWaitFor([&] { return h.disconnects == 1; }, 5000));
        h.clock.advance(IRCService::kReconnectFirstDelayMs);
        QVERIFY(h.server.waitForConnection(2));
        QVERIFY(h.registered());
        QVERIFY(QTest::qWaitFor([&] { return !h.engine->isReconnecting(); }, 5000));
        h.clock.advance(IRCService::kRestoreJoinFirstMs);
        QVERIFY(h.server.waitForLine(QRegularExpression(QStringLiteral("^JOIN #sala clave$")), 5000, 0, 1));

        // A mode change that leaves the key alone, before the server showed
        // the modes, forgets nothing: the next rejoin still has the key.
        QVERIFY(h.joinWith(QStringLiteral("#sala"), QStringLiteral("bob")));
        QVERIFY(h.sendAndWait(QStringLiteral(":op!o@h MODE #sala +v bob")));
        h.server.closeConnection();
        QVERIFY(QTest::qWaitFor([&] { return h.disconnects == 2; }, 5000));
        h.clock.advance(IRCService::kReconnectFirstDelayMs);
        QVERIFY(h.server.waitForConnection(3));
        QVERIFY(h.registered());
        QVERIFY(QTest::qWaitFor([&] { return !h.engine->isReconnecting(); }, 5000));
        h.clock.advance(IRCService::kRestoreJoinFirstMs);
        QVERIFY(h.server.waitForLine(QRegularExpression(QStringLiteral("^JOIN #sala clave$")), 5000, 0, 2));

        QVERIFY(h.joinWith(QStringLiteral("#sala"), QStringLiteral("bob")));
        QVERIFY(h.sendAndWait(QStringLiteral(":irc.test 324 ana #sala +knt ********")));
        QCOMPARE(h.engine->channel(QStringLiteral("#sala"))->key(), std::optional<QString>(QStringLiteral("clave")));
        QVERIFY(h.engine->setChannelKey(QStringLiteral("#sala"), std::nullopt));
        QVERIFY(h.server.waitForLine(QRegularExpression(QStringLiteral("^MODE #sala -k clave$")), 5000, 0, 2));
        h.settle();
        for (int c = 0; c < 3; ++c)
            QVERIFY2(h.server.texts(c).filter(QStringLiteral("**")).isEmpty(), qPrintable(h.server.texts(c).join(" | ")));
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
        QVERIFY(!h.engine->currentNick());
        QVERIFY(!h.engine->isRegistered());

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

    // However the server ends the link, the loss is noticed at once (no lag
    // PING has to fail first), a line written after it is refused and shown
    // nowhere, half a line is dropped, and one reconnect follows at the
    // first back-off step, after which lines arrive again.
    void peerEndNoticedAtOnce_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("halfLine");

        QTest::newRow("tls close_notify, TCP left open") << true << "close_notify" << false;
        QTest::newRow("tls close_notify then FIN") << true << "close_notify+fin" << false;
        QTest::newRow("tls FIN without close_notify") << true << "fin" << false;
        QTest::newRow("tls RST") << true << "rst" << false;
        QTest::newRow("tls half line, then close_notify") << true << "close_notify" << true;
        QTest::newRow("tls half line, then FIN") << true << "fin" << true;
        QTest::newRow("plain FIN") << false << "fin" << false;
        QTest::newRow("plain abort") << false << "rst" << false;
        QTest::newRow("plain half line, then FIN") << false << "fin" << true;
    }
    void peerEndNoticedAtOnce()
    {
        QFETCH(bool, tls);
        QFETCH(QString, way);
        QFETCH(bool, halfLine);

        Life h;
        OpenSslIrcServer tlsServer;
        const QString welcome = QStringLiteral(":irc.test 001 ana :Bienvenido");
        if (tls) {
            QVERIFY2(tlsServer.listen(), qPrintable(tlsServer.errorString()));
            tlsServer.setResponder([&](const QString& line) {
                return line.startsWith(QLatin1String("USER ")) ? QStringList { welcome } : QStringList {};
            });
            QVERIFY(h.openTls(tlsServer.address()));
        } else {
            h.autoWelcome();
            QVERIFY(h.open());
        }
        QVERIFY(h.registered());
        auto texts = [&](int connection) { return tls ? tlsServer.texts(connection) : h.server.texts(connection); };
        auto connections = [&] { return tls ? tlsServer.connectionCount() : h.server.connectionCount(); };
        auto arrived = [&](const QString& line, int connection) {
            return QTest::qWaitFor([&] { return texts(connection).contains(line); }, 5000);
        };
        QVERIFY(h.engine->sendPrivateMessage("bob", "uno"));
        QVERIFY(arrived("PRIVMSG bob :uno", 0));

        const QByteArray half = ":irc.test PRIVMSG ana :medio";
        if (halfLine)
            tls ? tlsServer.sendRaw(half) : h.server.sendRaw(half);
        if (tls) {
            if (way.startsWith("close_notify"))
                tlsServer.sendCloseNotify();
            if (way.endsWith("fin"))
                tlsServer.closeTcp();
            else if (way == "rst")
                tlsServer.resetTcp();
        } else if (way == "fin") {
            h.server.closeConnection();
        } else {
            h.server.abortConnection();
        }

        // Noticed without the clock moving: no lag PING is involved.
        QVERIFY(QTest::qWaitFor([&] { return h.disconnects == 1; }, 2000));
        QVERIFY(!h.engine->isConnected());
        if (tls && way == "close_notify")
            QVERIFY(tlsServer.waitForClientClose(0)); // our side is closed too

        const int shown = int(h.messages.size());
        QVERIFY(!h.engine->sendPrivateMessage("bob", "perdido"));
        QVERIFY(!h.engine->sendMe("bob", "perdido"));
        QCOMPARE(h.messages.size(), shown);
        const IRCChannel* bob = h.engine->channel("bob");
        QVERIFY(!bob || std::none_of(bob->messages().cbegin(), bob->messages().cend(), [](const IRCMessage& m) { return m.message() == "perdido"; }));
        for (const IRCMessage& m : std::as_const(h.messages))
            QVERIFY(!m.message().contains("medio"));

        h.clock.advance(IRCService::kReconnectFirstDelayMs - 1);
        h.settle(100);
        QCOMPARE(connections(), 1);
        h.clock.advance(1);
        QVERIFY(tls ? tlsServer.waitForConnection(2) : h.server.waitForConnection(2));
        QVERIFY(h.registered());
        QVERIFY(QTest::qWaitFor([&] { return !h.engine->isReconnecting(); }, 5000));
        QVERIFY(h.engine->sendPrivateMessage("bob", "dos"));
        QVERIFY(arrived("PRIVMSG bob :dos", 1));
        h.settle(100);
        QCOMPARE(connections(), 2);
        QCOMPARE(h.disconnects, 1);
        for (int c = 0; c < 2; ++c)
            QVERIFY(!texts(c).contains("PRIVMSG bob :perdido"));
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

        // Lost, three attempts failed, and the fourth is still waiting (8 s):
        // the resume check forces the loss path again, which re-arms the
        // reconnect from then.
        h.server.shutdown();
        QVERIFY(QTest::qWaitFor([&] { return h.disconnects == 1; }, 5000));
        QVERIFY(h.failReconnectAttempts(3));
        QVERIFY(h.relisten());
        QCOMPARE(IRCService::reconnectDelayMs(3), 8000);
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
        WL_REQUIRE_SERVICE(ircd->start(), qPrintable(ircd->errorString()));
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
                                                  QRegularExpression::CaseInsensitiveOption))
                        .isEmpty();
        };
        QVERIFY(QTest::qWaitFor(joinedPrueba, 5000));

        QVERIFY2(ircd->restart(), qPrintable(ircd->errorString()));
        QVERIFY(QTest::qWaitFor([&] { return disconnects == 1; }, 10'000));
        raw.clear();

        // The restarted server is up: the first attempt registers again.
        clock.advance(IRCService::kReconnectFirstDelayMs);
        QVERIFY(QTest::qWaitFor([&] { return engine.isRegistered() && !engine.isReconnecting(); }, 10'000));
        QCOMPARE(engine.reconnectAttempts(), 0);
        clock.advance(IRCService::kRestoreJoinFirstMs);
        QVERIFY(QTest::qWaitFor(joinedPrueba, 5000));
    }
};

WL_TEST_GUILESS_MAIN(TstIrcServiceLifetime)
#include "tst_irc_service_lifetime.moc"
