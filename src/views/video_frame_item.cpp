#include "views/video_frame_item.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QVideoFrame>
#include <QVideoSink>

VideoFrameItem::VideoFrameItem(QQuickItem* parent)
    : QQuickItem(parent)
    , _sink(new QVideoSink(this))
{
    setFlag(ItemHasContents, true);
    // Frames may be handed over on the player's own thread: drawn on this one.
    connect(_sink, &QVideoSink::videoFrameChanged, this, &VideoFrameItem::_take, Qt::QueuedConnection);
}

VideoFrameItem::~VideoFrameItem() = default;

QObject* VideoFrameItem::videoSink() const { return _sink; }

void VideoFrameItem::setCover(bool cover)
{
    if (cover == _cover)
        return;
    _cover = cover;
    _frameDirty = true;
    update();
    emit coverChanged();
}

void VideoFrameItem::setRadius(qreal radius)
{
    if (radius == _radius)
        return;
    _radius = radius;
    _frameDirty = true;
    update();
    emit radiusChanged();
}

void VideoFrameItem::_take(const QVideoFrame& frame)
{
    // The latest frame is the one to draw: an older one still queued is
    // not converted.
    if (!frame.isValid() || !(frame == _sink->videoFrame()))
        return;
    QImage image = frame.toImage();
    if (!image.isNull())
        showPicture(std::move(image));
}

void VideoFrameItem::showPicture(QImage picture)
{
    _frame = std::move(picture);
    _frameDirty = true;
    update();
    emit frameShown();
}

void VideoFrameItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        _frameDirty = true;
        update();
    }
}

QRectF VideoFrameItem::placement(const QSizeF& picture, const QRectF& box, bool cover)
{
    if (picture.isEmpty() || box.isEmpty())
        return {};
    const qreal sx = box.width() / picture.width();
    const qreal sy = box.height() / picture.height();
    const qreal scale = cover ? qMax(sx, sy) : qMin(sx, sy);
    const QSizeF shown = picture * scale;
    return { box.center() - QPointF(shown.width() / 2, shown.height() / 2), shown };
}

QImage VideoFrameItem::rounded(const QImage& picture, const QSize& size, const QRectF& placement, qreal radius)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    painter.setClipPath(shape);
    painter.drawImage(placement, picture);
    return out;
}

QSGNode* VideoFrameItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<QSGImageNode*>(old);
    const QRectF box = boundingRect();
    const QRectF target = placement(_frame.size(), box, _cover);
    if (_frame.isNull() || target.isEmpty() || !window()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        _frameDirty = true;
    }
    if (_radius > 0) {
        // Corners cut in the picture itself: drawn at the box's pixel size,
        // which every backend shows as it is.
        const qreal dpr = window()->effectiveDevicePixelRatio();
        const QSize pixels = (box.size() * dpr).toSize();
        if (_frameDirty && !pixels.isEmpty()) {
            const QRectF at(target.topLeft() * dpr, target.size() * dpr);
            node->setTexture(window()->createTextureFromImage(rounded(_frame, pixels, at, _radius * dpr)));
        }
        node->setRect(box);
        node->setSourceRect(QRectF(QPointF(0, 0), QSizeF(pixels)));
    } else {
        if (_frameDirty)
            node->setTexture(window()->createTextureFromImage(_frame));
        node->setRect(target.intersected(box));
        // Covering: the part of the picture inside the box.
        const qreal scale = target.width() / _frame.width();
        const QRectF visible = target.intersected(box);
        node->setSourceRect(QRectF((visible.topLeft() - target.topLeft()) / scale, visible.size() / scale));
    }
    _frameDirty = false;
    return node;
}
