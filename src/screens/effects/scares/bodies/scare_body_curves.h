#pragma once

// The five scare bodies (nun slam, stare, crawling critter, hand on the glass,
// blackout) as functions of their progress v, linear from 0 to 1 over the
// body's life. The same formulas drive the views twice: as custom easing
// curves on Qt Quick animators (the motion runs on the render thread), and
// as whole frames at a given moment (tests, a frozen picture, and the still
// look shown under reduced motion).

#include "app_export.h"

#include <QEasingCurve>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace scare_bodies {

inline constexpr int kNunSlamMs = 2600;
inline constexpr int kStareMs = 3400;
inline constexpr int kRoachMs = 4800;
inline constexpr int kSpiderMs = 7600;
inline constexpr int kHandGlassMs = 3800;
inline constexpr int kBlackoutMs = 2100;

// Linear progress of a body of `durationMs` at `ms`, clamped to 0..1.
APP_EXPORT double progressAt(qint64 ms, int durationMs);
APP_EXPORT double easeOutExpo(double t);

// --- nun slam ------------------------------------------------------------------

APP_EXPORT double nunScale(double v);  // clamped to 0.1..2.0
APP_EXPORT double nunFlash(double v);  // opacity of the white flash
APP_EXPORT double nunShakeX(double v); // px
APP_EXPORT double nunShakeY(double v); // px
APP_EXPORT double nunFade(double v);
APP_EXPORT double nunBackdrop(double v); // alpha of the black ground: 0.96 × fade
APP_EXPORT int nunFrame(double v);       // 0..3
// 1 while `frame` is the one shown, else 0 (the frames are stacked and
// switched by opacity, so the previous one never blanks).
APP_EXPORT double nunFrameShown(int frame, double v);

struct NunSlamFrame {
    double scale = 1;
    double flash = 0;
    double shakeX = 0;
    double shakeY = 0;
    double fade = 1;
    int frame = 0;
};
APP_EXPORT NunSlamFrame nunSlamAt(double v);
APP_EXPORT NunSlamFrame nunSlamStill();

// --- stare ---------------------------------------------------------------------

APP_EXPORT int stareFrame(double v); // 0 until 0.52, then 1
APP_EXPORT double stareFrameShown(int frame, double v);
APP_EXPORT double stareScale(double v);
APP_EXPORT double stareBlink(double v);    // 1 while the black blink lies on top
APP_EXPORT double stareOpacity(double v);  // of the whole body
APP_EXPORT double stareBackdrop(double v); // alpha of the black ground

struct StareFrame {
    int frame = 0;
    double scale = 1.06;
    double blink = 0;
    double opacity = 1;
    double backdrop = 0.45;
};
APP_EXPORT StareFrame stareAt(double v);
APP_EXPORT StareFrame stareStill();

// --- zone critter -----------------------------------------------------------------

struct CritterLook {
    int durationMs = 0;
    double width = 0;  // drawn width, px
    double height = 0; // drawn height: the picture's aspect ratio
    int wobbleWaves = 0;
    double wobbleAmplitude = 0;
    int tiltWaves = 0;
};
APP_EXPORT CritterLook critterLook(bool roach);
inline constexpr double kCritterTiltRadians = 0.14;

APP_EXPORT double critterProgress(double v); // 0.5 − 0.5 cos(π v)
// sin(m π v) and sin(n π v) of the roach and the spider; times the look's
// amplitude (wobble, px) or kCritterTiltRadians (tilt).
APP_EXPORT double roachWobble(double v);
APP_EXPORT double spiderWobble(double v);
APP_EXPORT double roachTilt(double v);
APP_EXPORT double spiderTilt(double v);
APP_EXPORT double critterOpacity(double v);

// A tall zone (the sidebar) is crawled downwards, any other across.
APP_EXPORT bool crawlsDown(const QRectF& zone);
// The picture's top-left corner when the crawl is at progress p (0..1,
// already reversed when the crawl runs backwards), without the wobble.
APP_EXPORT QPointF critterPathAt(const QRectF& zone, const CritterLook& look, double p);

struct CritterFrame {
    QPointF topLeft;
    double angle = 0; // degrees, about the picture's centre
    double opacity = 1;
    bool mirrored = false;
};
APP_EXPORT CritterFrame critterAt(bool roach, bool reverse, const QRectF& zone, double v);
APP_EXPORT CritterFrame critterStill(bool roach, bool reverse, const QRectF& zone);

// --- hand on the glass -----------------------------------------------------------------

APP_EXPORT double handOpacity(double v);
APP_EXPORT double handScale(double v);
// Where a picture covering `area` stands, aligned at (ax, ay) in -1..1
// alignment coordinates (0, 0: centred), before its own scale.
APP_EXPORT QRectF coverRect(const QSizeF& area, const QSizeF& picture, double ax, double ay);

struct HandGlassFrame {
    double opacity = 1;
    double scale = 1.02;
};
APP_EXPORT HandGlassFrame handGlassAt(double v);
APP_EXPORT HandGlassFrame handGlassStill();

// --- blackout ---------------------------------------------------------------------------

APP_EXPORT double blackoutEnvelope(double v);
APP_EXPORT double blackoutDarkness(double v); // alpha of the black screen
APP_EXPORT double blackoutGlow(double v);     // alpha of the ember glow's centre
inline constexpr double kBlackoutGlowSide = 300;

struct BlackoutFrame {
    double darkness = 0;
    double glow = 0;
};
APP_EXPORT BlackoutFrame blackoutAt(double v);
APP_EXPORT BlackoutFrame blackoutStill();

// A formula as an easing curve: an animator from 0 to A moves by A times it.
APP_EXPORT QEasingCurve curve(double (*formula)(double));
// nunFrameShown and stareFrameShown of one frame as curves.
APP_EXPORT QEasingCurve nunFrameCurve(int frame);
APP_EXPORT QEasingCurve stareFrameCurve(int frame);

} // namespace scare_bodies
