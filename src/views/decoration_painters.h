#pragma once

// The vector decorations drawn behind and over the chat: the network's name
// as an ASCII-art banner, the idle channel's clock face and the expanding
// rings of a poke. Each item draws through a static draw() into any painter
// of a given size (the tests paint into a QImage) and asks for a new frame
// only when one of its inputs changed.
//
// Angles below are measured clockwise from the positive x axis with y
// growing downwards, as on screen: -π/2 points straight up.

#include "app_export.h"

#include <QColor>
#include <QQuickPaintedItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class QFont;
class QPainter;

namespace decoration_painters {

// Whether a new progress needs a new frame: a different value, or a value
// that is not a number on either side (NaN never equals itself).
APP_EXPORT bool progressDiffers(qreal before, qreal after);

} // namespace decoration_painters

// "Orbelnet" in six lines of block letters with a caption under it, filled
// with a diagonal gold, blue and red gradient and shown at 32 % opacity,
// centred in its box. Its font grows with the box (2.2 % of its width).
class APP_EXPORT AsciiBackgroundPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr qreal kFontScale = 0.022;
    static constexpr qreal kMaxWidthShare = 0.85;
    static constexpr qreal kOpacity = 0.32;

    explicit AsciiBackgroundPainter(QQuickItem* parent = nullptr);

    // The banner, line by line: six lines of letters of equal length, an
    // empty line, the caption and a last line of two blanks.
    static const QStringList& lines();
    // Bold, of "Courier New" or, where it is missing, "DejaVu Sans Mono":
    // fixed-pitch faces, so the banner's columns line up.
    static QFont font(qreal pixelSize);
    // The banner's box inside a box of `size` (empty when nothing is drawn).
    static QRectF textRect(const QSizeF& size);
    // Nothing for an empty box.
    static void draw(QPainter& painter, const QSizeF& size);

    void paint(QPainter* painter) override;
};

// A faint clock face: 60 ticks, the dial, an arc for what is left of the
// cycle (running clockwise from the top) and a hand at the arc's end, all
// in one colour at different strengths.
class APP_EXPORT ClockFacePainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The part of the cycle that has passed, 0 to 1.
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit ClockFacePainter(QQuickItem* parent = nullptr);

    // The dial's radius in a box of `size`; 0 or less draws nothing.
    static qreal radius(const QSizeF& size);
    // Nothing for a box without width or height.
    static void draw(QPainter& painter, const QSizeF& size, qreal progress, const QColor& color);

    qreal progress() const { return _progress; }
    void setProgress(qreal progress);
    QColor color() const { return _color; }
    void setColor(const QColor& color);

    void paint(QPainter* painter) override;

signals:
    void progressChanged();
    void colorChanged();

private:
    qreal _progress = 0;
    QColor _color = Qt::white;
};

// Three teal rings spreading from the centre, one after the other, fading
// as they grow to 0.8 of the box's longer side.
class APP_EXPORT RipplePainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // How far the ripple has run, 0 to 1; nothing is drawn at 0.
    Q_PROPERTY(qreal progress READ progress WRITE setProgress NOTIFY progressChanged)

public:
    static constexpr int kRings = 3;
    static constexpr qreal kRingDelay = 0.15;
    static constexpr qreal kStrokeWidth = 3;
    static constexpr QRgb kTeal = 0xFF009688;

    explicit RipplePainter(QQuickItem* parent = nullptr);

    // The standard ease-out curve: the cubic Bézier (0, 0), (0, 0),
    // (0.58, 1), (1, 1) read as y for x. x is limited to 0..1.
    static qreal easeOut(qreal x);
    // Ring `ring`'s own progress, 0..1 (0: not drawn).
    static qreal ringProgress(qreal progress, int ring);
    // Nothing when progress is not above 0.
    static void draw(QPainter& painter, const QSizeF& size, qreal progress);

    qreal progress() const { return _progress; }
    void setProgress(qreal progress);

    void paint(QPainter* painter) override;

signals:
    void progressChanged();

private:
    qreal _progress = 0;
};
