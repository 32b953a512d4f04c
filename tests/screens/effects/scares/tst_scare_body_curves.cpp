// The scare bodies at given moments: the nun's frames, flash and slam, the
// stare's blink and frame swap, the critters' paths along tall and wide
// zones (and backwards), the hand's flicker and the blackout's ember; and
// the easing curves handed to the animators giving the same values.

#include "screens/effects/scares/bodies/scare_body_curves.h"
#include "test_main.h"

#include <QTest>

#include <cmath>

using namespace scare_bodies;

namespace {

// Turns a row's value name and a moment in ms into one number. Each branch divides by its own
// body's duration through progressAt, because the curves work on the fraction of the run and not
// on time. Every field comes back as double, frame numbers included, so one table and one
// comparison serve all the bodies.
double valueAt(const QString& what, qint64 ms)
{
    if (what == "nun.frame")
        return nunSlamAt(progressAt(ms, kNunSlamMs)).frame;
    if (what == "nun.flash")
        return nunSlamAt(progressAt(ms, kNunSlamMs)).flash;
    if (what == "nun.scale")
        return nunSlamAt(progressAt(ms, kNunSlamMs)).scale;
    if (what == "nun.shakeX")
        return nunSlamAt(progressAt(ms, kNunSlamMs)).shakeX;
    if (what == "nun.fade")
        return nunSlamAt(progressAt(ms, kNunSlamMs)).fade;
    if (what == "stare.frame")
        return stareAt(progressAt(ms, kStareMs)).frame;
    if (what == "stare.blink")
        return stareAt(progressAt(ms, kStareMs)).blink;
    if (what == "stare.opacity")
        return stareAt(progressAt(ms, kStareMs)).opacity;
    if (what == "stare.scale")
        return stareAt(progressAt(ms, kStareMs)).scale;
    if (what == "hand.opacity")
        return handGlassAt(progressAt(ms, kHandGlassMs)).opacity;
    if (what == "blackout.darkness")
        return blackoutAt(progressAt(ms, kBlackoutMs)).darkness;
    if (what == "blackout.glow")
        return blackoutAt(progressAt(ms, kBlackoutMs)).glow;
    // A misspelt name in a row stops the whole program here, so it can't pass as a value of 0.
    qFatal("unknown value %s", qPrintable(what));
}

} // namespace

class TstScareBodyCurves : public QObject {
    Q_OBJECT

private slots:
    // Each row holds a value name, a moment and the number expected then. Steps are checked on
    // both sides of the switch, ramps at a point whose value is easy to work out by hand.
    void timeline_data()
    {
        QTest::addColumn<QString>("what");
        // The cells must have exactly the column's type, hence the qint64(...) around each moment
        // and 0.0 rather than 0; Qt Test stops on a plain int here.
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<double>("expected");
        // "boo": frames 0, 1, 2, 3 from 0, 312, 832 and 1560 ms.
        QTest::newRow("boo frame at 0") << "nun.frame" << qint64(0) << 0.0;
        QTest::newRow("boo frame at 311") << "nun.frame" << qint64(311) << 0.0;
        // The switch moment belongs to the new frame: 312 of 2600 ms is 12 %, and frame 1 is
        // already due. The same holds at 832 ms (32 %) and 1560 ms (60 %).
        QTest::newRow("boo frame at 312") << "nun.frame" << qint64(312) << 1.0;
        QTest::newRow("boo frame at 831") << "nun.frame" << qint64(831) << 1.0;
        QTest::newRow("boo frame at 832") << "nun.frame" << qint64(832) << 2.0;
        QTest::newRow("boo frame at 1559") << "nun.frame" << qint64(1559) << 2.0;
        QTest::newRow("boo frame at 1560") << "nun.frame" << qint64(1560) << 3.0;
        // A white flash of 117 ms, full at the start.
        QTest::newRow("flash at 0") << "nun.flash" << qint64(0) << 1.0;
        // 58 of the 117 ms have gone, so 1 - 58 / 117 = 0.504 of the white is left.
        QTest::newRow("flash half way") << "nun.flash" << qint64(58) << 1 - 58.0 / 117;
        QTest::newRow("flash gone at 117") << "nun.flash" << qint64(117) << 0.0;
        // The slam: from 1.55 down to 1 by 8 %, then a slow creep.
        QTest::newRow("scale at 0") << "nun.scale" << qint64(0) << 1.55;
        QTest::newRow("scale at 208") << "nun.scale" << qint64(208) << 1.0;
        QTest::newRow("scale at 1950") << "nun.scale" << qint64(1950) << 1.0325;
        QTest::newRow("shake still after 22 %") << "nun.shakeX" << qint64(572) << 0.0;
        QTest::newRow("fade full at 82 %") << "nun.fade" << qint64(2132) << 1.0;
        // 2366 ms is 91 % of the run, midway between 82 %, where the fade begins, and the end.
        QTest::newRow("fade half way out") << "nun.fade" << qint64(2366) << 0.5;
        QTest::newRow("fade gone at 2600") << "nun.fade" << qint64(2600) << 0.0;
        // Stare: blinks between 1598 and 1802 ms, swaps at 1768 ms.
        QTest::newRow("no blink at 1598") << "stare.blink" << qint64(1598) << 0.0;
        // Both ends of the blink are open: at 47 % (1598 ms) and 53 % (1802 ms) of the 3400 ms the
        // value is still 0, so these two rows sit 2 ms inside.
        QTest::newRow("blink at 1600") << "stare.blink" << qint64(1600) << 1.0;
        QTest::newRow("blink at 1800") << "stare.blink" << qint64(1800) << 1.0;
        QTest::newRow("no blink at 1802") << "stare.blink" << qint64(1802) << 0.0;
        QTest::newRow("stare frame at 1767") << "stare.frame" << qint64(1767) << 0.0;
        // 1768 ms is 52 % of the run, inside the blink, so the picture changes while the blink
        // value is 1.
        QTest::newRow("stare frame at 1768") << "stare.frame" << qint64(1768) << 1.0;
        QTest::newRow("stare fades in") << "stare.opacity" << qint64(170) << 0.5;
        QTest::newRow("stare shown") << "stare.opacity" << qint64(1000) << 1.0;
        QTest::newRow("stare gone at end") << "stare.opacity" << qint64(3400) << 0.0;
        QTest::newRow("stare grows") << "stare.scale" << qint64(3400) << 1.24;
        // Hand: fades in over 12 %, flickers, fades out over the last 15 %.
        QTest::newRow("hand dark at 0") << "hand.opacity" << qint64(0) << 0.0;
        QTest::newRow("hand at 50 %") << "hand.opacity" << qint64(1900) << 0.88;
        // 475 of 3800 ms is 12.5 %, just after the fade-in ends at 12 % (456 ms), so the flicker
        // is seen here without the fade dimming it.
        QTest::newRow("hand flicker peak") << "hand.opacity" << qint64(475) << 1.0;
        QTest::newRow("hand gone at end") << "hand.opacity" << qint64(3800) << 0.0;
        // Blackout: ramps in, flickers near 0.945, ramps out; the ember only
        // in the steady dark.
        QTest::newRow("blackout at 0") << "blackout.darkness" << qint64(0) << 0.0;
        // The ramp lasts 315 ms, 15 % of the 2100, and aims at 0.97: 157 ms in, the darkness is
        // 0.97 * 157 / 315 = 0.483.
        QTest::newRow("blackout ramping") << "blackout.darkness" << qint64(157) << 0.97 * 157 / 315.0;
        // Half way through, the flicker's sine has reached an angle of 35 radians and is about
        // -0.43, which gives 0.97 * 0.930 = 0.902.
        QTest::newRow("blackout steady") << "blackout.darkness" << qint64(1050) << 0.97 * (0.945 + 0.035 * std::sin(35.0));
        QTest::newRow("blackout gone") << "blackout.darkness" << qint64(2100) << 0.0;
        QTest::newRow("no ember while ramping") << "blackout.glow" << qint64(200) << 0.0;
        // The ember has a slower sine of its own, at 21.5 radians here: 0.1 + 0.05 * 0.47 is about
        // 0.124.
        QTest::newRow("ember in the dark") << "blackout.glow" << qint64(1050) << 0.1 + 0.05 * std::sin(21.5);
        QTest::newRow("no ember at the end") << "blackout.glow" << qint64(2000) << 0.0;
    }
    void timeline()
    {
        QFETCH(QString, what);
        QFETCH(qint64, ms);
        QFETCH(double, expected);
        const double got = valueAt(what, ms);
        // An absolute tolerance suits the rows that expect 0, where a relative one would accept
        // nothing but an exact zero. At 1e-3 it is still far too tight for a wrong frame or blink
        // to pass.
        QVERIFY2(std::abs(got - expected) < 1e-3,
                 qPrintable(QStringLiteral("%1 at %2 ms: %3, expected %4").arg(what).arg(ms).arg(got).arg(expected)));
    }

    // The nun shakes hard at first and the scale never leaves 0.1..2.
    void nunShakeAndScaleBounds()
    {
        // The largest sideways shake seen. The limits in the loop would also hold for a nun that
        // never moved, so the check after it asks for more than 10.
        double strongest = 0;
        // Samples every 5 ms, both ends included, since the extremes of the shake fall at no round
        // moment.
        for (int ms = 0; ms <= kNunSlamMs; ms += 5) {
            const NunSlamFrame f = nunSlamAt(progressAt(ms, kNunSlamMs));
            QVERIFY(f.scale >= 0.1 && f.scale <= 2.0);
            QVERIFY(std::abs(f.shakeX) <= 18 && std::abs(f.shakeY) <= 14);
            strongest = std::max(strongest, std::abs(f.shakeX));
        }
        QVERIFY(strongest > 10);
    }

    // Expected corners are written out as sums, so that each term of the path can be seen. The
    // zone's shape picks the direction: the 600 by 40 topic bar is crossed sideways, the 220 by
    // 600 sidebar is walked downwards.
    void critterPath_data()
    {
        QTest::addColumn<bool>("roach");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<QRectF>("zone");
        QTest::addColumn<double>("v");
        QTest::addColumn<QPointF>("topLeft");
        const CritterLook roach = critterLook(true);
        // The spider's height is taken from the code under test, and critterLooks() pins its
        // value. The widths, 96 for the roach and 124 for the spider, are written as plain numbers
        // in the rows.
        const CritterLook spider = critterLook(false);
        const QRectF topic(200, 60, 600, 40);
        const QRectF sidebar(0, 60, 220, 600);
        // Across the topic bar: starts a third of its width off the left edge.
        QTest::newRow("roach across, start") << true << false << topic << 0.0
                                             << QPointF(200 - 0.35 * 96, 60 + 0.0);
        // The path is the zone's length plus 0.7 of the body. Half of it puts x at 166.4 + 667.2 /
        // 2 = 500, and the sway, 3.2 * sin(5.5 pi), is at its lowest, so y is 60 - 3.2 = 56.8.
        QTest::newRow("roach across, middle") << true << false << topic << 0.5
                                              << QPointF(200 - 0.35 * 96 + (600 + 0.7 * 96) * 0.5,
                                                         60 + 3.2 * std::sin(5.5 * M_PI));
        QTest::newRow("roach across, end") << true << false << topic << 1.0
                                           << QPointF(200 - 0.35 * 96 + 600 + 0.7 * 96, 60 + 0.0);
        // Walking backwards starts where the forward walk ends, at x = 833.6.
        QTest::newRow("roach backwards, start") << true << true << topic << 0.0
                                                << QPointF(200 - 0.35 * 96 + 600 + 0.7 * 96, 60 + 0.0);
        // Down the sidebar: centred across it.
        QTest::newRow("spider down, start") << false << false << sidebar << 0.0
                                            << QPointF((220 - 124) / 2.0, 60 - 0.35 * spider.height);
        // x is (220 - 124) / 2 = 48 all along. The end lies 12 px short of the full path, at about
        // y = 702.32, while the start has no such offset.
        QTest::newRow("spider down, end") << false << false << sidebar << 1.0
                                          << QPointF((220 - 124) / 2.0,
                                                     60 - 0.35 * spider.height + 600 + 0.7 * spider.height - 12);
        QTest::newRow("spider up, start") << false << true << sidebar << 0.0
                                          << QPointF((220 - 124) / 2.0,
                                                     60 - 0.35 * spider.height + 600 + 0.7 * spider.height - 12);
        // A zone lower than the roach: its top, not above it.
        QTest::newRow("low zone") << true << false << QRectF(0, 10, 400, 20) << 0.0
                                  << QPointF(-0.35 * 96, 10);
        Q_UNUSED(roach);
    }
    void critterPath()
    {
        QFETCH(bool, roach);
        QFETCH(bool, reverse);
        QFETCH(QRectF, zone);
        QFETCH(double, v);
        QFETCH(QPointF, topLeft);
        const CritterFrame f = critterAt(roach, reverse, zone, v);
        QVERIFY2(std::abs(f.topLeft.x() - topLeft.x()) < 1e-6 && std::abs(f.topLeft.y() - topLeft.y()) < 1e-6,
                 qPrintable(QStringLiteral("(%1, %2), expected (%3, %4)")
                                .arg(f.topLeft.x())
                                .arg(f.topLeft.y())
                                .arg(topLeft.x())
                                .arg(topLeft.y())));
        // Only a backwards walk mirrors the picture; otherwise the critter would crawl tail first.
        QCOMPARE(f.mirrored, reverse);
    }

    // Pins the fixed looks, the fade at both ends of a walk and the shape at which a zone is
    // walked downwards.
    void critterLooks()
    {
        QCOMPARE(critterLook(true).durationMs, 4800);
        QCOMPARE(critterLook(false).durationMs, 7600);
        QVERIFY(std::abs(critterLook(true).height - 59.142857) < 1e-5);
        QVERIFY(std::abs(critterLook(false).height - 155.19375) < 1e-5);
        // Fades in over 5 %, out over the last 8 %.
        QCOMPARE(critterOpacity(0.0), 0.0);
        // Half of the 5 % fade-in has passed. At 0.96 below, 0.04 of the last 0.08 is left, which
        // is a half again.
        QVERIFY(std::abs(critterOpacity(0.025) - 0.5) < 1e-9);
        QCOMPARE(critterOpacity(0.5), 1.0);
        QVERIFY(std::abs(critterOpacity(0.96) - 0.5) < 1e-9);
        QCOMPARE(critterOpacity(1.0), 0.0);
        QVERIFY(crawlsDown(QRectF(0, 0, 100, 160)));
        // A zone must be at least 1.6 times as high as wide to be walked down: 160 on 100 is
        // enough, 159 is not.
        QVERIFY(!crawlsDown(QRectF(0, 0, 100, 159)));
    }

    // A picture covering the screen, aligned off centre: it fills the area
    // and its spare width lies 22.5 % left, 77.5 % right.
    void cover()
    {
        // The larger of 800 / 960 and 800 / 640 wins, so the picture grows by 1.25 to 1200 by 800.
        // The 400 px to spare are split by the alignment: (1 - 0.55) / 2 = 0.225 of them, 90 px,
        // hang out on the left. No height is spare, so the vertical alignment of 0.1 moves
        // nothing.
        const QRectF r = coverRect(QSizeF(800, 800), QSizeF(960, 640), -0.55, 0.1);
        QCOMPARE(r.height(), 800.0);
        QCOMPARE(r.width(), 1200.0);
        QVERIFY(std::abs(r.x() - (-400 * 0.225)) < 1e-9);
        QCOMPARE(r.y(), 0.0);
    }

    // The curves given to the animators are the very formulas.
    void curvesAreTheFormulas_data()
    {
        QTest::addColumn<int>("which");
        // One row for each entry of formulas in the test below; the count must follow that list,
        // since the row number indexes it unchecked.
        for (int i = 0; i < 5; ++i)
            QTest::newRow(qPrintable(QString::number(i))) << i;
    }
    void curvesAreTheFormulas()
    {
        QFETCH(int, which);
        double (*formulas[])(double) = { nunScale, nunShakeX, stareBackdrop, handOpacity, blackoutDarkness };
        const QEasingCurve c = curve(formulas[which]);
        for (double v : { 0.0, 0.03, 0.2, 0.5, 0.77, 0.9, 1.0 })
            QCOMPARE(c.valueForProgress(v), formulas[which](v));
        // A frame's curve is 1 while that frame is on screen and 0 otherwise. Frame 2 of the nun
        // holds from 0.32 to 0.6, so the three moments lie just before, inside and just after.
        const QEasingCurve frame2 = nunFrameCurve(2);
        QCOMPARE(frame2.valueForProgress(0.31), 0.0);
        QCOMPARE(frame2.valueForProgress(0.33), 1.0);
        QCOMPARE(frame2.valueForProgress(0.61), 0.0);
        QCOMPARE(stareFrameCurve(1).valueForProgress(0.53), 1.0);
    }

    // Under reduced motion: nothing shakes, flashes, tilts or blinks.
    void stills()
    {
        const NunSlamFrame nun = nunSlamStill();
        QCOMPARE(nun.flash, 0.0);
        QCOMPARE(nun.shakeX, 0.0);
        QCOMPARE(nun.shakeY, 0.0);
        QCOMPARE(nun.scale, 1.0);
        QCOMPARE(stareStill().blink, 0.0);
        // A 400 by 40 zone is crossed sideways, and the still critter is fully opaque, without the
        // fades of a walk.
        const CritterFrame critter = critterStill(true, false, QRectF(0, 0, 400, 40));
        QCOMPARE(critter.angle, 0.0);
        QCOMPARE(critter.opacity, 1.0);
        QCOMPARE(handGlassStill().opacity, 1.0);
        QVERIFY(blackoutStill().darkness > 0.9);
    }
};

WL_TEST_APPLESS_MAIN(TstScareBodyCurves)
#include "tst_scare_body_curves.moc"
