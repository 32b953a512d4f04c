#pragma once

// The coloured ring around an avatar: one circle stroked with a sweep of
// the colour, a lighter tint, the colour, a darker shade and the colour
// again, going clockwise from the right-hand side. The painter never turns
// the ring itself; the ring view rotates the painted item.

#include "app_export.h"

#include <QColor>
#include <QHash>
#include <QPen>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class APP_EXPORT SpinningRingPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)

public:
    static constexpr qreal kStrokeWidth = 2.5;
    // The cache is emptied when it holds more than this and a new look comes.
    static constexpr int kCacheLimit = 64;
    static constexpr qreal kTint = 0.35;

    explicit SpinningRingPainter(QQuickItem* parent = nullptr);

    QColor color() const { return _color; }
    void setColor(const QColor& color);
    qreal strokeWidth() const { return _strokeWidth; }
    void setStrokeWidth(qreal width);

    void paint(QPainter* painter) override;
    // Draws the ring for a box of `size` into `painter`.
    static void paintRing(QPainter& painter, const QSizeF& size, const QColor& color, qreal strokeWidth);

    // The stroke for a colour, box and stroke width: built once per look
    // and kept in the process-wide cache.
    static QPen _paintFor(const QColor& color, const QSizeF& size, qreal strokeWidth);
    // The colour with its HSL lightness moved by `delta`, limited to 0..1.
    static QColor _shifted(const QColor& color, qreal delta);
    static QHash<QString, QPen>& _paintCache();

signals:
    void colorChanged();
    void strokeWidthChanged();

private:
    QColor _color = QColor(0xFF, 0xD7, 0x00);
    qreal _strokeWidth = kStrokeWidth;
};
