#pragma once

// The motion of the poke, action and kick overlays as functions of time, so
// that it can be checked at given moments and handed to Qt Quick animators
// as easing curves (the animators then run it on the render thread).

#include "app_export.h"

#include <QEasingCurve>
#include <QList>
#include <QString>
#include <QStringList>

namespace overlay_curves {

// --- timelines (milliseconds from the moment the overlay appears) --------------

// Poke: the fist drops, then shake and rings, a pause, the fade.
inline constexpr int kPokeDropMs = 400;
inline constexpr int kPokeShakeMs = 600;
inline constexpr int kPokeRippleMs = 800;
inline constexpr int kPokePauseMs = 800;
inline constexpr int kPokeFadeMs = 500;
inline constexpr int kPokeFadeStartMs = kPokeDropMs + kPokePauseMs;
inline constexpr int kPokeTotalMs = kPokeFadeStartMs + kPokeFadeMs;

// Action: the emoji pops while the particles rise, a pause, the fade.
inline constexpr int kActionPopMs = 500;
inline constexpr int kActionParticlesMs = 1200;
inline constexpr int kActionShakeMs = 600;
inline constexpr int kActionPauseMs = 800;
inline constexpr int kActionFadeMs = 600;
inline constexpr int kActionFadeStartMs = kActionPopMs + kActionPauseMs;
inline constexpr int kActionTotalMs = kActionFadeStartMs + kActionFadeMs;
inline constexpr int kActionParticleCount = 8;
inline constexpr int kActionParticleSeed = 42;

// Kick: the boot drops, shake and flash, ten one-second ticks, the fade.
inline constexpr int kKickDropMs = 500;
inline constexpr int kKickShakeMs = 700;
inline constexpr int kKickFlashMs = 300;
inline constexpr int kKickCountdownStartMs = kKickDropMs + 300;
inline constexpr int kKickCountdownFrom = 10;
inline constexpr int kKickTickMs = 1000;
inline constexpr int kKickFadeMs = 600;

// --- standard curves on [0, 1] -------------------------------------------------

APP_EXPORT double easeOutCubic(double t);
APP_EXPORT double easeOutBack(double t);
APP_EXPORT double elasticOut(double t);

// --- the formulas of the overlays, progress p on [0, 1] ------------------------

// Sideways shake of the poke and the rough actions, in px at amplitude 1
// (multiply by 20): (1 - p) sin(6 pi p).
APP_EXPORT double sideShake(double p);
// The kick's shake, in px at amplitude 1 (multiply by 25 and 10).
APP_EXPORT double kickShakeX(double p);
APP_EXPORT double kickShakeY(double p);
// The fist's squash over the shake: horizontal and vertical scale.
APP_EXPORT double squashX(double p);
APP_EXPORT double squashY(double p);
// The action emoji's pop: easeOutBack(p) (1 + 0.2 sin(pi p)).
APP_EXPORT double popScale(double p);

// The same formulas as easing curves for the animators; the value is the
// formula, so an animator from 0 to A moves by A times it.
APP_EXPORT QEasingCurve curve(double (*formula)(double));

// --- whole frames at a given time (what the overlay shows then) -----------------

struct PokeFrame {
    double handY = 0;        // px from its place (negative: above)
    double handRotation = 0; // radians
    double scaleX = 1;
    double scaleY = 1;
    double shakeX = 0;
    double ripple = 0; // ring progress, eased
    double opacity = 1;
    bool gone = false;
};
APP_EXPORT PokeFrame pokeAt(qint64 ms);

struct ActionFrame {
    double scale = 0;
    double shakeX = 0;
    double particles = 0; // linear progress of the particles
    double opacity = 1;
    bool gone = false;
};
APP_EXPORT ActionFrame actionAt(qint64 ms, bool shakes);

// One floating particle: the same on every frame and for every run.
struct Particle {
    int index = 0;
    int startMs = 0;    // when it begins to rise
    double xOffset = 0; // px from the centre
    double scale = 1;
    QString emoji;
};
APP_EXPORT QList<Particle> actionParticles(const QStringList& emojis);

struct KickFrame {
    double bootY = 0;
    double bootRotation = 0;
    double shakeX = 0;
    double shakeY = 0;
    double flash = 0; // alpha of the colour flash
    int countdown = kKickCountdownFrom;
    double opacity = 1;
    bool gone = false;
};
// `closeAtMs`: when the closing fade began (a tap), or -1 for the
// countdown's own end.
APP_EXPORT KickFrame kickAt(qint64 ms, qint64 closeAtMs = -1);
// When the countdown's fade begins without a tap.
APP_EXPORT qint64 kickCountdownEndMs();

} // namespace overlay_curves
