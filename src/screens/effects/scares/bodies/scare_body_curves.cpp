/*
 * Turns the progress of a scare body into scale, shake, opacity and position. Small formulas of v
 * do the work; the functions ending in At clamp v to 0..1 and gather the results into one frame,
 * while those ending in Still leave time out altogether. The curve functions wrap the same
 * formulas for animators, so changing a formula changes both the animated motion and the computed
 * frames. No call depends on an earlier one.
 */
#include "screens/effects/scares/bodies/scare_body_curves.h"

#include <algorithm>
#include <cmath>

namespace scare_bodies {

namespace {

constexpr double kPi = 3.14159265358979323846;

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// An easing curve takes a plain function of one double, with no room for a frame number, so the
// number is fixed as a template argument.
template <int N>
double nunFrameShownOf(double v)
{
    return nunFrameShown(N, v);
}

template <int N>
double stareFrameShownOf(double v)
{
    return stareFrameShown(N, v);
}

} // namespace

double progressAt(qint64 ms, int durationMs)
{
    // A duration of zero or less counts as already finished, which also avoids dividing by zero.
    return durationMs > 0 ? clamp01(double(ms) / double(durationMs)) : 1.0;
}

double easeOutExpo(double t)
{
    t = clamp01(t);
    // The power alone would end at 1 - 1/1024, just short of the target, so the end is set to
    // exactly 1.
    return t >= 1 ? 1.0 : 1 - std::pow(2, -10 * t);
}

// --- nun slam ----------------------------------------------------------------------

double nunScale(double v)
{
    // The slam shrinks from 1.55 to 1 at v = 0.08, where the slow growth starts from the same 1,
    // so the two meet without a jump. From 0.75 on the scale holds 1.0325.
    double s = 1.0325;
    if (v < 0.08)
        s = 1.55 - 0.55 * easeOutExpo(v / 0.08);
    else if (v < 0.75)
        s = 1 + (v - 0.08) * 0.05;
    return std::clamp(s, 0.1, 2.0);
}

double nunFlash(double v) { return v < 0.045 ? 1 - v / 0.045 : 0.0; }

namespace {
// Fades both shake axes linearly to nothing at v = 0.22, which is 572 ms into a 2600 ms slam.
double nunShakeStrength(double v) { return v < 0.22 ? 1 - v / 0.22 : 0.0; }
} // namespace

double nunShakeX(double v) { return 18 * nunShakeStrength(v) * std::sin(220 * v); }
double nunShakeY(double v) { return 14 * nunShakeStrength(v) * std::cos(250 * v); }
double nunFade(double v) { return clamp01(v > 0.82 ? 1 - (v - 0.82) / 0.18 : 1.0); }
double nunBackdrop(double v) { return 0.96 * nunFade(v); }

int nunFrame(double v)
{
    if (v < 0.12)
        return 0;
    if (v < 0.32)
        return 1;
    if (v < 0.6)
        return 2;
    return 3;
}

double nunFrameShown(int frame, double v) { return nunFrame(v) == frame ? 1.0 : 0.0; }

NunSlamFrame nunSlamAt(double v)
{
    v = clamp01(v);
    return { nunScale(v), nunFlash(v), nunShakeX(v), nunShakeY(v), nunFade(v), nunFrame(v) };
}

// Under reduced motion the figure simply stands there, in its last frame,
// neither slamming nor shaking, with no flash.
NunSlamFrame nunSlamStill() { return { 1.0, 0.0, 0.0, 0.0, 1.0, 3 }; }

// --- stare ------------------------------------------------------------------------

int stareFrame(double v) { return v < 0.52 ? 0 : 1; }
double stareFrameShown(int frame, double v) { return stareFrame(v) == frame ? 1.0 : 0.0; }
double stareScale(double v) { return 1.06 + 0.18 * v; }
double stareBlink(double v) { return (v > 0.47 && v < 0.53) ? 1.0 : 0.0; }

double stareOpacity(double v)
{
    // The body fades in over the first tenth and out from 0.86; at v = 0.93 the second factor is
    // 0.07 / 0.14 = 0.5.
    return clamp01(v / 0.1) * (v > 0.86 ? clamp01((1 - v) / 0.14) : 1.0);
}

double stareBackdrop(double v) { return 0.45 + 0.08 * std::sin(44 * v); }

StareFrame stareAt(double v)
{
    v = clamp01(v);
    return { stareFrame(v), stareScale(v), stareBlink(v), stareOpacity(v), stareBackdrop(v) };
}

// Still: the first frame at its resting size, no blink, no pulse.
StareFrame stareStill() { return { 0, 1.06, 0.0, 1.0, 0.45 }; }

// --- zone critter ------------------------------------------------------------------

CritterLook critterLook(bool roach)
{
    // The wave counts 11 and 14 are written again in roachWobble and roachTilt, as 5 and 7 are for
    // the spider. critterAt calls those functions and does not read the counts, so keep both
    // places in step.
    if (roach)
        return { kRoachMs, 96, 0.6160714285714286 * 96, 11, 3.2, 14 };
    return { kSpiderMs, 124, 1.2515625 * 124, 5, 5.0, 7 };
}

// Slow at both ends and fastest in the middle: v = 0.25 gives about 0.15, v = 0.5 gives 0.5.
double critterProgress(double v) { return 0.5 - 0.5 * std::cos(kPi * v); }
double roachWobble(double v) { return std::sin(11 * kPi * v); }
double spiderWobble(double v) { return std::sin(5 * kPi * v); }
double roachTilt(double v) { return std::sin(14 * kPi * v); }
double spiderTilt(double v) { return std::sin(7 * kPi * v); }
double critterOpacity(double v) { return clamp01(std::min(v / 0.05, (1 - v) / 0.08)); }

bool crawlsDown(const QRectF& zone) { return zone.height() >= 1.6 * zone.width(); }

QPointF critterPathAt(const QRectF& zone, const CritterLook& look, double p)
{
    const double w = zone.width();
    const double h = zone.height();
    if (crawlsDown(zone)) {
        // The max keeps a picture wider than the zone at the left edge instead of giving it a
        // negative offset.
        return { zone.left() + std::max(w - look.width, 0.0) / 2,
                 zone.top() - 0.35 * look.height + (h + 0.7 * look.height - 12) * p };
    }
    // The crawl starts 35% of the picture's width before the zone and ends as far past its right
    // edge. A roach 96 px wide in a 400 px zone at left 0 goes from -33.6 to 433.6.
    return { zone.left() - 0.35 * look.width + (w + 0.7 * look.width) * p,
             zone.top() + std::max(h - look.height, 0.0) / 2 };
}

CritterFrame critterAt(bool roach, bool reverse, const QRectF& zone, double v)
{
    v = clamp01(v);
    const CritterLook look = critterLook(roach);
    double p = critterProgress(v);
    // Only the path runs backwards. Wobble, tilt and opacity keep using v, so a reversed crawl
    // still fades in at its start.
    if (reverse)
        p = 1 - p;
    const double wobble = look.wobbleAmplitude * (roach ? roachWobble(v) : spiderWobble(v));
    QPointF at = critterPathAt(zone, look, p);
    // The wobble sways across the direction of the crawl.
    if (crawlsDown(zone))
        at.rx() += wobble;
    else
        at.ry() += wobble;
    const double tilt = kCritterTiltRadians * (roach ? roachTilt(v) : spiderTilt(v));
    return { at, tilt * 180 / kPi, critterOpacity(v), reverse };
}

// Still: halfway along its zone, neither swaying nor tilting.
CritterFrame critterStill(bool roach, bool reverse, const QRectF& zone)
{
    return { critterPathAt(zone, critterLook(roach), 0.5), 0.0, 1.0, reverse };
}

// --- hand on the glass -------------------------------------------------------------------

double handOpacity(double v)
{
    const double in = clamp01(v / 0.12);
    const double out = v > 0.85 ? clamp01((1 - v) / 0.15) : 1.0;
    // The flicker makes two full waves over the body's life, between 0.76 and 1 times the fade.
    return clamp01(in * out * (0.88 + 0.12 * std::sin(4 * kPi * v)));
}

double handScale(double v) { return 1.02 + 0.1 * v; }

QRectF coverRect(const QSizeF& area, const QSizeF& picture, double ax, double ay)
{
    if (picture.isEmpty() || area.isEmpty())
        return QRectF(QPointF(0, 0), area);
    // The larger ratio fills both sides, and the excess becomes a negative offset: a 100 x 100
    // picture in a 400 x 800 area scales by 8 and, centred, starts at x = -200.
    const double k = std::max(area.width() / picture.width(), area.height() / picture.height());
    const QSizeF size(picture.width() * k, picture.height() * k);
    return { (area.width() - size.width()) * (ax + 1) / 2, (area.height() - size.height()) * (ay + 1) / 2,
             size.width(), size.height() };
}

HandGlassFrame handGlassAt(double v)
{
    v = clamp01(v);
    return { handOpacity(v), handScale(v) };
}

// Still: fully shown without the flicker, at its starting size.
HandGlassFrame handGlassStill() { return { 1.0, 1.02 }; }

// --- blackout -----------------------------------------------------------------------------

double blackoutEnvelope(double v)
{
    if (v < 0.15)
        return v / 0.15;
    if (v < 0.72)
        return 1.0;
    return clamp01((1 - v) / 0.28);
}

double blackoutDarkness(double v)
{
    const double e = blackoutEnvelope(v);
    // The flicker runs only while the envelope is full, moving between 0.91 and 0.98; the fades
    // follow the envelope itself.
    const double d = e >= 1 ? 0.945 + 0.035 * std::sin(70 * v) : e;
    return clamp01(0.97 * d);
}

// The 0.9 threshold lets the ember glow from about v = 0.135 to 0.748, so it is absent for most of
// both fades.
double blackoutGlow(double v) { return blackoutEnvelope(v) > 0.9 ? 0.1 + 0.05 * std::sin(43 * v) : 0.0; }

BlackoutFrame blackoutAt(double v)
{
    v = clamp01(v);
    return { blackoutDarkness(v), blackoutGlow(v) };
}

// Still: the steady dark with the ember at its middle strength, no flicker.
BlackoutFrame blackoutStill() { return { 0.97 * 0.945, 0.1 }; }

// --- curves ---------------------------------------------------------------------------------

QEasingCurve curve(double (*formula)(double))
{
    // setCustomType makes it a custom curve; asking for the Custom type in the
    // constructor only earns an "invalid curve type" warning.
    QEasingCurve c;
    c.setCustomType(formula);
    return c;
}

QEasingCurve nunFrameCurve(int frame)
{
    static double (*const shown[])(double) = { nunFrameShownOf<0>, nunFrameShownOf<1>, nunFrameShownOf<2>,
                                               nunFrameShownOf<3> };
    // A frame number out of range gets the nearest valid curve instead of reading past the table.
    return curve(shown[std::clamp(frame, 0, 3)]);
}

QEasingCurve stareFrameCurve(int frame)
{
    static double (*const shown[])(double) = { stareFrameShownOf<0>, stareFrameShownOf<1> };
    return curve(shown[std::clamp(frame, 0, 1)]);
}

} // namespace scare_bodies
