/*
 * Keeps one zoom scale between limits derived on demand from the stored image and screen sizes.
 * Wheel and pinch both end in setScale, which clamps and marks the zoom as the user's; a size
 * change goes through _limitsChanged, which refits or clamps the scale.
 */
#include "controls/full_screen_image_state.h"

#include <cmath>

FullScreenImageState::FullScreenImageState(QObject* parent)
    : QObject(parent)
{
}

void FullScreenImageState::setImageSize(const QSizeF& size)
{
    if (size == _image)
        return;
    _image = size;
    _limitsChanged();
}

void FullScreenImageState::setScreenSize(const QSizeF& size)
{
    if (size == _screen)
        return;
    _screen = size;
    _limitsChanged();
}

qreal FullScreenImageState::fitScale(const QSizeF& image, const QSizeF& screen)
{
    if (image.isEmpty() || screen.isEmpty())
        return 1;
    // The tighter side decides: a 4000×3000 image on a 1000×900 screen gives min(0.25, 0.3) =
    // 0.25, while coverScale gives 0.3.
    return qMin(screen.width() / image.width(), screen.height() / image.height());
}

qreal FullScreenImageState::coverScale(const QSizeF& image, const QSizeF& screen)
{
    if (image.isEmpty() || screen.isEmpty())
        return 1;
    return qMax(screen.width() / image.width(), screen.height() / image.height());
}

void FullScreenImageState::setScale(qreal scale)
{
    if (!std::isfinite(scale))
        return;
    // Set even when the clamped scale turns out unchanged, so later resizes stop refitting the
    // picture.
    _zoomed = true;
    const qreal kept = qBound(minScale(), scale, maxScale());
    if (qFuzzyCompare(kept, _scale))
        return;
    _scale = kept;
    emit scaleChanged();
}

void FullScreenImageState::wheel(int angleDelta)
{
    if (angleDelta == 0)
        return;
    // The power makes turns symmetric: 120 multiplies by 1.25, -120 by 0.8, and a fine 60 by about
    // 1.118.
    setScale(_scale * std::pow(kWheelNotchFactor, angleDelta / 120.0));
}

void FullScreenImageState::pinch(qreal startScale, qreal factor) { setScale(startScale * factor); }

void FullScreenImageState::_limitsChanged()
{
    emit limitsChanged();
    // Until the user zoomed, the picture stays fitted (the window may
    // still be resizing); after it, the scale only stays inside the limits.
    const qreal kept = _zoomed ? qBound(minScale(), _scale, maxScale()) : minScale();
    if (!qFuzzyCompare(kept, _scale)) {
        _scale = kept;
        emit scaleChanged();
    }
}
