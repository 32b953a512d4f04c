#pragma once

#include "app_export.h"

#include <QObject>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

// The zoom of the full-screen image page: the picture starts fitted inside
// the screen; pinch and wheel zoom it from that scale up to twice the scale
// at which it covers the screen.
class APP_EXPORT FullScreenImageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QSizeF imageSize READ imageSize WRITE setImageSize NOTIFY limitsChanged)
    Q_PROPERTY(QSizeF screenSize READ screenSize WRITE setScreenSize NOTIFY limitsChanged)
    Q_PROPERTY(qreal minScale READ minScale NOTIFY limitsChanged)
    Q_PROPERTY(qreal maxScale READ maxScale NOTIFY limitsChanged)
    // The scale the picture is drawn at; follows the limits until zoomed.
    Q_PROPERTY(qreal scale READ scale WRITE setScale NOTIFY scaleChanged)

public:
    // One wheel notch (120 eighths of a degree) zooms by this factor.
    static constexpr qreal kWheelNotchFactor = 1.25;

    explicit FullScreenImageState(QObject* parent = nullptr);

    QSizeF imageSize() const { return _image; }
    void setImageSize(const QSizeF& size);
    QSizeF screenSize() const { return _screen; }
    void setScreenSize(const QSizeF& size);

    static qreal fitScale(const QSizeF& image, const QSizeF& screen);
    static qreal coverScale(const QSizeF& image, const QSizeF& screen);
    qreal minScale() const { return fitScale(_image, _screen); }
    qreal maxScale() const { return 2 * coverScale(_image, _screen); }

    qreal scale() const { return _scale; }
    // Kept inside the limits.
    void setScale(qreal scale);
    // A wheel turn of `angleDelta` (eighths of a degree, positive away from
    // the user: zoom in).
    Q_INVOKABLE void wheel(int angleDelta);
    // A pinch: `factor` times the scale the pinch started from.
    Q_INVOKABLE void pinch(qreal startScale, qreal factor);

signals:
    void limitsChanged();
    void scaleChanged();

private:
    void _limitsChanged();

    QSizeF _image;
    QSizeF _screen;
    qreal _scale = 1;
    bool _zoomed = false;
};
