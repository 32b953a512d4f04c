#pragma once

// The aura burst: a swarm of the new nick aura's emoji that glitters over
// the screen for four seconds. Each particle runs its own cycle; the cycle
// is handed to Qt Quick animators as easing curves, so the motion runs on
// the render thread and can be checked here at given moments.

#include "app_export.h"

#include <QEasingCurve>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <random>

namespace aura_burst {

inline constexpr int kBurstMs = 4000;
// The entry leaves a little after the particles are gone.
inline constexpr int kRemoveMs = 4500;
inline constexpr int kParticleCount = 24;
// The whole swarm fades over the last 15 % of the burst.
inline constexpr double kFadeFrom = 0.85;
// A particle rises this far over one cycle, in px.
inline constexpr double kRise = 80;

} // namespace aura_burst

// One particle, placed as fractions of the area, with its cycle.
class APP_EXPORT BurstParticle {
    Q_GADGET
    QML_VALUE_TYPE(burstParticle)
    Q_PROPERTY(double x MEMBER x CONSTANT)
    Q_PROPERTY(double y MEMBER y CONSTANT)
    Q_PROPERTY(double size MEMBER size CONSTANT)
    Q_PROPERTY(QString emoji MEMBER emoji CONSTANT)
    // The cycle's progress m over the burst (0 at the start of a cycle):
    // for a translation from 0 to -80 and a scale from 0.5 to 1.
    Q_PROPERTY(QEasingCurve cycleCurve READ cycleCurve CONSTANT)
    // The particle's own visibility 0.8 (1 - |2m - 0.5|), for an opacity
    // from 0 to 1; the swarm's fade is applied to the whole.
    Q_PROPERTY(QEasingCurve glowCurve READ glowCurve CONSTANT)
public:
    double x = 0;
    double y = 0;
    // Cycles per burst.
    double speed = 0.3;
    // Base font size; the particle grows from half of it to all of it.
    double size = 18;
    double phase = 0;
    QString emoji;

    // From five uniform reals in [0, 1), drawn in this order.
    static BurstParticle from(double r1, double r2, double r3, double r4, double r5, const QString& emoji);

    // At burst progress v in [0, 1].
    double cycleAt(double v) const;
    double glowAt(double v) const;
    // What is drawn: the glow times the swarm's fade; 0 once the burst is over.
    double visibilityAt(double v) const;

    QEasingCurve cycleCurve() const;
    QEasingCurve glowCurve() const;

    bool operator==(const BurstParticle&) const = default;
};

namespace aura_burst {

// The swarm's fade at progress v: 1, then down to 0 over the last 0.6 s.
APP_EXPORT double fadeAt(double v);
// Twenty-four particles of `emoji` from a new unseeded generator.
APP_EXPORT QList<BurstParticle> makeParticles(const QString& emoji);
template <typename Generator>
QList<BurstParticle> makeParticles(const QString& emoji, Generator& generator)
{
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    QList<BurstParticle> particles;
    particles.reserve(kParticleCount);
    for (int i = 0; i < kParticleCount; ++i) {
        const double r1 = uniform(generator);
        const double r2 = uniform(generator);
        const double r3 = uniform(generator);
        const double r4 = uniform(generator);
        const double r5 = uniform(generator);
        particles.append(BurstParticle::from(r1, r2, r3, r4, r5, emoji));
    }
    return particles;
}

} // namespace aura_burst
