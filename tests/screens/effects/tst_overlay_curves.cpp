// The overlays' motion at given moments: where the fist, the emoji and the
// boot are, the shakes resting at both ends, when each overlay is gone, and
// the floating particles, which are the same on every run.

#include "screens/effects/overlay_curves.h"
#include "test_main.h"

#include <QTest>

#include <cmath>

using namespace overlay_curves;

namespace {

// One value of one overlay at a moment, by name.
double valueAt(const QString& what, qint64 ms)
{
    // The names are the ones in the `what` column of valuesAtGivenTimes_data(), so a new row with
    // a new name needs a branch here too. Each call samples the motion afresh at `ms`, so rows
    // don't depend on each other.
    if (what == "poke.handY")
        return pokeAt(ms).handY;
    if (what == "poke.shakeX")
        return pokeAt(ms).shakeX;
    if (what == "poke.scaleX")
        return pokeAt(ms).scaleX;
    if (what == "poke.scaleY")
        return pokeAt(ms).scaleY;
    if (what == "poke.opacity")
        return pokeAt(ms).opacity;
    // The gone flags become 1 or 0 so that they fit the same double column as positions, scales
    // and opacities.
    if (what == "poke.gone")
        return pokeAt(ms).gone ? 1 : 0;
    if (what == "action.scale")
        return actionAt(ms, false).scale;
    if (what == "action.shakeX rough")
        return actionAt(ms, true).shakeX;
    if (what == "action.shakeX gentle")
        return actionAt(ms, false).shakeX;
    if (what == "action.opacity")
        return actionAt(ms, false).opacity;
    if (what == "action.gone")
        return actionAt(ms, false).gone ? 1 : 0;
    if (what == "kick.bootY")
        return kickAt(ms).bootY;
    if (what == "kick.shakeY")
        return kickAt(ms).shakeY;
    if (what == "kick.flash")
        return kickAt(ms).flash;
    if (what == "kick.countdown")
        return kickAt(ms).countdown;
    if (what == "kick.gone")
        return kickAt(ms).gone ? 1 : 0;
    // The second argument is the moment of the tap, in the same milliseconds as `ms`.
    if (what == "kick.gone, tapped at 300")
        return kickAt(ms, 300).gone ? 1 : 0;
    if (what == "kick.opacity, tapped at 300")
        return kickAt(ms, 300).opacity;
    // qFatal ends the whole run, so a misspelt name in a row can't pass by being compared with a
    // made-up number.
    qFatal("unknown value %s", qPrintable(what));
}

} // namespace

// Samples the motion formulas at chosen milliseconds, with no window, clock or running animation,
// so the results don't depend on how fast the machine is.
class TstOverlayCurves : public QObject {
    Q_OBJECT
private slots:
    void valuesAtGivenTimes_data()
    {
        QTest::addColumn<QString>("what");
        // QTestData checks the type of each value against its column, which is why the rows write
        // qint64(0) and -300.0 rather than plain ints.
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<double>("expected");
        // The fist falls from 300 px above, eased out.
        QTest::newRow("fist at the start") << "poke.handY" << qint64(0) << -300.0;
        // Half of the 400 ms fall leaves (1 - 0.5)^3 = 1/8 of the way, and 300 / 8 = 37.5 px.
        QTest::newRow("fist half way in time") << "poke.handY" << qint64(200) << -37.5;
        QTest::newRow("fist landed") << "poke.handY" << qint64(400) << 0.0;
        // The squash: widest and flattest at 15% of the shake (90 ms in).
        QTest::newRow("squash widest") << "poke.scaleX" << qint64(490) << 1.15;
        QTest::newRow("squash flattest") << "poke.scaleY" << qint64(490) << 0.9;
        // 180 ms into the 600 ms shake is s = 0.3, where the squash has already returned to 1
        // although the sideways shake goes on until 1000 ms.
        QTest::newRow("squash over") << "poke.scaleX" << qint64(580) << 1.0;
        // Shake: 20 (1 - s) sin(6 pi s); at s = 1/12 that is 20 * 11/12.
        QTest::newRow("poke shake at its first peak") << "poke.shakeX" << qint64(450) << 20.0 * 11 / 12;
        QTest::newRow("poke shake at rest after") << "poke.shakeX" << qint64(1000) << 0.0;
        QTest::newRow("poke fully shown before the fade") << "poke.opacity" << qint64(1200) << 1.0;
        // 1450 is midway between 1200, where the poke is still fully shown, and 1700, where it is
        // gone.
        QTest::newRow("poke half faded") << "poke.opacity" << qint64(1450) << 0.5;
        QTest::newRow("poke still there just before 1.7 s") << "poke.gone" << qint64(1699) << 0.0;
        QTest::newRow("poke gone at 1.7 s") << "poke.gone" << qint64(1700) << 1.0;
        // The pop: easeOutBack times the pulse, ending at exactly 1.
        QTest::newRow("action emoji unseen at the start") << "action.scale" << qint64(0) << 0.0;
        QTest::newRow("action emoji popped") << "action.scale" << qint64(500) << 1.0;
        // The shake begins when the pop ends at 500 ms, so 550 is s = 50 / 600 = 1/12, the same
        // point of the curve as in the poke row.
        QTest::newRow("rough action shakes") << "action.shakeX rough" << qint64(550) << 20.0 * 11 / 12;
        // Taken 25 ms into the shake, where a rough action would be well off centre, so the 0
        // comes from the flag and not from a zero of the sine.
        QTest::newRow("gentle action stays still") << "action.shakeX gentle" << qint64(525) << 0.0;
        QTest::newRow("action fully shown before the fade") << "action.opacity" << qint64(1300) << 1.0;
        QTest::newRow("action half faded") << "action.opacity" << qint64(1600) << 0.5;
        QTest::newRow("action still there just before 1.9 s") << "action.gone" << qint64(1899) << 0.0;
        QTest::newRow("action gone at 1.9 s") << "action.gone" << qint64(1900) << 1.0;
        // The boot drops from 400 px above to 40 px above its place.
        QTest::newRow("boot above") << "kick.bootY" << qint64(0) << -400.0;
        QTest::newRow("boot landed") << "kick.bootY" << qint64(500) << -40.0;
        QTest::newRow("kick shake starts down") << "kick.shakeY" << qint64(500) << 0.0;
        // One millisecond into a 300 ms linear fade that starts as the boot lands: 0.3 * 299 / 300
        // = 0.299.
        QTest::newRow("kick flash at its strongest") << "kick.flash" << qint64(501) << 0.3 * (1 - 1.0 / 300);
        QTest::newRow("kick flash over") << "kick.flash" << qint64(800) << 0.0;
        QTest::newRow("countdown from ten") << "kick.countdown" << qint64(0) << 10.0;
        // The count starts at 800 ms and drops once a second: 1800 gives 9, and 10'799 is still
        // within the last second, giving 1. The 600 ms fade after 10'800 ends at 11'400.
        QTest::newRow("countdown after one tick") << "kick.countdown" << qint64(1800) << 9.0;
        QTest::newRow("countdown at the last tick") << "kick.countdown" << qint64(10'799) << 1.0;
        QTest::newRow("kick still fading") << "kick.gone" << qint64(11'399) << 0.0;
        QTest::newRow("kick gone after the fade") << "kick.gone" << qint64(11'400) << 1.0;
        // A tap starts the 600 ms fade at once, even before the boot lands at 500: half faded at
        // 300 + 300, gone at 300 + 600.
        QTest::newRow("tapped kick half faded") << "kick.opacity, tapped at 300" << qint64(600) << 0.5;
        QTest::newRow("tapped kick gone 600 ms later") << "kick.gone, tapped at 300" << qint64(900) << 1.0;
    }
    void valuesAtGivenTimes()
    {
        QFETCH(QString, what);
        QFETCH(qint64, ms);
        QFETCH(double, expected);
        const double value = valueAt(what, ms);
        // An absolute tolerance is used because many expected values are 0, where a relative
        // comparison would reject the tiny rounding left by the sines.
        QVERIFY2(std::abs(value - expected) < 1e-6,
                 qPrintable(QStringLiteral("%1 at %2 ms: %3, not %4").arg(what).arg(ms).arg(value).arg(expected)));
    }

    // The easing curves the animators get are the same formulas.
    void curvesCarryTheFormulas_data()
    {
        QTest::addColumn<double>("progress");
        QTest::newRow("start") << 0.0;
        QTest::newRow("early") << 0.07;
        // 0.15 is where the squash turns from growing to shrinking, so the point at which its two
        // halves meet is sampled as well.
        QTest::newRow("squash turn") << 0.15;
        QTest::newRow("middle") << 0.5;
        QTest::newRow("late") << 0.93;
        QTest::newRow("end") << 1.0;
    }
    void curvesCarryTheFormulas()
    {
        QFETCH(double, progress);
        // The name travels with each function pointer so that a failure says which formula
        // differs; QVERIFY2 leaves the function at the first one that does.
        const QList<std::pair<const char*, double (*)(double)>> formulas {
            { "sideShake", sideShake },
            { "kickShakeX", kickShakeX },
            { "kickShakeY", kickShakeY },
            { "squashX", squashX },
            { "squashY", squashY },
            { "popScale", popScale },
            { "elasticOut", elasticOut },
        };
        for (const auto& [name, formula] : formulas)
            QVERIFY2(std::abs(curve(formula).valueForProgress(progress) - formula(progress)) < 1e-6, name);
    }

    void particlesAreTheSameOnEveryRun()
    {
        const QStringList emojis { "💶", "💶", "🤑", "✨" };
        // The repeated emoji is accepted as input; the loop below only asks that each particle's
        // emoji is one of the list.
        const QList<Particle> first = actionParticles(emojis);
        QCOMPARE(first.size(), kActionParticleCount);
        for (int i = 0; i < first.size(); ++i) {
            const Particle& p = first.at(i);
            QCOMPARE(p.index, i);
            // Each one starts 96 ms after the one before.
            QCOMPARE(p.startMs, 96 * i);
            // Both ranges include their lower end and exclude the upper one.
            QVERIFY(p.xOffset >= -150 && p.xOffset < 150);
            QVERIFY(p.scale >= 0.5 && p.scale < 1.3);
            QVERIFY(emojis.contains(p.emoji));
        }
        // A second call in the same process must not continue from where the first left off, so a
        // generator kept between calls would fail here.
        const QList<Particle> again = actionParticles(emojis);
        for (int i = 0; i < first.size(); ++i) {
            QCOMPARE(again.at(i).xOffset, first.at(i).xOffset);
            QCOMPARE(again.at(i).scale, first.at(i).scale);
            QCOMPARE(again.at(i).emoji, first.at(i).emoji);
        }
        // Not all in one place.
        QVERIFY(first.first().xOffset != first.last().xOffset);
        // A look without particles floats nothing rather than failing.
        QVERIFY(actionParticles({}).isEmpty());
    }
};

// The .moc file is included after this because the Q_OBJECT class is defined in a .cpp and not in
// a header.
WL_TEST_MAIN(TstOverlayCurves)
#include "tst_overlay_curves.moc"
