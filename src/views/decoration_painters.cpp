#include "views/decoration_painters.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace decoration_painters {

bool progressDiffers(qreal before, qreal after)
{
    return std::isnan(before) || std::isnan(after) || before != after;
}

} // namespace decoration_painters

namespace {

constexpr qreal kPi = std::numbers::pi;

// The colour with its alpha replaced.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// --- ASCII background ----------------------------------------------------------------

// The banner is laid out at this pixel size and scaled to the box, so its
// size follows the box's width smoothly instead of in whole pixels.
constexpr qreal kReferencePixels = 100;

struct BannerLayout {
    QRectF rect;  // in the box
    qreal scale;  // box pixels per reference pixel
    qreal ascent; // of a reference line, its height being one font size
};

BannerLayout bannerLayout(const QSizeF& size)
{
    const QFont font = AsciiBackgroundPainter::font(kReferencePixels);
    const QFontMetricsF metrics(font);
    qreal longest = 0;
    for (const QString& line : AsciiBackgroundPainter::lines())
        longest = std::max(longest, metrics.horizontalAdvance(line));
    // A line height of exactly one font size, shared out between ascent
    // and descent as the font shares them.
    const qreal ascent = kReferencePixels * metrics.ascent() / (metrics.ascent() + metrics.descent());
    qreal scale = size.width() * AsciiBackgroundPainter::kFontScale / kReferencePixels;
    // Never wider than its share of the box: the whole banner shrinks
    // rather than breaking its lines, which would tear the letters apart.
    const qreal maxWidth = size.width() * AsciiBackgroundPainter::kMaxWidthShare;
    if (longest * scale > maxWidth)
        scale = maxWidth / longest;
    const QSizeF textSize(longest * scale, AsciiBackgroundPainter::lines().size() * kReferencePixels * scale);
    const QPointF topLeft((size.width() - textSize.width()) / 2, (size.height() - textSize.height()) / 2);
    return { QRectF(topLeft, textSize), scale, ascent };
}

QLinearGradient bannerGradient(const QSizeF& size)
{
    static const QRgb stops[] = { 0xFFFFD700, 0xFFFFF44F, 0xFFFFD700, 0xFF4169E1, 0xFFE31E24, 0xFFFFD700, 0xFFFFF44F };
    constexpr int count = int(std::size(stops));
    QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), size.height()));
    for (int i = 0; i < count; ++i)
        gradient.setColorAt(qreal(i) / (count - 1), QColor::fromRgba(stops[i]));
    gradient.setSpread(QGradient::PadSpread);
    return gradient;
}

// --- ripple --------------------------------------------------------------------------

// One coordinate of a cubic Bézier from 0 to 1 with the inner control
// values a and b, at the curve parameter s.
qreal bezier(qreal a, qreal b, qreal s)
{
    const qreal r = 1 - s;
    return 3 * r * r * s * a + 3 * r * s * s * b + s * s * s;
}

} // namespace

// --- AsciiBackgroundPainter ----------------------------------------------------------

AsciiBackgroundPainter::AsciiBackgroundPainter(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
}

const QStringList& AsciiBackgroundPainter::lines()
{
    static const QStringList banner {
        QStringLiteral("  ____          _              _                  _    "),
        QStringLiteral(" / __ \\  _ __  | |       ___  | |  _ __     ___  | |_  "),
        QStringLiteral("| |  | || '__| | |__    / _ \\ | | | '_ \\   / _ \\ |  _| "),
        QStringLiteral("| |  | || |    | '_ \\  |  __/ | | | | | | |  __/ | |   "),
        QStringLiteral("| |__| || |    | |_) | | (__  | | | | | | | (__  | |_  "),
        QStringLiteral(" \\____/ |_|    |_.__/   \\___| |_| |_| |_|  \\___|  \\__| "),
        QString(),
        QStringLiteral("          IRC Network \u00B7 Desde 1999-2026                "),
        QStringLiteral("  "),
    };
    return banner;
}

QFont AsciiBackgroundPainter::font(qreal pixelSize)
{
    QFont font;
    // The columns of the banner only line up in a fixed-pitch face. Where
    // "Courier New" is missing, fontconfig's own choice for "monospace" may
    // be a face it does not call fixed-pitch (Noto Sans Mono is one), so the
    // face the bootstrap installs (fonts-dejavu-core) comes before it; the
    // hint makes any other system fall back to its own fixed-pitch face.
    font.setFamilies({ QStringLiteral("Courier New"), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Menlo"),
                       QStringLiteral("SFMono-Regular"), QStringLiteral("monospace") });
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setWeight(QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    return font;
}

QRectF AsciiBackgroundPainter::textRect(const QSizeF& size)
{
    if (!(size.width() > 0) || !(size.height() > 0))
        return {};
    return bannerLayout(size).rect;
}

void AsciiBackgroundPainter::draw(QPainter& painter, const QSizeF& size)
{
    if (!(size.width() > 0) || !(size.height() > 0))
        return;
    const BannerLayout layout = bannerLayout(size);
    const QRect area = layout.rect.toAlignedRect();
    if (area.isEmpty())
        return;

    // The banner is drawn opaque into a layer of its own, which is then laid
    // over the box at 32 %: glyphs whose edges touch do not add up to a
    // darker seam.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage layer(area.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.translate(-area.topLeft());
        p.save();
        p.translate(layout.rect.topLeft());
        p.scale(layout.scale, layout.scale);
        p.setFont(font(kReferencePixels));
        p.setPen(Qt::white);
        const QFontMetricsF metrics(p.font());
        const qreal width = layout.rect.width() / layout.scale;
        const QStringList& text = lines();
        for (int i = 0; i < text.size(); ++i) {
            const qreal x = (width - metrics.horizontalAdvance(text[i])) / 2;
            p.drawText(QPointF(x, i * kReferencePixels + layout.ascent), text[i]);
        }
        p.restore();
        // The glyphs take the colours of a gradient laid over the whole box.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(area, bannerGradient(size));
    }
    painter.save();
    painter.setOpacity(painter.opacity() * kOpacity);
    painter.drawImage(area.topLeft(), layer);
    painter.restore();
}

void AsciiBackgroundPainter::paint(QPainter* painter) { draw(*painter, size()); }

// --- ClockFacePainter ----------------------------------------------------------------

ClockFacePainter::ClockFacePainter(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
}

qreal ClockFacePainter::radius(const QSizeF& size) { return 0.42 * std::min(size.width(), size.height()) / 2; }

void ClockFacePainter::draw(QPainter& painter, const QSizeF& size, qreal progress, const QColor& color)
{
    if (!(size.width() > 0) || !(size.height() > 0))
        return;
    const qreal r = radius(size);
    if (!(r > 0))
        return;
    const QPointF c(size.width() / 2, size.height() / 2);
    const auto at = [&c](qreal angle, qreal length) {
        return c + QPointF(std::cos(angle), std::sin(angle)) * length;
    };

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);

    // Dial.
    painter.setPen(QPen(withAlpha(color, 0.3), 0.035 * r));
    painter.drawEllipse(c, r, r);

    // Ticks, a longer and stronger one every five.
    const QPen hourTick(withAlpha(color, 0.38), 0.018 * r, Qt::SolidLine, Qt::RoundCap);
    const QPen minuteTick(withAlpha(color, 0.2), 0.008 * r, Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < 60; ++i) {
        const qreal angle = i / 60.0 * 2 * kPi - kPi / 2;
        const bool hour = i % 5 == 0;
        painter.setPen(hour ? hourTick : minuteTick);
        painter.drawLine(at(angle, r * (hour ? 0.86 : 0.92)), at(angle, r * 0.98));
    }

    // What is left of the cycle: an arc from the top, clockwise on screen.
    // Qt counts arc angles in degrees counter-clockwise from 3 o'clock, so
    // the top is +90° and a clockwise sweep is a negative span.
    const qreal sweep = (1 - progress) * 2 * kPi;
    if (sweep > 0) {
        const qreal arcRadius = 0.76 * r;
        const QRectF box(c.x() - arcRadius, c.y() - arcRadius, 2 * arcRadius, 2 * arcRadius);
        QPainterPath arc;
        arc.arcMoveTo(box, 90);
        arc.arcTo(box, 90, -qRadiansToDegrees(std::min(sweep, 2 * kPi)));
        painter.setPen(QPen(withAlpha(color, 0.55), 0.06 * r, Qt::SolidLine, Qt::RoundCap));
        painter.drawPath(arc);
    }

    // The hand points at the arc's end. A progress that is not a finite
    // number gives it no direction: it is left out.
    if (std::isfinite(progress)) {
        painter.setPen(QPen(withAlpha(color, 0.5), 0.022 * r, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(c, at(-kPi / 2 - progress * 2 * kPi, 0.7 * r));
    }

    // Centre.
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(color, 0.5));
    painter.drawEllipse(c, 0.03 * r, 0.03 * r);
    painter.restore();
}

void ClockFacePainter::setProgress(qreal progress)
{
    if (!decoration_painters::progressDiffers(_progress, progress))
        return;
    _progress = progress;
    emit progressChanged();
    update();
}

void ClockFacePainter::setColor(const QColor& color)
{
    if (color == _color)
        return;
    _color = color;
    emit colorChanged();
    update();
}

void ClockFacePainter::paint(QPainter* painter) { draw(*painter, size(), _progress, _color); }

// --- RipplePainter -------------------------------------------------------------------

RipplePainter::RipplePainter(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
}

qreal RipplePainter::easeOut(qreal x)
{
    constexpr qreal x1 = 0, y1 = 0, x2 = 0.58, y2 = 1;
    if (!(x > 0))
        return 0;
    if (x >= 1)
        return 1;
    // x grows with the curve parameter (both inner x values lie in 0..1):
    // halve the parameter's interval until its x is x, then read its y.
    qreal low = 0, high = 1;
    for (int i = 0; i < 60 && high - low > 1e-12; ++i) {
        const qreal mid = (low + high) / 2;
        (bezier(x1, x2, mid) < x ? low : high) = mid;
    }
    return bezier(y1, y2, (low + high) / 2);
}

qreal RipplePainter::ringProgress(qreal progress, int ring)
{
    const qreal t = progress - kRingDelay * ring;
    return t > 0 ? std::min(t, qreal(1)) : 0;
}

void RipplePainter::draw(QPainter& painter, const QSizeF& size, qreal progress)
{
    if (!(progress > 0))
        return;
    const QPointF c(size.width() / 2, size.height() / 2);
    const qreal longer = std::max(size.width(), size.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (int ring = 0; ring < kRings; ++ring) {
        const qreal t = ringProgress(progress, ring);
        if (t <= 0)
            continue;
        const qreal radius = longer * 0.8 * easeOut(t);
        painter.setPen(QPen(withAlpha(QColor::fromRgba(kTeal), (1 - t) * 0.6), kStrokeWidth));
        painter.drawEllipse(c, radius, radius);
    }
    painter.restore();
}

void RipplePainter::setProgress(qreal progress)
{
    if (!decoration_painters::progressDiffers(_progress, progress))
        return;
    _progress = progress;
    emit progressChanged();
    update();
}

void RipplePainter::paint(QPainter* painter) { draw(*painter, size(), _progress); }
