/*
 * Strokes a circle with a conical gradient pen, sized to stay inside the item's box. The setters
 * request a repaint, paint hands the item's values to the static paintRing, and that takes its pen
 * from _paintFor, which builds it on the first use of a look and then reads it from a shared
 * cache.
 */
#include "spinning_ring_painter.h"

#include <QConicalGradient>
#include <QPainter>

#include <algorithm>

SpinningRingPainter::SpinningRingPainter(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SpinningRingPainter::setColor(const QColor& color)
{
    if (color == _color)
        return;
    _color = color;
    emit colorChanged();
    update();
}

void SpinningRingPainter::setStrokeWidth(qreal width)
{
    if (qFuzzyCompare(width, _strokeWidth))
        return;
    _strokeWidth = width;
    emit strokeWidthChanged();
    update();
}

void SpinningRingPainter::paint(QPainter* painter)
{
    paintRing(*painter, size(), _color, _strokeWidth);
}

void SpinningRingPainter::paintRing(QPainter& painter, const QSizeF& size, const QColor& color, qreal strokeWidth)
{
    // The stroke is centred on the circle, so half of it is taken off: a box of 45 with a stroke
    // of 2.5 gives 21.25, and the outer edge lands at 22.5.
    const qreal radius = std::min(size.width(), size.height()) / 2 - strokeWidth / 2;
    // Written as a negation so that a NaN radius is refused too.
    if (!(radius > 0) || !color.isValid())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(_paintFor(color, size, strokeWidth));
    painter.drawEllipse(QPointF(size.width() / 2, size.height() / 2), radius, radius);
    painter.restore();
}

QColor SpinningRingPainter::_shifted(const QColor& color, qreal delta)
{
    const QColor hsl = color.toHsl();
    // Clamped because the shift can leave the range: a lightness of 0.8 plus 0.35 becomes 1, not
    // 1.15.
    const qreal lightness = std::clamp(hsl.lightnessF() + delta, 0.0, 1.0);
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness, hsl.alphaF()).toRgb();
}

QHash<QString, QPen>& SpinningRingPainter::_paintCache()
{
    static QHash<QString, QPen> cache;
    return cache;
}

QPen SpinningRingPainter::_paintFor(const QColor& color, const QSizeF& size, qreal strokeWidth)
{
    // The box size belongs in the key because the gradient's centre, fixed inside the pen, depends
    // on it.
    const QString key = QString::number(color.rgba()) + u'|' + QString::number(size.width()) + u'x'
        + QString::number(size.height()) + u'|' + QString::number(strokeWidth);
    QHash<QString, QPen>& cache = _paintCache();
    if (const auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    // The sweep runs clockwise on screen (y down) from the positive x axis:
    // colour, lighter, colour, darker, colour. Qt's conical gradient runs
    // counter-clockwise from its start angle, so a clockwise fraction t
    // sits at the position 1 − t.
    const QColor lighter = _shifted(color, kTint);
    const QColor darker = _shifted(color, -kTint);
    QConicalGradient sweep(QPointF(size.width() / 2, size.height() / 2), 0);
    sweep.setColorAt(0.0, color);
    // Position 0.25 is the top of the ring and 0.75 the bottom, so the darker shade sits above and
    // the lighter one below.
    sweep.setColorAt(0.25, darker);
    sweep.setColorAt(0.5, color);
    sweep.setColorAt(0.75, lighter);
    sweep.setColorAt(1.0, color);
    QPen pen(QBrush(sweep), strokeWidth);
    pen.setCapStyle(Qt::FlatCap);

    // Checked before the insert, so the cache can reach 65 entries before it is emptied.
    if (cache.size() > kCacheLimit)
        cache.clear();
    cache.insert(key, pen);
    return pen;
}
