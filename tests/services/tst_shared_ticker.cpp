// The shared animation tick: one timer for every listener, alive only while
// somebody listens, and firings that survive listeners coming and going.

#include "manual_time_source.h"
#include "services/shared_ticker.h"
#include "test_main.h"

#include <QTest>

#include <functional>
#include <memory>

namespace {

// A client as the ticker's users are: its own tick method, counted, with an
// optional action run inside the tick.
class Listener : public QObject {
public:
    int ticks = 0;
    std::function<void()> onTick;
    void tick()
    {
        ++ticks;
        if (onTick)
            onTick();
    }
};

// A client that is no QObject.
struct PlainListener {
    int ticks = 0;
    void tick() { ++ticks; }
};

} // namespace

class TestSharedTicker : public QObject {
    Q_OBJECT

private slots:
    void periodsOfTheSharedInstances()
    {
        QCOMPARE(SharedTicker::gifs().periodMs(), 100);
        QCOMPARE(SharedTicker::ui().periodMs(), 66);
        QVERIFY(&SharedTicker::gifs() != &SharedTicker::ui());
        QCOMPARE(&SharedTicker::gifs(), &SharedTicker::gifs());
    }

    void runsOnlyWhileSomebodyListens()
    {
        ManualTimeSource clock;
        SharedTicker ticker(SharedTicker::kUiPeriodMs, clock);
        QVERIFY(!ticker.isRunning());
        QCOMPARE(clock.pendingCount(), 0);
        Listener a;
        Listener b;
        ticker.add(&a, &Listener::tick);
        QVERIFY(ticker.isRunning());
        ticker.add(&b, &Listener::tick);
        // One timer for both.
        QCOMPARE(clock.pendingCount(), 1);
        clock.advance(66 * 3);
        QCOMPARE(a.ticks, 3);
        QCOMPARE(b.ticks, 3);
        ticker.remove(&a, &Listener::tick);
        QVERIFY(ticker.isRunning());
        clock.advance(66);
        QCOMPARE(a.ticks, 3);
        QCOMPARE(b.ticks, 4);
        ticker.remove(&b, &Listener::tick);
        QVERIFY(!ticker.isRunning());
        QCOMPARE(clock.pendingCount(), 0);
        // And starts again.
        ticker.add(&a, &Listener::tick);
        clock.advance(66);
        QCOMPARE(a.ticks, 4);
        ticker.remove(&a, &Listener::tick);
        QCOMPARE(clock.pendingCount(), 0);
    }

    // The same method of the same object is one callback: added twice, it
    // is called once a firing and one remove takes it out. Removing one
    // that is not there changes nothing.
    void addTwiceRemoveOnce()
    {
        ManualTimeSource clock;
        SharedTicker ticker(SharedTicker::kGifsPeriodMs, clock);
        Listener a;
        PlainListener plain;
        ticker.add(&a, &Listener::tick);
        ticker.add(&a, &Listener::tick);
        ticker.add(&plain, &PlainListener::tick);
        ticker.add(&plain, &PlainListener::tick);
        QCOMPARE(ticker.callbackCount(), 2);
        QCOMPARE(clock.pendingCount(), 1);
        clock.advance(100);
        QCOMPARE(a.ticks, 1);
        QCOMPARE(plain.ticks, 1);
        ticker.remove(&a, &Listener::tick);
        QVERIFY(!ticker.contains(&a, &Listener::tick));
        ticker.remove(&a, &Listener::tick);
        ticker.remove(&plain, &PlainListener::tick);
        QCOMPARE(ticker.callbackCount(), 0);
        QVERIFY(!ticker.isRunning());
        clock.advance(1000);
        QCOMPARE(a.ticks, 1);
        QCOMPARE(plain.ticks, 1);
    }

    // Listeners leaving or joining while a firing runs: one removed by an
    // earlier callback of the firing is not called; one added is first
    // called at the next firing; one removing itself is called once.
    void changesDuringAFiring_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("secondTicksAfterFirst");
        QTest::addColumn<int>("secondTicksAfterTwo");
        QTest::newRow("first removes the second") << "remove" << 0 << 0;
        QTest::newRow("first adds the second") << "add" << 0 << 1;
        QTest::newRow("first removes and adds the second") << "re-add" << 0 << 1;
    }
    void changesDuringAFiring()
    {
        QFETCH(QString, action);
        QFETCH(int, secondTicksAfterFirst);
        QFETCH(int, secondTicksAfterTwo);
        ManualTimeSource clock;
        SharedTicker ticker(SharedTicker::kGifsPeriodMs, clock);
        Listener first;
        Listener second;
        bool done = false;
        first.onTick = [&] {
            if (done)
                return;
            done = true;
            if (action == QLatin1String("remove") || action == QLatin1String("re-add"))
                ticker.remove(&second, &Listener::tick);
            if (action == QLatin1String("add") || action == QLatin1String("re-add"))
                ticker.add(&second, &Listener::tick);
        };
        ticker.add(&first, &Listener::tick);
        if (action != QLatin1String("add"))
            ticker.add(&second, &Listener::tick);
        clock.advance(100);
        QCOMPARE(first.ticks, 1);
        QCOMPARE(second.ticks, secondTicksAfterFirst);
        clock.advance(100);
        QCOMPARE(first.ticks, 2);
        QCOMPARE(second.ticks, secondTicksAfterTwo);
    }

    // The last listener leaving inside the firing stops the timer; a
    // listener joining in the same firing starts it again.
    void lastListenerLeavesDuringAFiring()
    {
        ManualTimeSource clock;
        SharedTicker ticker(SharedTicker::kUiPeriodMs, clock);
        Listener self;
        self.onTick = [&] { ticker.remove(&self, &Listener::tick); };
        ticker.add(&self, &Listener::tick);
        clock.advance(66);
        QCOMPARE(self.ticks, 1);
        QVERIFY(!ticker.isRunning());
        QCOMPARE(clock.pendingCount(), 0);
        clock.advance(660);
        QCOMPARE(self.ticks, 1);

        Listener other;
        self.onTick = [&] {
            ticker.remove(&self, &Listener::tick);
            ticker.add(&other, &Listener::tick);
        };
        ticker.add(&self, &Listener::tick);
        clock.advance(66);
        QVERIFY(ticker.isRunning());
        clock.advance(66);
        QCOMPARE(self.ticks, 2);
        QCOMPARE(other.ticks, 1);
    }

    // A listener that goes away without removing itself leaves the ticker,
    // which stops when it was the last.
    void destroyedListenerLeaves()
    {
        ManualTimeSource clock;
        SharedTicker ticker(SharedTicker::kUiPeriodMs, clock);
        auto owner = std::make_unique<Listener>();
        ticker.add(owner.get(), &Listener::tick);
        clock.advance(66);
        QCOMPARE(owner->ticks, 1);
        owner.reset();
        QCOMPARE(ticker.callbackCount(), 0);
        QVERIFY(!ticker.isRunning());
        clock.advance(660);
    }

    // A listener that throws does not keep the others from their tick.
    void throwingListenerDoesNotStopTheOthers()
    {
        ManualTimeSource clock;
        SharedTicker ticker(SharedTicker::kUiPeriodMs, clock);
        Listener thrower;
        thrower.onTick = [] { throw std::runtime_error("broken"); };
        Listener other;
        ticker.add(&thrower, &Listener::tick);
        ticker.add(&other, &Listener::tick);
        clock.advance(66 * 2);
        QCOMPARE(other.ticks, 2);
    }
};

WL_TEST_GUILESS_MAIN(TestSharedTicker)
#include "tst_shared_ticker.moc"
