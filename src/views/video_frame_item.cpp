/*
 * Turns decoded video frames into images and draws them through an image node of the scene graph.
 * A frame reaches the sink, is queued to the item's thread, converted to RGB and stored as the
 * current picture; the next updatePaintNode() uploads it as a texture. Changes of picture, size,
 * cover or radius mark the picture dirty and request a repaint, so a texture is rebuilt only when
 * its content may differ. With rounded corners the texture is the whole box already composed;
 * without them it is the raw picture, and the node's rectangles do the fitting and cropping.
 */
#include "views/video_frame_item.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QVideoFrame>
#include <QVideoSink>

#include <algorithm>

namespace {

// Fixed-point (x256) factors from Y'CbCr to R'G'B'.
struct YCbCrFactors {
    int y;
    int yOffset;
    int crToR;
    int cbToG;
    int crToG;
    int cbToB;
};

// Any colour space other than BT.709 gets the second set of factors, and any range not marked full
// counts as limited, where luma starts at 16.
YCbCrFactors factorsFor(const QVideoFrameFormat& format)
{
    const bool bt709 = format.colorSpace() == QVideoFrameFormat::ColorSpace_BT709;
    if (format.colorRange() == QVideoFrameFormat::ColorRange_Full)
        return bt709 ? YCbCrFactors { 256, 0, 403, 48, 120, 475 } : YCbCrFactors { 256, 0, 359, 88, 183, 454 };
    return bt709 ? YCbCrFactors { 298, 16, 459, 55, 136, 541 } : YCbCrFactors { 298, 16, 409, 100, 208, 516 };
}

inline int clampByte(int v) { return std::clamp(v, 0, 255); }

} // namespace

QImage VideoFrameItem::picture(const QVideoFrame& source)
{
    const QVideoFrameFormat::PixelFormat format = source.pixelFormat();
    const bool planar = format == QVideoFrameFormat::Format_YUV420P || format == QVideoFrameFormat::Format_YV12;
    const bool interleaved = format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21;
    const QVideoFrameFormat surface = source.surfaceFormat();
    if ((!planar && !interleaved) || source.rotationAngle() != QVideoFrame::Rotation0 || source.mirrored()
        || surface.scanLineDirection() != QVideoFrameFormat::TopToBottom)
        return source.toImage();
    // Mapping needs a non-const frame; the copy shares the source's buffer, so no pixels are
    // duplicated.
    QVideoFrame frame(source);
    if (!frame.map(QVideoFrame::ReadOnly))
        return source.toImage();
    const int width = frame.width();
    const int height = frame.height();
    QImage out(width, height, QImage::Format_RGB32);
    if (out.isNull()) {
        frame.unmap();
        return {};
    }
    const YCbCrFactors f = factorsFor(surface);
    const uchar* yPlane = frame.bits(0);
    const int yStride = frame.bytesPerLine(0);
    // Planar: Cb and Cr each a plane (YV12 has Cr first). Interleaved: one
    // plane of pairs (NV21 has Cr first).
    const bool crFirst = format == QVideoFrameFormat::Format_YV12 || format == QVideoFrameFormat::Format_NV21;
    // Interleaved frames use plane 1 for both components and tell them apart by the start offsets
    // cbAt and crAt below.
    const uchar* cbPlane = frame.bits(planar ? (crFirst ? 2 : 1) : 1);
    const uchar* crPlane = frame.bits(planar ? (crFirst ? 1 : 2) : 1);
    const int cbStride = frame.bytesPerLine(planar ? (crFirst ? 2 : 1) : 1);
    const int crStride = frame.bytesPerLine(planar ? (crFirst ? 1 : 2) : 1);
    const int chromaStep = planar ? 1 : 2;
    const int cbAt = planar ? 0 : (crFirst ? 1 : 0);
    const int crAt = planar ? 0 : (crFirst ? 0 : 1);
    for (int row = 0; row < height; ++row) {
        const uchar* ys = yPlane + row * yStride;
        // Each 2x2 block of pixels shares one chroma sample. In NV12, the pixel at x 5, row 3
        // reads chroma row 1, byte 4 for Cb and byte 5 for Cr.
        const uchar* cbs = cbPlane + (row / 2) * cbStride + cbAt;
        const uchar* crs = crPlane + (row / 2) * crStride + crAt;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(row));
        for (int x = 0; x < width; ++x) {
            // Adding 128, half of 256, makes the later shift by 8 round to nearest. Limited-range
            // white, Y 235 with neutral chroma, gives 298 * 219 + 128 = 65390, which shifts down
            // to 255. Strong chroma can leave the byte range, hence the clamping.
            const int c = f.y * (ys[x] - f.yOffset) + 128;
            const int d = cbs[(x / 2) * chromaStep] - 128;
            const int e = crs[(x / 2) * chromaStep] - 128;
            line[x] = qRgb(clampByte((c + f.crToR * e) >> 8), clampByte((c - f.cbToG * d - f.crToG * e) >> 8),
                           clampByte((c + f.cbToB * d) >> 8));
        }
    }
    frame.unmap();
    return out;
}

VideoFrameItem::VideoFrameItem(QQuickItem* parent)
    : QQuickItem(parent)
    , _sink(new QVideoSink(this))
{
    // Without this flag the scene graph would not call updatePaintNode().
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
    // With rounded corners the placement is baked into the texture, so a repaint alone would show
    // the old fit.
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
    QImage image = picture(frame);
    // A failed conversion leaves the previous picture on screen.
    if (!image.isNull())
        showPicture(std::move(image));
}

void VideoFrameItem::showPicture(QImage picture)
{
    _frame = std::move(picture);
    _frameDirty = true;
    update();
    // Also the change signal of hasFrame; it is sent once the picture is stored, before the
    // repaint that was just requested.
    emit frameShown();
}

void VideoFrameItem::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Moving the item needs no new texture, but a rounded one is built for an exact box size.
    if (newGeometry.size() != oldGeometry.size()) {
        _frameDirty = true;
        update();
    }
}

QRectF VideoFrameItem::placement(const QSizeF& picture, const QRectF& box, bool cover)
{
    // Also keeps the divisions below away from zero.
    if (picture.isEmpty() || box.isEmpty())
        return {};
    const qreal sx = box.width() / picture.width();
    const qreal sy = box.height() / picture.height();
    // A 400x200 picture in a 100x100 box has scales 0.25 and 0.5. Fitted, it takes 0.25 and lands
    // at (0, 25) as 100x50; covering, it takes 0.5 and lands at (-50, 0) as 200x100.
    const qreal scale = cover ? qMax(sx, sy) : qMin(sx, sy);
    const QSizeF shown = picture * scale;
    return { box.center() - QPointF(shown.width() / 2, shown.height() / 2), shown };
}

QImage VideoFrameItem::rounded(const QImage& picture, const QSize& size, const QRectF& placement, qreal radius)
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    // Whatever the picture does not reach, the cut corners and any letterbox bars, stays
    // transparent.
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
        // Returning null takes the item's drawing away, so the old node has to be deleted here.
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        // The node deletes its texture when it is given another or is destroyed itself.
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        // A new node has no texture yet, even if the picture has not changed since the last
        // upload.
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
        // Maps the visible part back to picture pixels: the covering 400x200 example, placed at
        // (-50, 0) with scale 0.5, shows the source area from (100, 0) sized 200x200.
        node->setSourceRect(QRectF((visible.topLeft() - target.topLeft()) / scale, visible.size() / scale));
    }
    _frameDirty = false;
    return node;
}
