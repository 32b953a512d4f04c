#pragma once

#include "app_export.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class GifFrameSource;
class RemoteContentFetcher;
class SharedTicker;

// An animated GIF drawn from its bytes, frame by frame, on the shared
// 100 ms picture tick instead of an animation clock of its own: frames are
// decoded here at a bounded width (three times `size`, or with
// `decodeForBox` what covers the drawn box on this screen; never wider than
// the picture itself), each is held at
// least 100 ms (frames of shorter or zero duration included), and the view
// listens to the tick only while it animates. Views showing the same bytes
// at the same width share one decoder and one frame, so a screen full of
// the same animated emoji decodes each frame once and moves in step.
//
// Data that is not a GIF, is larger than 8 MiB or wider or taller than
// 2048 px, or whose first frame cannot be decoded is refused: `failed`
// turns true and the view draws nothing, so its user shows something else.
// A GIF that breaks off later keeps its last good frame and stops.
//
// With `url` set the GIF is fetched from that address instead (bytes are
// then ignored), through the fetcher of remote content (its address rules,
// 12 s and size limits; views of the same address share one request), or
// read from a "data:…;base64," address. A body that is no GIF we play but
// is a picture is drawn still (`failed`, not `broken`); when nothing can be
// drawn `broken` turns true. The same address set again loads nothing.
//
// Every load takes a new generation; work still under way for an older
// one drops its result when it arrives.
class APP_EXPORT PacedGifImage : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY bytesChanged)
    // The address of the GIF; when set, `bytes` is ignored.
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    // Nothing can be shown for `url`: no answer, a failed status, or a body
    // that is no picture.
    Q_PROPERTY(bool broken READ broken NOTIFY brokenChanged)
    // Edge of the square the frame covers, in logical pixels.
    Q_PROPERTY(qreal size READ edgeSize WRITE setEdgeSize NOTIFY edgeSizeChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY failedChanged)
    // Corners cut round in the drawn picture (0: square).
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // A frame is on screen.
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY hasFrameChanged)
    // The tick to pace on; none: the application's picture tick.
    Q_PROPERTY(QObject* ticker READ ticker WRITE setTicker NOTIFY tickerChanged)
    // Frames are decoded at what the drawn box needs on this screen (the
    // view's width and height, covered, times the window's device pixel
    // ratio) instead of three times `size`: a grid of thumbnails then holds
    // no more pixels than it shows.
    Q_PROPERTY(bool decodeForBox READ decodeForBox WRITE setDecodeForBox NOTIFY decodeForBoxChanged)

public:
    static constexpr qint64 kMinFrameMs = 100;
    static constexpr qsizetype kMaxBytes = 8 * 1024 * 1024;
    static constexpr int kMaxSide = 2048;
    static constexpr int kDecodeScale = 3;

    explicit PacedGifImage(QQuickItem* parent = nullptr);
    ~PacedGifImage() override;

    // More than 6 bytes beginning with "GIF8".
    static bool looksLikeGif(const QByteArray& bytes);
    // The decoding width for an edge: 3 × size rounded; 0 (the picture's own
    // width) for a size that is not positive; none when no width can be
    // formed.
    static std::optional<int> targetWidth(qreal size);
    // The decoding width that lets a picture of `picture` pixels cover a
    // `box` of logical pixels at `dpr` device pixels each: the box's width,
    // or more for a picture wider than the box in proportion, rounded up.
    // A picture of unknown size takes the box's width; none for an empty
    // box or a ratio that is not positive.
    static std::optional<int> boxDecodeWidth(const QSizeF& box, const QSize& picture, qreal dpr);

    QByteArray bytes() const { return _bytes; }
    void setBytes(const QByteArray& bytes);
    qreal edgeSize() const { return _size; }
    void setEdgeSize(qreal size);
    bool failed() const { return _failed; }
    QString url() const { return _url; }
    void setUrl(const QString& url);
    bool broken() const { return _broken; }
    qreal radius() const { return _radius; }
    void setRadius(qreal radius);
    bool hasFrame() const { return !_frame.isNull(); }
    QObject* ticker() const;
    void setTicker(QObject* ticker);
    bool decodeForBox() const { return _decodeForBox; }
    void setDecodeForBox(bool on);

    // The frame on screen (none while loading or after a failure).
    QImage frame() const { return _frame; }
    // Whether the same decoder shows `other`'s frames.
    bool sharesDecoderWith(const PacedGifImage& other) const;

    // The fetcher addresses are loaded through; none: the process's.
    static void setFetcher(RemoteContentFetcher* fetcher);
    // The bytes of a "data:<type>;base64,<payload>" address; none when it
    // is not one or its payload is not Base64.
    static std::optional<QByteArray> dataAddressBytes(const QString& address);

    // The frame machinery; public for the tests.
    // Decodes `bytes` and starts its frames, under `gen` when the caller
    // took the generation already, else under a new one.
    void _decode(const QByteArray& bytes, std::optional<quint64> gen = std::nullopt);
    // Asks for the next frame (the current one while it is not yet due).
    void _advance();
    void _onTicker();
    void _listen();
    void _unlisten();
    // Fetches `url` and plays what it answers.
    void _loadNetwork(const QString& url);
    quint64 _generation() const { return _gen; }
    bool _advancing() const { return _isAdvancing; }
    bool _listening() const { return _isListening; }
    // How many frame textures the scene graph holds for paced GIFs, all
    // windows together (views showing the same picture share one).
    static qsizetype _sharedTextureCount();

signals:
    void bytesChanged();
    void urlChanged();
    void brokenChanged();
    void edgeSizeChanged();
    void failedChanged();
    void tickerChanged();
    void radiusChanged();
    void hasFrameChanged();
    void decodeForBoxChanged();
    // A new frame went on screen.
    void frameShown();

protected:
    void componentComplete() override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    SharedTicker& _effectiveTicker() const;
    // The same source again (another width or tick): drops the frames and
    // decodes what is at hand, without fetching an address again.
    void _reload();
    // The width to decode a picture of `own` pixels at (0: its own width);
    // none when no width can be formed.
    std::optional<int> _decodeWidth(const QSize& own) const;
    qreal _devicePixelRatio() const;
    void _invalidate();
    void _fail(quint64 gen);
    void _setFailed(bool failed);
    void _setBroken(bool broken);
    // The fetched body drawn as a still picture, or broken.
    void _showStill();
    void _setFrame(QImage frame);

    enum class Fetch {
        None,    // no address loaded
        Loading, // under way
        Done,    // answered 200: `_body`
        Failed,  // no usable answer
    };

    QByteArray _bytes;
    QString _url;
    // The address the body belongs to (or is being fetched for).
    QString _loadingUrl;
    Fetch _fetch = Fetch::None;
    QByteArray _body;
    bool _broken = false;
    qreal _size = 0;
    qreal _radius = 0;
    bool _decodeForBox = false;
    // What the current frames were decoded from and at: a new box that asks
    // for another width decodes them again.
    QSize _ownSize;
    int _decodedWidth = -1;
    QPointer<SharedTicker> _ticker;
    QPointer<SharedTicker> _registeredOn;

    std::shared_ptr<GifFrameSource> _codec;
    QImage _frame;
    bool _frameDirty = false;
    quint64 _gen = 0;
    bool _failed = false;
    bool _isAdvancing = false;
    bool _isListening = false;
    bool _mounted = true;
};
