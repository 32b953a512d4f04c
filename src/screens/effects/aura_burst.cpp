#include "screens/effects/aura_burst.h"

#include <QPointF>

#include <algorithm>
#include <cmath>

namespace {

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// The glow of a particle at cycle progress m.
double glowOf(double m) { return 0.8 * (1.0 - clamp01(std::abs(2.0 * m - 0.5))); }

// A tiny step for the jumps of a cycle (its wrap, its first value).
constexpr double kJump = 1e-6;

// An easing curve through the points (p, value), joined by straight lines:
// every formula here is linear between its breaks, so the curve is exact
// there. A spline runs from (0, 0) to (1, 1), so the first value is reached
// at once and the last instant jumps to 1; the swarm is faded out by then.
QEasingCurve polyline(QList<QPointF> points)
{
    if (!points.isEmpty() && points.constLast().x() >= 1.0)
        points.last().setX(1.0 - kJump);
    points << QPointF(1.0, 1.0);
    QEasingCurve curve(QEasingCurve::BezierSpline);
    QPointF from(0, 0);
    for (const QPointF& to : points) {
        if (to.x() <= from.x())
            continue;
        const QPointF step = (to - from) / 3.0;
        curve.addCubicBezierSegment(from + step, from + 2 * step, to);
        from = to;
    }
    return curve;
}

// The cycle of `p` at its breaks: the start, each crossing of the glow's
// breaks (m = 0.25 and 0.75), each wrap (just before it and at it) and the
// end, as (progress, m). Between two of them m and the glow are linear.
QList<QPointF> breaks(const BurstParticle& p)
{
    QList<QPointF> at { { kJump, p.phase }, { 1.0, p.cycleAt(1.0) } };
    for (int turn = 0; turn <= 1; ++turn) {
        for (double m : { 0.25, 0.75 }) {
            const double v = (turn + m - p.phase) / p.speed;
            if (v > kJump && v < 1.0)
                at << QPointF(v, m);
        }
        const double wrap = (turn + 1.0 - p.phase) / p.speed;
        if (wrap > 2 * kJump && wrap < 1.0)
            at << QPointF(wrap - kJump, 1.0) << QPointF(wrap, 0.0);
    }
    std::sort(at.begin(), at.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    return at;
}

} // namespace

BurstParticle BurstParticle::from(double r1, double r2, double r3, double r4, double r5, const QString& emoji)
{
    BurstParticle p;
    p.x = r1;
    p.y = r2;
    p.speed = 0.3 + 0.7 * r3;
    p.size = 18 + 18 * r4;
    p.phase = r5;
    p.emoji = emoji;
    return p;
}

double BurstParticle::cycleAt(double v) const
{
    const double turns = speed * v + phase;
    return turns - std::floor(turns);
}

double BurstParticle::glowAt(double v) const { return glowOf(cycleAt(v)); }

double BurstParticle::visibilityAt(double v) const
{
    if (v >= 1.0)
        return 0;
    return glowAt(v) * aura_burst::fadeAt(v);
}

QEasingCurve BurstParticle::cycleCurve() const { return polyline(breaks(*this)); }

QEasingCurve BurstParticle::glowCurve() const
{
    QList<QPointF> points = breaks(*this);
    for (QPointF& point : points)
        point.setY(glowOf(point.y()));
    return polyline(points);
}

namespace aura_burst {

double fadeAt(double v)
{
    if (v <= kFadeFrom)
        return 1;
    return clamp01(1.0 - (v - kFadeFrom) / (1.0 - kFadeFrom));
}

QList<BurstParticle> makeParticles(const QString& emoji)
{
    std::mt19937 generator(std::random_device {}());
    return makeParticles(emoji, generator);
}

} // namespace aura_burst
