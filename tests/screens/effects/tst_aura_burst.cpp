// The aura burst: when it shows (a greater aura number, a channel on
// screen, an aura that is not "none", motion not reduced), one burst at a
// time leaving 4.5 s after its own start, and the particles' cycle as the
// animators will run it, checked at given moments.

#include "../../providers/scope_fixture.h"
#include "providers/composer_preference_providers.h"
#include "providers/notification_settings_provider.h"
#include "providers/runtime_providers.h"
#include "screens/effects/aura_burst.h"
#include "screens/effects/effects_layer_state.h"
#include "test_main.h"

#include <QTest>

namespace {

// Runs a written scenario against a real effects layer on a hand-driven clock. Each step changes a
// provider or moves the clock, and the layer reacts by itself; after each step the fixture notes
// which burst is up. The layer is declared here, so it is built after the scope it reads and
// destroyed before it.
struct AuraFixture : ScopeFixture {
    // The members are built before this body runs, so anything the new layer has scheduled for
    // right now fires before the first step.
    AuraFixture() { clock.fireDue(); }
    std::unique_ptr<EffectsLayerState> layer = std::make_unique<EffectsLayerState>(*scope);
    QList<int> entries;

    // "aura NAME", "open CONVERSATION", "close", "wait MS", "reduce".
    void step(const QString& text)
    {
        // The argument is read with value(1), which gives an empty string when the step has none,
        // while at(0) needs a word to be there.
        const QStringList w = text.split(QLatin1Char(' '));
        if (w.at(0) == "aura")
            scope->read(notificationSettingsProvider).setNickAura(w.value(1));
        else if (w.at(0) == "open")
            scope->read(currentChannelProvider).set(w.value(1));
        else if (w.at(0) == "close")
            scope->read(currentChannelProvider).set(std::nullopt);
        else if (w.at(0) == "wait")
            clock.advance(w.value(1).toLongLong());
        else if (w.at(0) == "reduce")
            scope->read(reduceMotionProvider).setReduceMotion(true);
        else
            qFatal("unknown step %s", qPrintable(text));
        // An entry number of 0 means no burst. A new number means a new burst, so waiting through
        // one adds nothing and a second aura adds one. The look comes only after the step, so a
        // burst that starts and ends within a single step would go uncounted.
        if (layer->auraEntry() && (entries.isEmpty() || entries.last() != layer->auraEntry()))
            entries << layer->auraEntry();
    }
    // The emoji of the burst on screen, "" when none.
    QString shown() const
    {
        const QVariantList particles = layer->auraParticles();
        if (!layer->auraEntry() || particles.isEmpty())
            return {};
        // The first particle speaks for the swarm, which is made from a single emoji.
        return particles.first().value<BurstParticle>().emoji;
    }
};

} // namespace

class TstAuraBurst : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the steps, the emoji left on screen and the number of bursts started on the
    // way. The count tells a burst that has ended from one that never came, since both show an
    // empty string.
    void whenItShows_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("bursts");

        QTest::newRow("a new aura in a channel") << QStringList { "open #sala", "aura heart" } << "❤️" << 1;
        // With the next row, this fixes the removal to the millisecond: up at 4499, gone at 4500.
        QTest::newRow("still there at 4499 ms")
            << QStringList { "open #sala", "aura heart", "wait 4499" } << "❤️" << 1;
        QTest::newRow("gone at 4.5 s") << QStringList { "open #sala", "aura heart", "wait 4500" } << "" << 1;
        QTest::newRow("the same aura again shows nothing")
            << QStringList { "open #sala", "aura heart", "wait 4500", "aura heart" } << "" << 1;
        QTest::newRow("none shows nothing") << QStringList { "open #sala", "aura heart", "wait 4500", "aura none" }
                                            << "" << 1;
        // A name without the leading # is a private conversation, so the count stays at 0.
        QTest::newRow("a private conversation shows nothing")
            << QStringList { "open Bea", "aura heart" } << "" << 0;
        QTest::newRow("no conversation shows nothing") << QStringList { "close", "aura heart" } << "" << 0;
        QTest::newRow("reduced motion shows nothing")
            << QStringList { "reduce", "open #sala", "aura heart" } << "" << 0;
        // The kiss starts at 3000 ms and is due to leave at 7500; this row looks at 7499. The
        // heart's own removal time, 4500 ms, has passed by then, and it must not take the kiss
        // away with it.
        QTest::newRow("two changes within 4.5 s: the newer, on its own time")
            << QStringList { "open #sala", "aura heart", "wait 3000", "aura kiss", "wait 4499" } << "💋" << 2;
        QTest::newRow("two changes: the newer leaves 4.5 s after its start")
            << QStringList { "open #sala", "aura heart", "wait 3000", "aura kiss", "wait 4500" } << "" << 2;
    }
    void whenItShows()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, shown);
        QFETCH(int, bursts);
        AuraFixture f;
        for (const QString& s : steps)
            f.step(s);
        QCOMPARE(f.shown(), shown);
        QCOMPARE(f.entries.size(), bursts);
        // A burst that shows must have its full swarm.
        if (!shown.isEmpty())
            QCOMPARE(f.layer->auraParticles().size(), aura_burst::kParticleCount);
    }

    // A particle from its five draws, and what is drawn at given moments.
    void particleAtGivenMoments_data()
    {
        QTest::addColumn<QList<double>>("draws");
        QTest::addColumn<double>("v");
        QTest::addColumn<double>("cycle");
        QTest::addColumn<double>("visibility");

        // speed 0.3 + 0.7 * 0.5 = 0.65, phase 0.1.
        const QList<double> slow { 0.2, 0.4, 0.5, 0.0, 0.1 };
        // The glow peaks at cycle 0.25 and falls evenly to nothing at 0.75. At cycle 0.1 it is
        // 0.15 away from the peak, which costs 0.15 / 0.5 = 0.3 of the full 0.8 and leaves 0.56.
        QTest::newRow("start: half glow") << slow << 0.0 << 0.1 << 0.8 * (1 - 0.3);
        QTest::newRow("brightest at a quarter") << slow << (0.25 - 0.1) / 0.65 << 0.25 << 0.8;
        QTest::newRow("out by three quarters") << slow << (0.75 - 0.1) / 0.65 << 0.75 << 0.0;
        // Phase 0.5 plus 0.65 * 0.5 gives cycle 0.825, past the point where the glow has died.
        QTest::newRow("hidden in the last quarter")
            << QList<double> { 0.2, 0.4, 0.5, 0.0, 0.5 } << 0.5 << 0.825 << 0.0;
        // speed 1, phase 0.9: wraps at v = 0.1.
        const QList<double> fast { 0.2, 0.4, 1.0 - 1e-12, 1.0, 0.9 };
        // 0.9 + 0.2 = 1.1 wraps to 0.1, so the visibility is the same 0.56 as in the first row.
        QTest::newRow("after the wrap, half size again") << fast << 0.2 << 0.1 << 0.8 * (1 - 0.3);
        // The phase is worked back so that the particle is at its brightest at v = 0.925: 0.9725 +
        // 0.3 * 0.925 = 1.25, which wraps to 0.25. The 1 added keeps the phase from being
        // negative. Whatever is missing from 0.8 is then the swarm's fade alone.
        QTest::newRow("the swarm's fade halves a bright particle") << QList<double> { 0, 0, 0, 0, 0.25 - 0.3 * 0.925 + 1 }
                                                                   << 0.925 << 0.25 << 0.8 * 0.5;
        QTest::newRow("nothing once the burst is over") << slow << 1.0 << 0.75 << 0.0;
    }
    void particleAtGivenMoments()
    {
        QFETCH(QList<double>, draws);
        QFETCH(double, v);
        QFETCH(double, cycle);
        QFETCH(double, visibility);
        // The draws are passed in one by one, so a particle can be set up exactly, with no random
        // generator.
        const BurstParticle p = BurstParticle::from(draws[0], draws[1], draws[2], draws[3], draws[4], "✨");
        QVERIFY(qAbs(p.cycleAt(v) - cycle) < 1e-6);
        QVERIFY2(qAbs(p.visibilityAt(v) - visibility) < 1e-6, qPrintable(QString::number(p.visibilityAt(v))));
    }

    // The curves the animators run give the formulas, away from the jumps.
    void curvesFollowTheFormulas()
    {
        // A fixed seed gives the same swarm on every run, so a failure can be repeated.
        std::mt19937 generator(7);
        const QList<BurstParticle> particles = aura_burst::makeParticles(QStringLiteral("⭐"), generator);
        QCOMPARE(particles.size(), aura_burst::kParticleCount);
        for (const BurstParticle& p : particles) {
            // The upper limits are open because a random draw stays below 1: the speed is 0.3 +
            // 0.7 * draw.
            QVERIFY(p.speed >= 0.3 && p.speed < 1.0);
            QVERIFY(p.size >= 18 && p.size < 36);
            const QEasingCurve cycle = p.cycleCurve();
            const QEasingCurve glow = p.glowCurve();
            for (int i = 1; i < 100; ++i) {
                const double v = i / 100.0;
                const double m = p.cycleAt(v);
                // At the wrap the cycle drops from 1 to 0, and a tiny difference in time puts
                // curve and formula on opposite sides, nearly 1 apart. Moments that close to the
                // jump are left out.
                if (m < 0.001 || m > 0.999)
                    continue;
                QVERIFY2(qAbs(cycle.valueForProgress(v) - m) < 1e-3,
                         qPrintable(QStringLiteral("v %1: %2 against %3").arg(v).arg(cycle.valueForProgress(v)).arg(m)));
                QVERIFY(qAbs(glow.valueForProgress(v) - p.glowAt(v)) < 1e-3);
            }
        }
    }
};

WL_TEST_GUILESS_MAIN(TstAuraBurst)
#include "tst_aura_burst.moc"
