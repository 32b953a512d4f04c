/*
 * Computes the motion of the poke, action and kick overlays as functions of elapsed time. The
 * easing formulas map a progress of 0 to 1 to a value; curve() wraps one for an animator, while
 * pokeAt, actionAt and kickAt cut the time into phases and combine the formulas into a whole
 * frame. Nothing is kept between calls, so a frame can be asked for at any moment and in any
 * order.
 */
#include "screens/effects/overlay_curves.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace overlay_curves {

namespace {

constexpr double kPi = 3.14159265358979323846;

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Linear progress of a phase that starts at `startMs` and lasts `lengthMs`.
double phase(qint64 ms, qint64 startMs, qint64 lengthMs)
{
    // Gives 0 before the start and 1 after the end: a phase from 200 ms lasting 400 gives 0.25 at
    // 300. lengthMs must not be 0.
    return clamp01(double(ms - startMs) / double(lengthMs));
}

// A value that only moves strictly inside its phase (the shake rests at
// both ends).
double inside(double p, double (*formula)(double)) { return (p > 0 && p < 1) ? formula(p) : 0.0; }

} // namespace

double easeOutCubic(double t)
{
    const double u = 1 - clamp01(t);
    return 1 - u * u * u;
}

double easeOutBack(double t)
{
    // c1 sets how far the curve shoots past 1 before settling: t = 0.5 already gives about 1.09,
    // while the ends stay at 0 and 1.
    const double c1 = 1.70158;
    const double c3 = c1 + 1;
    const double u = clamp01(t) - 1;
    return 1 + c3 * u * u * u + c1 * u * u;
}

double elasticOut(double t)
{
    t = clamp01(t);
    // The formula gives about 1.001 at t = 1, so the ends are returned exactly to let the motion
    // settle on its target.
    if (t == 0 || t == 1)
        return t;
    const double period = 0.4;
    return std::pow(2, -10 * t) * std::sin((t - period / 4) * (2 * kPi) / period) + 1;
}

double sideShake(double p) { return (1 - p) * std::sin(6 * kPi * p); }
double kickShakeX(double p) { return (1 - p) * std::sin(8 * kPi * p); }
// The cosine is 1 at p = 0, unlike the sines above, so kickAt needs inside() to hold the card
// still before the shake.
double kickShakeY(double p) { return (1 - p) * std::cos(6 * kPi * p); }

double squashX(double p)
{
    if (p < 0 || p >= 0.3)
        return 1;
    if (p < 0.15)
        return 1 + 0.15 * (p / 0.15);
    // Falls from the peak back to rest: p = 0.225 gives 1.075, and 0.3 meets the 1 returned above.
    return 1.15 - 0.15 * ((p - 0.15) / 0.15);
}

double squashY(double p)
{
    if (p < 0 || p >= 0.3)
        return 1;
    if (p < 0.15)
        return 1 - 0.1 * (p / 0.15);
    return 0.9 + 0.1 * ((p - 0.15) / 0.15);
}

// The bulge is 0 at both ends, so the scale still runs from 0 to 1; halfway it reaches about 1.3.
double popScale(double p) { return easeOutBack(p) * (1 + 0.2 * std::sin(kPi * clamp01(p))); }

QEasingCurve curve(double (*formula)(double))
{
    // setCustomType makes it a custom curve; asking for the Custom type in the
    // constructor only earns an "invalid curve type" warning.
    QEasingCurve c;
    c.setCustomType(formula);
    return c;
}

PokeFrame pokeAt(qint64 ms)
{
    PokeFrame f;
    if (ms >= kPokeTotalMs) {
        f.gone = true;
        f.opacity = 0;
        return f;
    }
    const double hand = easeOutCubic(phase(ms, 0, kPokeDropMs));
    f.handY = 300 * hand - 300;
    f.handRotation = 0.5 * hand - 0.5;
    const double shake = phase(ms, kPokeDropMs, kPokeShakeMs);
    f.shakeX = 20 * inside(shake, sideShake);
    f.scaleX = squashX(shake);
    f.scaleY = squashY(shake);
    f.ripple = ms >= kPokeDropMs ? easeOutCubic(phase(ms, kPokeDropMs, kPokeRippleMs)) : 0;
    f.opacity = 1 - phase(ms, kPokeFadeStartMs, kPokeFadeMs);
    return f;
}

ActionFrame actionAt(qint64 ms, bool shakes)
{
    ActionFrame f;
    if (ms >= kActionTotalMs) {
        f.gone = true;
        f.opacity = 0;
        f.scale = 1;
        return f;
    }
    f.scale = popScale(phase(ms, 0, kActionPopMs));
    f.particles = phase(ms, 0, kActionParticlesMs);
    if (shakes)
        f.shakeX = 20 * inside(phase(ms, kActionPopMs, kActionShakeMs), sideShake);
    f.opacity = 1 - phase(ms, kActionFadeStartMs, kActionFadeMs);
    return f;
}

QList<Particle> actionParticles(const QStringList& emojis)
{
    QList<Particle> out;
    if (emojis.isEmpty())
        return out;
    // Seeded anew, so that every run (and every frame) draws the same
    // pattern.
    QRandomGenerator random(kActionParticleSeed);
    for (int i = 0; i < kActionParticleCount; ++i) {
        // The order of the draws is part of the pattern: swapping or adding one changes every
        // particle after it.
        const double rx = random.generateDouble();
        const double rs = random.generateDouble();
        const int k = int(random.bounded(quint32(emojis.size())));
        // Starts are staggered by 8 % of the particle time, offsets span -150 to 150 px and scales
        // 0.5 to 1.3.
        out.append(Particle { i, int(0.08 * i * kActionParticlesMs), (rx - 0.5) * 300, 0.5 + 0.8 * rs, emojis.at(k) });
    }
    return out;
}

qint64 kickCountdownEndMs() { return kKickCountdownStartMs + qint64(kKickCountdownFrom) * kKickTickMs; }

KickFrame kickAt(qint64 ms, qint64 closeAtMs)
{
    KickFrame f;
    // A negative closeAtMs means no early close; a close later than the countdown's end cannot
    // delay the fade.
    const qint64 fadeStart = closeAtMs >= 0 ? std::min(closeAtMs, kickCountdownEndMs()) : kickCountdownEndMs();
    if (ms >= fadeStart + kKickFadeMs) {
        f.gone = true;
        f.opacity = 0;
        f.countdown = 0;
        return f;
    }
    const double boot = elasticOut(phase(ms, 0, kKickDropMs));
    // Drops from -400 to rest at -40, passing below that while the elastic curve exceeds 1.
    f.bootY = 360 * boot - 400;
    f.bootRotation = 0.8 * boot - 0.8;
    const double shake = phase(ms, kKickDropMs, kKickShakeMs);
    f.shakeX = 25 * inside(shake, kickShakeX);
    f.shakeY = 10 * inside(shake, kickShakeY);
    const double flash = phase(ms, kKickDropMs, kKickFlashMs);
    f.flash = (flash > 0 && flash < 1) ? 0.3 * (1 - flash) : 0;
    // Whole ticks only, so the number first falls one full tick after the countdown starts.
    const qint64 ticks = ms >= kKickCountdownStartMs ? (ms - kKickCountdownStartMs) / kKickTickMs : 0;
    f.countdown = int(std::max<qint64>(0, kKickCountdownFrom - ticks));
    f.opacity = 1 - phase(ms, fadeStart, kKickFadeMs);
    return f;
}

} // namespace overlay_curves
