// The scare bodies' entries: every call adds one (several at once), each
// leaves when its time is up on the scope's clock, a tap ends only the stare
// and the hand, the critter's direction is drawn per critter, and the
// critter's zone falls back to the top strip.

#include "../../../providers/scope_fixture.h"
#include "controls/screen_zones.h"
#include "providers/composer_preference_providers.h"
#include "screens/effects/scares/scare_bodies.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <utility>

// Drives ScareBodies as a list model: a show call adds a row, which goes when its duration has
// passed on the fixture's clock or when tap() accepts its entry. The tests move that clock by
// hand, so limits are checked to the millisecond without waiting. The fixture is declared before
// the bodies, which take its scope, so that they are destroyed first. critterZone() also depends
// on the shared ScreenZones registry, which a new fixture does not empty.
class TstScareBodies : public QObject {
    Q_OBJECT

    static QStringList kinds(const ScareBodies& bodies)
    {
        QStringList out;
        for (int row = 0; row < bodies.rowCount(); ++row)
            out << bodies.data(bodies.index(row), ScareBodies::KindRole).toString();
        return out;
    }
    static int entryAt(const ScareBodies& bodies, int row)
    {
        // Rows shift as bodies leave, while an entry keeps naming the same body, so taps()
        // collects the entries before anything is removed.
        return bodies.data(bodies.index(row), ScareBodies::EntryRole).toInt();
    }

private slots:
    void lifetimes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("durationMs");
        QTest::newRow("nun slam") << "nunSlam" << 2600;
        QTest::newRow("stare") << "stare" << 3400;
        // The names in this column pick the call made below and need not be the model's kind:
        // taps() shows a roach listed as "critter".
        QTest::newRow("roach") << "roach" << 4800;
        QTest::newRow("spider") << "spider" << 7600;
        QTest::newRow("hand") << "handGlass" << 3800;
        QTest::newRow("blackout") << "blackout" << 2100;
    }
    void lifetimes()
    {
        QFETCH(QString, kind);
        QFETCH(int, durationMs);
        ScopeFixture fx;
        ScareBodies bodies(*fx.scope);
        auto show = [&] {
            if (kind == "nunSlam")
                bodies.showNunSlam();
            else if (kind == "stare")
                bodies.showStare();
            else if (kind == "roach")
                bodies.showZoneCritter(true);
            else if (kind == "spider")
                bodies.showZoneCritter(false);
            else if (kind == "handGlass")
                bodies.showHandGlass();
            else
                bodies.showBlackout();
        };
        show();
        fx.clock.advance(500);
        show(); // no single-instance rule: a second one runs beside it
        QCOMPARE(bodies.count(), 2);
        QCOMPARE(bodies.data(bodies.index(0), ScareBodies::DurationRole).toInt(), durationMs);
        // For the stare, 500 + 2899 makes 3399 ms and both are still there; 1 ms more ends the
        // first at 3400, and another 500 ends the second, shown 500 later, at 3900.
        fx.clock.advance(durationMs - 501);
        QCOMPARE(bodies.count(), 2);
        fx.clock.advance(1);
        QCOMPARE(bodies.count(), 1);
        fx.clock.advance(500);
        QCOMPARE(bodies.count(), 0);
    }

    // Under reduced motion the bodies still come and go on the same times.
    void reducedMotionKeepsTheTimes()
    {
        ScopeFixture fx;
        fx.scope->read(reduceMotionProvider).setReduceMotion(true);
        ScareBodies bodies(*fx.scope);
        QVERIFY(!bodies.animate());
        bodies.showBlackout();
        QCOMPARE(bodies.count(), 1);
        fx.clock.advance(2100);
        QCOMPARE(bodies.count(), 0);
    }

    void taps()
    {
        ScopeFixture fx;
        ScareBodies bodies(*fx.scope);
        bodies.showNunSlam();
        bodies.showStare();
        bodies.showZoneCritter(true);
        bodies.showHandGlass();
        bodies.showBlackout();
        QCOMPARE(kinds(bodies), (QStringList { "nunSlam", "stare", "critter", "handGlass", "blackout" }));
        const int nun = entryAt(bodies, 0), stare = entryAt(bodies, 1), critter = entryAt(bodies, 2),
                  hand = entryAt(bodies, 3), blackout = entryAt(bodies, 4);
        // Taps pass through these three.
        QVERIFY(!bodies.tap(nun));
        QVERIFY(!bodies.tap(critter));
        QVERIFY(!bodies.tap(blackout));
        QCOMPARE(bodies.count(), 5);
        QVERIFY(bodies.tap(stare));
        // The stare's removal has moved the hand from row 3 to row 2; the entry taken earlier
        // still finds it.
        QVERIFY(bodies.tap(hand));
        QCOMPARE(kinds(bodies), (QStringList { "nunSlam", "critter", "blackout" }));
        // A late tap, or the timer of a body already tapped away, does nothing.
        QVERIFY(!bodies.tap(stare));
        // By 3800 ms the nun (2600) and the blackout (2100) have run out, and the times of the
        // tapped stare (3400) and hand (3800) pass without touching another row. The roach has
        // 4800 and needs the last 1000.
        fx.clock.advance(3800);
        QCOMPARE(kinds(bodies), (QStringList { "critter" }));
        fx.clock.advance(1000);
        QCOMPARE(bodies.count(), 0);
    }

    void critterDirectionPerCritter()
    {
        ScopeFixture fx;
        ScareBodies bodies(*fx.scope);
        bool next = true;
        // Gives true, then false: exchange returns the old value and stores its opposite. One draw
        // per show puts true in row 0 and false in row 1.
        bodies.setCoin([&next] { return std::exchange(next, !next); });
        bodies.showZoneCritter(true);
        bodies.showZoneCritter(false);
        QCOMPARE(bodies.data(bodies.index(0), ScareBodies::ReverseRole).toBool(), true);
        QCOMPARE(bodies.data(bodies.index(1), ScareBodies::ReverseRole).toBool(), false);
        QCOMPARE(bodies.data(bodies.index(0), ScareBodies::RoachRole).toBool(), true);
        QCOMPARE(bodies.data(bodies.index(1), ScareBodies::RoachRole).toBool(), false);
    }

    void critterZone()
    {
        ScopeFixture fx;
        ScareBodies bodies(*fx.scope);
        QSignalSpy zones(&bodies, &ScareBodies::zonesChanged);
        QCOMPARE(bodies.critterZone(800), QRectF(0, 0, 800, 56));
        ScreenZones::report(ScreenZones::kSidebar, QRectF(0, 56, 220, 600));
        QCOMPARE(bodies.critterZone(800), QRectF(0, 56, 220, 600));
        ScreenZones::report(ScreenZones::kTopic, QRectF(220, 56, 580, 40));
        // The topic is reported after the sidebar and still takes over, as it ranks higher.
        QCOMPARE(bodies.critterZone(800), QRectF(220, 56, 580, 40));
        QCOMPARE(zones.count(), 2);
        // ScreenZones outlives the bodies and this class has no cleanup() of its own, so the zones
        // are forgotten here; the fallback check above needs an empty registry.
        ScreenZones::forget(ScreenZones::kTopic);
        ScreenZones::forget(ScreenZones::kSidebar);
    }

    // The frames handed to a frozen view; a negative time is the still look.
    void frames()
    {
        ScopeFixture fx;
        ScareBodies bodies(*fx.scope);
        QCOMPARE(bodies.nunSlamFrame(312).value("frame").toInt(), 1);
        // The flash is full at time 0 and absent in the still look, so a negative time is not the
        // same as 0.
        QCOMPARE(bodies.nunSlamFrame(0).value("flash").toDouble(), 1.0);
        QCOMPARE(bodies.nunSlamFrame(-1).value("flash").toDouble(), 0.0);
        QCOMPARE(bodies.stareFrame(1700).value("blink").toDouble(), 1.0);
        QCOMPARE(bodies.stareFrame(-1).value("blink").toDouble(), 0.0);
        const QVariantMap still = bodies.critterFrame(false, false, QRectF(0, 56, 220, 600), -1);
        QCOMPARE(still.value("angle").toDouble(), 0.0);
        QCOMPARE(still.value("x").toDouble(), 48.0);
        // Just the sign is checked, so the glow's strength may change as long as the ember shows
        // at 1000 ms.
        QVERIFY(bodies.blackoutFrame(1000).value("glow").toDouble() > 0);
    }
};

WL_TEST_MAIN(TstScareBodies)
#include "tst_scare_bodies.moc"
