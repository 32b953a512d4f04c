#pragma once

#include "app_export.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QQuickImageProvider>
#include <QString>
#include <QUrl>

#include <optional>

class QQmlEngine;

namespace avatar_frame {

// What an avatar's frame looks like: its box (a disc or a rounded square of
// `size`), the background gradient, the border drawn inside the box and the
// soft shadow reaching past it. Views with the same look share one picture.
struct APP_EXPORT FrameLook {
    qreal size = 0;
    qreal cornerRadius = 0;
    QColor backgroundFrom;
    QColor backgroundTo;
    QColor borderColor;
    qreal borderWidth = 0;
    bool shadow = false;
    QColor shadowColor;
    QPointF shadowOffset;
    qreal shadowBlur = 0;

    // How far the shadow's picture reaches past the box on every side.
    qreal shadowPad() const;
};

// The layer under the avatar's picture (shadow and background) and the one
// over it (the border): an "image://avatarframe/…" address naming the look,
// or an empty url when the layer draws nothing.
APP_EXPORT QUrl backUrl(const FrameLook& look);
APP_EXPORT QUrl borderUrl(const FrameLook& look);

// The layer a url's id names, drawn at `scale` pixels per point; a null
// image for an id that names none.
APP_EXPORT QImage paint(const QString& id, qreal scale);

} // namespace avatar_frame

// "image://avatarframe/<look>": an avatar frame's layer, painted once per
// look and size and shared through the pixmap cache by every view showing it.
class APP_EXPORT AvatarFrameImageProvider final : public QQuickImageProvider {
public:
    static constexpr char kProviderId[] = "avatarframe";

    AvatarFrameImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

    // Adds the provider to `engine` unless it has one already.
    static void install(QQmlEngine& engine);
};
