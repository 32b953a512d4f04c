// The gift points of one chat screen on a clock the test drives: what time
// earns, what spending and receiving do, the ceiling, and the end.

#include "manual_time_source.h"
#include "services/global_points_service.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

namespace {

constexpr qint64 kMinute = 60'000;

} // namespace

class TstGiftPoints : public QObject {
    Q_OBJECT
private slots:
    // The balance a tick leaves after `minutes` on the screen, nothing spent.
    void timeEarns_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<int>("balance");
        QTest::newRow("before the first tick") << qint64(29'999) << 0;
        QTest::newRow("half a minute") << qint64(30'000) << 0;
        QTest::newRow("one minute") << kMinute << 50;
        QTest::newRow("one and a half minutes: whole minutes only") << qint64(90'000) << 50;
        QTest::newRow("29 minutes") << 29 * kMinute << 1450;
        QTest::newRow("199 minutes") << 199 * kMinute << 9950;
        QTest::newRow("200 minutes: the ceiling") << 200 * kMinute << 9999;
        QTest::newRow("long after the ceiling") << 400 * kMinute << 9999;
    }
    void timeEarns()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(int, balance);
        ManualTimeSource clock;
        GlobalPointsService points(clock);
        points.start();
        clock.advance(elapsedMs);
        QCOMPARE(points.balance(), balance);
    }

    // Spent points come back at the next tick, up to what time has earned,
    // and never past it.
    void spendingAndTheNextTick()
    {
        ManualTimeSource clock;
        GlobalPointsService points(clock);
        points.start();
        clock.advance(10 * kMinute);
        QCOMPARE(points.balance(), 500);
        QSignalSpy changed(&points, &GlobalPointsService::balanceChanged);
        QVERIFY(points.spend(100));
        QCOMPARE(points.balance(), 400);
        QCOMPARE(changed.count(), 1);
        clock.advance(29'999);
        QCOMPARE(points.balance(), 400);
        clock.advance(1);
        QCOMPARE(points.balance(), 500);
        // More than the balance: refused, nothing moves.
        QVERIFY(!points.spend(501));
        QCOMPARE(points.balance(), 500);
        // Exactly the balance leaves 0.
        QVERIFY(points.spend(500));
        QCOMPARE(points.balance(), 0);
    }

    // A gift received lifts the balance above what time earned; the next
    // tick does not take it back.
    void receivedPointsStay()
    {
        ManualTimeSource clock;
        GlobalPointsService points(clock);
        points.start();
        clock.advance(2 * kMinute);
        points.add(300);
        QCOMPARE(points.balance(), 400);
        clock.advance(kMinute);
        QCOMPARE(points.balance(), 400);
    }

    // What add() does to a balance.
    void add_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("balance");
        QTest::newRow("plain") << 100 << 50 << 150;
        QTest::newRow("up to the ceiling") << 9950 << 100 << 9999;
        QTest::newRow("at the ceiling") << 9999 << 1 << 9999;
        QTest::newRow("huge") << 10 << std::numeric_limits<int>::max() << 9999;
        QTest::newRow("zero changes nothing") << 500 << 0 << 500;
        QTest::newRow("negative changes nothing") << 500 << -5000 << 500;
        QTest::newRow("most negative changes nothing") << 500 << std::numeric_limits<int>::min() << 500;
    }
    void add()
    {
        QFETCH(int, start);
        QFETCH(int, amount);
        QFETCH(int, balance);
        ManualTimeSource clock;
        GlobalPointsService points(clock);
        points.start();
        points.add(start);
        points.add(amount);
        QCOMPARE(points.balance(), balance);
    }

    // start() runs once: a second call neither resets the balance nor the
    // earning.
    void startRunsOnce()
    {
        ManualTimeSource clock;
        GlobalPointsService points(clock);
        points.start();
        clock.advance(3 * kMinute);
        points.start();
        QCOMPARE(points.balance(), 150);
        clock.advance(kMinute);
        QCOMPARE(points.balance(), 200);
    }

    // Nothing earns before start().
    void idleUntilStarted()
    {
        ManualTimeSource clock;
        GlobalPointsService points(clock);
        clock.advance(10 * kMinute);
        points._tick();
        QCOMPARE(points.balance(), 0);
        QCOMPARE(clock.pendingCount(), 0);
    }

    // dispose() before start(): nothing to stop, and the service stays done.
    void disposeBeforeStart()
    {
        ManualTimeSource clock;
        GlobalPointsService points(clock);
        points.dispose();
        QVERIFY(points.isDisposed());
        points.start();
        QVERIFY(!points.isRunning());
        QCOMPARE(clock.pendingCount(), 0);
    }

    // dispose() after start(): the tick stops and nothing changes any more.
    void disposeStopsEarning()
    {
        ManualTimeSource clock;
        GlobalPointsService points(clock);
        points.start();
        clock.advance(kMinute);
        points.dispose();
        QCOMPARE(clock.pendingCount(), 0);
        clock.advance(10 * kMinute);
        points.add(100);
        QVERIFY(!points.spend(10));
        QCOMPARE(points.balance(), 50);
    }
};

WL_TEST_GUILESS_MAIN(TstGiftPoints)
#include "tst_gift_points.moc"
