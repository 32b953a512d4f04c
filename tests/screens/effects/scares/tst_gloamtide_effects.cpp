// The scheduler of the scares that come by themselves, on a clock and a
// generator the test drives: the first mini 8 to 21 s after start, the
// next 14 to 40 s later, big clips 180 to 419 s apart; no mini kind twice
// in a row, big clips alternating; each kind's sound (none for the clips);
// nothing at all under reduced motion.

#include "../../../providers/scope_fixture.h"
#include "providers/composer_preference_providers.h"
#include "recording_scare_stage.h"
#include "screens/effects/scares/gloamtide_effects.h"
#include "screens/effects/scares/gloamtide_scare.h"
#include "test_main.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

struct SchedulerFixture : ScopeFixture {
    RecordingScareStage stage;
    std::unique_ptr<GloamtideEffects> effects;

    explicit SchedulerFixture(GloamtideEffects::Random random)
    {
        GloamtideScare::_reset();
        effects = std::make_unique<GloamtideEffects>(*scope, std::move(random));
        effects->setStage(&stage);
    }
    // Seconds from now until the stage shows something new (-1: not
    // within `limitS`).
    int secondsToNextShow(int limitS)
    {
        const qsizetype before = stage.shown.size();
        for (int s = 1; s <= limitS; ++s) {
            clock.advance(1000);
            if (stage.shown.size() > before)
                return s;
        }
        return -1;
    }
};

// The generator always at one end of its range.
GloamtideEffects::Random lowest()
{
    return [](int) { return 0; };
}
GloamtideEffects::Random highest()
{
    return [](int bound) { return bound - 1; };
}
GloamtideEffects::Random seeded(quint32 seed)
{
    auto g = std::make_shared<QRandomGenerator>(seed);
    return [g](int bound) { return int(g->bounded(bound)); };
}

} // namespace

class TstGloamtideEffects : public QObject {
    Q_OBJECT
private slots:
    void timesStayInTheirBounds_data()
    {
        QTest::addColumn<bool>("high");
        QTest::addColumn<int>("firstMini");
        QTest::addColumn<int>("nextMini");
        QTest::addColumn<int>("firstBig");
        QTest::addColumn<int>("nextBig");
        QTest::newRow("earliest") << false << 8 << 14 << 180 << 180;
        QTest::newRow("latest") << true << 21 << 40 << 419 << 419;
    }
    void timesStayInTheirBounds()
    {
        QFETCH(bool, high);
        // Minis only: the big timer far away for the first part.
        {
            SchedulerFixture f(high ? highest() : lowest());
            f.effects->start();
            QTEST(f.secondsToNextShow(60), "firstMini");
            QTEST(f.secondsToNextShow(60), "nextMini");
        }
        // Big clips only, as the minis are put off each time.
        {
            SchedulerFixture f(high ? highest() : lowest());
            f.effects->start();
            int bigs = 0;
            int last = 0;
            QList<int> at;
            for (int s = 1; s <= 1000 && bigs < 2; ++s) {
                f.effects->_scheduleMini(3600);
                f.clock.advance(1000);
                if (f.stage.clips().size() > bigs) {
                    ++bigs;
                    at << s - last;
                    last = s;
                }
            }
            QCOMPARE(at.size(), 2);
            QTEST(at.at(0), "firstBig");
            QTEST(at.at(1), "nextBig");
        }
    }

    void kindsNeverRepeatAndBigClipsAlternate()
    {
        SchedulerFixture f(seeded(54));
        f.effects->start();
        // About six hours: some 800 minis and 60 big clips.
        for (int s = 0; s < 6 * 3600; ++s)
            f.clock.advance(1000);
        QStringList minis;
        QStringList bigs;
        for (const QString& shown : f.stage.shown) {
            if (shown == "clip corridor full" || shown == "clip hooded full")
                bigs << shown;
            else
                minis << shown;
        }
        QVERIFY(minis.size() > 500);
        QVERIFY(bigs.size() > 40);
        // "critter spider" and "critter roach" are different kinds.
        for (int i = 1; i < minis.size(); ++i)
            QVERIFY2(minis.at(i) != minis.at(i - 1), qPrintable(minis.at(i)));
        for (int i = 1; i < bigs.size(); ++i)
            QVERIFY(bigs.at(i) != bigs.at(i - 1));
        // Every mini kind comes up.
        QCOMPARE(QSet<QString>(minis.begin(), minis.end()),
                 QSet<QString>({ "clip lantern soft", "stare", "critter spider", "critter roach", "hand", "blackout",
                                 "nunSlam" }));
    }

    // Each mini plays its sound just before it shows; the clips none.
    void soundsOfTheKinds_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sound");
        QTest::newRow("lantern") << "clip lantern soft"
                                 << "";
        QTest::newRow("stare") << "stare"
                               << "sounds/gt_sting.wav";
        QTest::newRow("spider") << "critter spider"
                                << "sounds/gt_skitter.wav";
        QTest::newRow("roach") << "critter roach"
                               << "sounds/gt_skitter.wav";
        QTest::newRow("hand") << "hand"
                              << "sounds/gt_growl.wav";
        QTest::newRow("blackout") << "blackout"
                                  << "sounds/gt_growl.wav";
        QTest::newRow("boo") << "nunSlam"
                             << "sounds/gt_shriek.wav";
        QTest::newRow("corridor") << "clip corridor full"
                                  << "";
        QTest::newRow("hooded") << "clip hooded full"
                                << "";
    }
    void soundsOfTheKinds()
    {
        QFETCH(QString, shown);
        QFETCH(QString, sound);
        SchedulerFixture f(seeded(7));
        f.effects->start();
        // One second at a time until the kind has shown.
        for (int s = 0; s < 4 * 3600 && !f.stage.shown.contains(shown); ++s) {
            const qsizetype shownBefore = f.stage.shown.size();
            const qsizetype soundsBefore = f.sounds().oneShotRequests().size();
            f.clock.advance(1000);
            if (f.stage.shown.size() == shownBefore || f.stage.shown.last() != shown)
                continue;
            const QStringList played = f.sounds().oneShotRequests().mid(soundsBefore);
            QCOMPARE(played, sound.isEmpty() ? QStringList {} : QStringList { sound });
            return;
        }
        QFAIL("the kind never showed");
    }

    void nothingUnderReducedMotion()
    {
        SchedulerFixture f(lowest());
        f.scope->read(reduceMotionProvider).setReduceMotion(true);
        f.effects->start();
        QVERIFY(!f.effects->miniArmed());
        QVERIFY(!f.effects->bigArmed());
        for (int s = 0; s < 1200; ++s)
            f.clock.advance(1000);
        QCOMPARE(f.stage.shown, QStringList {});
        QCOMPARE(f.sounds().oneShotRequests(), QStringList {});
    }

    // Turned on while the layer runs: the next timer shows nothing and arms
    // nothing.
    void reducedMotionTurnedOnLater()
    {
        SchedulerFixture f(lowest());
        f.effects->start();
        QVERIFY(f.effects->miniArmed());
        f.scope->read(reduceMotionProvider).setReduceMotion(true);
        for (int s = 0; s < 1200; ++s)
            f.clock.advance(1000);
        QCOMPARE(f.stage.shown, QStringList {});
        QVERIFY(!f.effects->miniArmed());
        QVERIFY(!f.effects->bigArmed());
    }

    // The layer gone: its timers with it, nothing more shows.
    void goneLayerShowsNothing()
    {
        SchedulerFixture f(lowest());
        f.effects->start();
        f.effects.reset();
        for (int s = 0; s < 600; ++s)
            f.clock.advance(1000);
        QCOMPARE(f.stage.shown, QStringList {});
    }

    void pickAvoidsTheLast_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("possible");
        QTest::newRow("no last") << QStringList { "a", "b" } << "" << QStringList { "a", "b" };
        QTest::newRow("last is a") << QStringList { "a", "b" } << "a" << QStringList { "b" };
        QTest::newRow("last not among them") << QStringList { "a", "b" } << "z" << QStringList { "a", "b" };
    }
    void pickAvoidsTheLast()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, last);
        QFETCH(QStringList, possible);
        SchedulerFixture f(seeded(3));
        QSet<QString> seen;
        for (int i = 0; i < 200; ++i)
            seen << f.effects->_pick(options, last.isEmpty() ? std::nullopt : std::optional<QString>(last));
        QCOMPARE(seen, QSet<QString>(possible.begin(), possible.end()));
    }
};

WL_TEST_MAIN(TstGloamtideEffects)
#include "tst_gloamtide_effects.moc"
