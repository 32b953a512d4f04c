// The engine's keep-alive hooks: started at every registration (001),
// stopped when the user disconnects and when reconnecting is given up, and
// left running across a lost link that the engine brings back. A scripted
// server on a manual clock.

#include "life_harness.h"
#include "services/irc/keep_alive_service.h"
#include "test_main.h"

#include <QTest>

using namespace life;

namespace {

// The hook calls made since `since`.
KeepAliveRequests since(const KeepAliveRequests& before)
{
    const KeepAliveRequests now = keepAliveRequests();
    return { now.starts - before.starts, now.stops - before.stops };
}

} // namespace

class TstIrcServiceKeepAlive : public QObject {
    Q_OBJECT

private slots:
    void hooksFollowTheConnection_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("starts");
        QTest::addColumn<int>("stops");
        QTest::newRow("registered, still connected") << QStringLiteral("none") << 1 << 0;
        QTest::newRow("the user disconnects") << QStringLiteral("user") << 1 << 1;
        QTest::newRow("link lost, reconnected") << QStringLiteral("reconnected") << 2 << 0;
        QTest::newRow("reconnecting given up") << QStringLiteral("give up") << 1 << 1;
    }

    void hooksFollowTheConnection()
    {
        QFETCH(QString, ending);
        QFETCH(int, starts);
        QFETCH(int, stops);
        const KeepAliveRequests before = keepAliveRequests();
        Life h;
        h.autoWelcome();
        QVERIFY(h.open());
        // Nothing before the welcome: a connection that never registers
        // keeps nothing alive.
        QCOMPARE(since(before).starts, 0);
        QVERIFY(h.registered());
        QCOMPARE(since(before).starts, 1);
        QCOMPARE(since(before).stops, 0);

        if (ending == QLatin1String("user")) {
            bool done = false;
            h.engine->disconnect(QStringLiteral("Adiós"), [&](std::optional<AsyncError>) { done = true; });
            // Asked for at once, not after the QUIT has gone out.
            QCOMPARE(since(before).stops, 1);
            h.clock.advance(IRCService::kQuitFlushMs);
            QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
        } else if (ending == QLatin1String("reconnected")) {
            h.server.shutdown();
            QVERIFY(QTest::qWaitFor([&] { return h.disconnects > 0; }, 5000));
            QVERIFY(h.failReconnectAttempts(0));
            QVERIFY(h.relisten());
            h.clock.advance(IRCService::reconnectDelayMs(0));
            QVERIFY(h.server.waitForConnection(2));
            QVERIFY(h.registered());
        } else if (ending == QLatin1String("give up")) {
            h.server.shutdown();
            QVERIFY(QTest::qWaitFor([&] { return h.disconnects > 0; }, 5000));
            QVERIFY(h.failReconnectAttempts(IRCService::kMaxReconnectAttempts - 1));
            // Still trying: the hook stays on.
            QCOMPARE(since(before).stops, 0);
            QVERIFY(h.failReconnectAttempts(IRCService::kMaxReconnectAttempts));
            QTRY_COMPARE(h.disconnects, 2);
        }
        h.settle(50);
        QCOMPARE(since(before).starts, starts);
        QCOMPARE(since(before).stops, stops);
    }
};

WL_TEST_GUILESS_MAIN(TstIrcServiceKeepAlive)
#include "tst_irc_service_keep_alive.moc"
