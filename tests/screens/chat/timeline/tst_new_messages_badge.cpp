// The jump-to-newest badge: its pulse on the shared tick, its frames as
// functions of the phase, still with reduced motion, and its count pill.

#include "../../../providers/scope_fixture.h"
#include "providers/composer_preference_providers.h"
#include "screens/chat/timeline/new_messages_badge_state.h"
#include "services/shared_ticker.h"
#include "test_main.h"

#include <QTest>

#include <cmath>

class TestNewMessagesBadge : public QObject {
    Q_OBJECT

private slots:
    void countText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("one") << 1 << "1";
        QTest::newRow("99") << 99 << "99";
        QTest::newRow("100") << 100 << "99+";
        QTest::newRow("many") << 12345 << "99+";
    }
    void countText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(NewMessagesBadgeState::countTextFor(count), text);
    }

    // The frame at points of the eased cycle: the disc fades in from 0.4 to
    // 1.0, the glow peaks at 45 %, the bounce tops out half-way.
    void framesOfTheCycle_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("glow");
        QTest::addColumn<double>("offset");
        QTest::newRow("start") << 0.0 << 0.35 << 0.0;
        QTest::newRow("glow at its peak") << 0.45 << 1.0 << -3.6;
        QTest::newRow("half-way") << 0.5 << 1.0 - 0.65 * (0.05 / 0.55) << -4.0;
        QTest::newRow("three quarters") << 0.75 << 1.0 - 0.65 * (0.30 / 0.55) << -2.0;
        QTest::newRow("end") << 1.0 << 0.35 << 0.0;
    }
    void framesOfTheCycle()
    {
        QFETCH(double, t);
        QFETCH(double, glow);
        QFETCH(double, offset);
        QVERIFY(std::abs(NewMessagesBadgeState::glowTween(t) - glow) < 1e-9);
        QVERIFY(std::abs(NewMessagesBadgeState::bounceTween(t) - offset) < 1e-9);
    }

    void easeInOut_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("start") << 0.0 << 0.0;
        QTest::newRow("slow start") << 0.1 << 0.0198;
        QTest::newRow("middle") << 0.5 << 0.5;
        QTest::newRow("slow end") << 0.9 << 0.9802;
        QTest::newRow("end") << 1.0 << 1.0;
    }
    void easeInOut()
    {
        QFETCH(double, x);
        QFETCH(double, y);
        QVERIFY2(std::abs(NewMessagesBadgeState::easeInOut(x) - y) < 1e-3,
                 qPrintable(QString::number(NewMessagesBadgeState::easeInOut(x))));
    }

    // Fifteen ticks make 990 ms; the sixteenth wraps to 56.
    void phaseCountsTicksAndWraps()
    {
        ScopeFixture fixture;
        SharedTicker ticker(SharedTicker::kUiPeriodMs, fixture.clock);
        NewMessagesBadgeState badge(fixture.scope->read(reduceMotionProvider), ticker);
        QVERIFY(badge.isListening());
        QCOMPARE(badge.discOpacity(), 0.4);
        QCOMPARE(badge.glow(), 0.35);
        for (int i = 0; i < 15; ++i)
            fixture.clock.advance(SharedTicker::kUiPeriodMs);
        QCOMPARE(badge.phaseMs(), 990);
        const double t = NewMessagesBadgeState::easeInOut(0.99);
        QCOMPARE(badge.discOpacity(), 0.4 + 0.6 * t);
        QVERIFY(badge.discOpacity() > 0.99);
        fixture.clock.advance(SharedTicker::kUiPeriodMs);
        QCOMPARE(badge.phaseMs(), 56);
        QVERIFY(badge.discOpacity() < 0.41);
    }

    void reducedMotionStandsStillAndLeavesTheTick()
    {
        ScopeFixture fixture;
        SharedTicker ticker(SharedTicker::kUiPeriodMs, fixture.clock);
        ReduceMotionNotifier& reduceMotion = fixture.scope->read(reduceMotionProvider);
        NewMessagesBadgeState badge(reduceMotion, ticker);
        fixture.clock.advance(3 * SharedTicker::kUiPeriodMs);
        QCOMPARE(badge.phaseMs(), 198);
        QVERIFY(ticker.isRunning());

        reduceMotion.setReduceMotion(true);
        QVERIFY(!badge.isListening());
        QVERIFY(!ticker.isRunning());
        QCOMPARE(badge.discOpacity(), 0.7);
        QCOMPARE(badge.glow(), 0.7);
        QCOMPARE(badge.offset(), 0.0);
        fixture.clock.advance(10 * SharedTicker::kUiPeriodMs);
        QCOMPARE(badge.phaseMs(), 198);

        // Made with motion reduced, it never joins.
        NewMessagesBadgeState still(reduceMotion, ticker);
        QVERIFY(!still.isListening());
        QCOMPARE(ticker.callbackCount(), 0);

        reduceMotion.setReduceMotion(false);
        QVERIFY(badge.isListening());
        QVERIFY(ticker.isRunning());
    }

    // Leaving the screen takes the badge off the tick, which stops with its
    // last listener.
    void disposingLeavesTheTick()
    {
        ScopeFixture fixture;
        SharedTicker ticker(SharedTicker::kUiPeriodMs, fixture.clock);
        ReduceMotionNotifier& reduceMotion = fixture.scope->read(reduceMotionProvider);
        auto first = std::make_unique<NewMessagesBadgeState>(reduceMotion, ticker);
        NewMessagesBadgeState second(reduceMotion, ticker);
        QCOMPARE(ticker.callbackCount(), 2);
        first.reset();
        QCOMPARE(ticker.callbackCount(), 1);
        second.dispose();
        QCOMPARE(ticker.callbackCount(), 0);
        QVERIFY(!ticker.isRunning());
        // A change after leaving draws nothing and joins nothing.
        reduceMotion.setReduceMotion(true);
        reduceMotion.setReduceMotion(false);
        QCOMPARE(ticker.callbackCount(), 0);
    }

    void countChangesAreAnnounced()
    {
        ScopeFixture fixture;
        SharedTicker ticker(SharedTicker::kUiPeriodMs, fixture.clock);
        NewMessagesBadgeState badge(fixture.scope->read(reduceMotionProvider), ticker);
        int changes = 0;
        connect(&badge, &NewMessagesBadgeState::unseenCountChanged, this, [&] { ++changes; });
        QCOMPARE(badge.countText(), QString());
        badge.setUnseenCount(100);
        badge.setUnseenCount(100);
        QCOMPARE(changes, 1);
        QCOMPARE(badge.countText(), QStringLiteral("99+"));
    }
};

WL_TEST_GUILESS_MAIN(TestNewMessagesBadge)
#include "tst_new_messages_badge.moc"
