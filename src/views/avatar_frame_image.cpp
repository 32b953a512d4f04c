#include "views/avatar_frame_image.h"

#include <QCache>
#include <QLinearGradient>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace avatar_frame {
namespace {

constexpr qreal kMaxSide = 1024;

// Numbers go into the address rounded to hundredths: enough for the look,
// and equal looks give equal addresses.
QString number(qreal value)
{
    return QString::number(std::round(value * 100) / 100, 'g', 8);
}

QString colour(const QColor& color)
{
    return color.isValid() ? QString::number(color.rgba(), 16) : QStringLiteral("0");
}

QUrl address(const QStringList& parts)
{
    return QUrl(QStringLiteral("image://") + QString::fromLatin1(AvatarFrameImageProvider::kProviderId)
                + QLatin1Char('/') + parts.join(QLatin1Char('_')));
}

bool readNumber(const QString& text, qreal& out, qreal low, qreal high)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < low || value > high)
        return false;
    out = value;
    return true;
}

bool readColour(const QString& text, QColor& out)
{
    bool ok = false;
    const uint value = text.toUInt(&ok, 16);
    if (!ok)
        return false;
    out = QColor::fromRgba(value);
    return true;
}

// A rounded box as Rectangle draws it: the radius bounded by half the
// shorter side.
QPainterPath roundedBox(const QRectF& box, qreal radius)
{
    QPainterPath path;
    const qreal bounded = std::clamp<qreal>(radius, 0, std::min(box.width(), box.height()) / 2);
    path.addRoundedRect(box, bounded, bounded);
    return path;
}

QImage canvas(qreal side, qreal scale)
{
    const int pixels = std::max(1, int(std::ceil(side * scale)));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// "f_<size>_<radius>_<from>_<to>_<shadow colour>_<dx>_<dy>_<blur>": the
// shadow and the background, in a picture `shadowPad` larger on every side.
QImage paintBack(const QStringList& parts, qreal scale)
{
    if (parts.size() != 9)
        return {};
    FrameLook look;
    if (!readNumber(parts[1], look.size, 0.01, kMaxSide) || !readNumber(parts[2], look.cornerRadius, 0, kMaxSide)
        || !readColour(parts[3], look.backgroundFrom) || !readColour(parts[4], look.backgroundTo)
        || !readColour(parts[5], look.shadowColor) || !readNumber(parts[6], look.shadowOffset.rx(), -64, 64)
        || !readNumber(parts[7], look.shadowOffset.ry(), -64, 64) || !readNumber(parts[8], look.shadowBlur, 0, 64))
        return {};
    look.shadow = look.shadowColor.alpha() > 0;
    const qreal pad = look.shadowPad();
    QImage image = canvas(look.size + 2 * pad, scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.setPen(Qt::NoPen);
    const QRectF box(pad, pad, look.size, look.size);
    if (look.shadow) {
        // Rings that grow by one step each and share the shadow's opacity,
        // so the edge fades out over about `blur` points.
        const int steps = std::max(1, int(std::round(look.shadowBlur / 2)));
        QColor ring = look.shadowColor;
        ring.setAlphaF(look.shadowColor.alphaF() / steps);
        for (int i = 0; i < steps; ++i) {
            const qreal spread = (i + 1) * look.shadowBlur / (2 * steps);
            const QRectF shadowBox = box.translated(look.shadowOffset).adjusted(-spread, -spread, spread, spread);
            painter.fillPath(roundedBox(shadowBox, look.cornerRadius + spread), ring);
        }
    }
    if (look.backgroundFrom.alpha() > 0 || look.backgroundTo.alpha() > 0) {
        QLinearGradient gradient(box.topLeft(), box.bottomLeft());
        gradient.setColorAt(0, look.backgroundFrom);
        gradient.setColorAt(1, look.backgroundTo);
        painter.fillPath(roundedBox(box, look.cornerRadius), gradient);
    }
    return image;
}

// "b_<size>_<radius>_<colour>_<width>": the border, inside the box.
QImage paintBorder(const QStringList& parts, qreal scale)
{
    if (parts.size() != 5)
        return {};
    qreal size = 0;
    qreal radius = 0;
    QColor color;
    qreal width = 0;
    if (!readNumber(parts[1], size, 0.01, kMaxSide) || !readNumber(parts[2], radius, 0, kMaxSide)
        || !readColour(parts[3], color) || !readNumber(parts[4], width, 0.01, kMaxSide))
        return {};
    QImage image = canvas(size, scale);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    const QRectF box(0, 0, size, size);
    const qreal inset = std::min(width, size / 2);
    // The ring between the box and the box shrunk by the border's width.
    QPainterPath ring = roundedBox(box, radius);
    ring.addPath(roundedBox(box.adjusted(inset, inset, -inset, -inset), std::max<qreal>(radius - inset, 0)));
    ring.setFillRule(Qt::OddEvenFill);
    painter.fillPath(ring, color);
    return image;
}

} // namespace

qreal FrameLook::shadowPad() const
{
    if (!shadow)
        return 0;
    return std::ceil(shadowBlur / 2 + std::max(std::abs(shadowOffset.x()), std::abs(shadowOffset.y()))) + 1;
}

QUrl backUrl(const FrameLook& look)
{
    const bool background = look.backgroundFrom.alpha() > 0 || look.backgroundTo.alpha() > 0;
    if (look.size <= 0 || (!background && !look.shadow))
        return {};
    return address({ QStringLiteral("f"), number(look.size), number(look.cornerRadius), colour(look.backgroundFrom),
                     colour(look.backgroundTo), look.shadow ? colour(look.shadowColor) : QStringLiteral("0"),
                     number(look.shadowOffset.x()), number(look.shadowOffset.y()), number(look.shadowBlur) });
}

QUrl borderUrl(const FrameLook& look)
{
    if (look.size <= 0 || look.borderWidth <= 0 || look.borderColor.alpha() == 0)
        return {};
    return address({ QStringLiteral("b"), number(look.size), number(look.cornerRadius), colour(look.borderColor),
                     number(look.borderWidth) });
}

QImage paint(const QString& id, qreal scale)
{
    if (!std::isfinite(scale) || scale <= 0 || scale > 8)
        return {};
    const QStringList parts = id.split(QLatin1Char('_'));
    if (parts.first() == QLatin1String("f"))
        return paintBack(parts, scale);
    if (parts.first() == QLatin1String("b"))
        return paintBorder(parts, scale);
    return {};
}

} // namespace avatar_frame

AvatarFrameImageProvider::AvatarFrameImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

// The Image asks for its pixel width; the look is in points, so the ratio
// is the scale to paint at (1 when it asks for nothing).
namespace {

// Layers painted, by look and asked width. A list makes its rows again and
// again as they scroll by (a flooded channel, every frame), each avatar
// asking for the few layers of its sender's look; the engine's pixmap
// cache keeps a picture only while some view holds it.
struct PaintedFrames {
    static constexpr qsizetype kMaxBytes = 8 * 1024 * 1024;
    QMutex mutex;
    QCache<QString, QImage> images { kMaxBytes };
};

PaintedFrames& paintedFrames()
{
    static PaintedFrames frames;
    return frames;
}

} // namespace

QImage AvatarFrameImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    PaintedFrames& frames = paintedFrames();
    const QString key = QString::number(requestedSize.width()) + QLatin1Char('/') + id;
    QImage image;
    {
        QMutexLocker lock(&frames.mutex);
        if (const QImage* painted = frames.images.object(key))
            image = *painted;
    }
    if (image.isNull()) {
        image = avatar_frame::paint(id, 1);
        if (!image.isNull() && requestedSize.width() > 0 && requestedSize.width() != image.width())
            image = avatar_frame::paint(id, qreal(requestedSize.width()) / image.width());
        if (!image.isNull()) {
            QMutexLocker lock(&frames.mutex);
            frames.images.insert(key, new QImage(image), std::max<qsizetype>(1, image.sizeInBytes()));
        }
    }
    if (size)
        *size = image.size();
    return image;
}

void AvatarFrameImageProvider::install(QQmlEngine& engine)
{
    const QString id = QString::fromLatin1(kProviderId);
    if (!engine.imageProvider(id))
        engine.addImageProvider(id, new AvatarFrameImageProvider);
}
