#pragma once

#include "app_export.h"

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QVideoSink;
class QVideoFrame;

// A video's picture drawn as an image: the frames a player hands to this
// item's sink, fitted inside the item (letterboxed) or covering it, with
// optionally rounded corners. Unlike VideoOutput it draws with every scene
// graph backend, the software one included.
class APP_EXPORT VideoFrameItem : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* videoSink READ videoSink CONSTANT)
    Q_PROPERTY(bool cover READ cover WRITE setCover NOTIFY coverChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // A frame is on screen.
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY frameShown)

public:
    explicit VideoFrameItem(QQuickItem* parent = nullptr);
    ~VideoFrameItem() override;

    QObject* videoSink() const;
    bool cover() const { return _cover; }
    void setCover(bool cover);
    qreal radius() const { return _radius; }
    void setRadius(qreal radius);
    bool hasFrame() const { return !_frame.isNull(); }
    QImage frame() const { return _frame; }

    // Where a picture of `picture` size goes in `box`: centred, fitted
    // inside it or covering it.
    static QRectF placement(const QSizeF& picture, const QRectF& box, bool cover);
    // `picture` drawn into an image of `size` at `placement`, its corners cut
    // round with `radius`.
    static QImage rounded(const QImage& picture, const QSize& size, const QRectF& placement, qreal radius);
    // A frame as a picture. The 8-bit 4:2:0 formats decoders hand out are
    // converted here on the CPU; QVideoFrame::toImage() would open a GL
    // context of its own and read every frame back from it, which on a
    // software GL costs tens of milliseconds a frame. Any other frame, and
    // one turned, mirrored or stored bottom up, goes through toImage().
    static QImage picture(const QVideoFrame& frame);

signals:
    void coverChanged();
    void radiusChanged();
    void frameShown();

protected:
    // Puts `picture` on screen in place of the one shown.
    void showPicture(QImage picture);
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void _take(const QVideoFrame& frame);

    QVideoSink* _sink; // child
    QImage _frame;
    bool _frameDirty = false;
    bool _cover = false;
    qreal _radius = 0;
};
