#include "views/paced_gif_image.h"

#include "services/remote_content_fetcher.h"
#include "services/shared_ticker.h"
#include "utils/time_source.h"
#include "views/emoji_remote_images.h"
#include "views/video_frame_item.h"

#include <QBuffer>
#include <QHash>
#include <QImageReader>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

// One GIF's decoder at one width, with the frame it shows, shared by every
// view of the same bytes at that width on the same ticker. Frame requests
// are answered on the next turn of the event loop: while the current frame
// is not yet due every asker gets it, once due the next frame is decoded
// once for all of them. After the last frame it starts again at the first.
class GifFrameSource : public QObject, public std::enable_shared_from_this<GifFrameSource> {
public:
    using Done = std::function<void(std::optional<QImage>)>;

    // The shared decoder; none when the bytes give no first frame.
    static std::shared_ptr<GifFrameSource> obtain(const QByteArray& bytes, int width, SharedTicker& ticker);

    ~GifFrameSource() override;

    // When the frame on screen may be replaced (monotonic ms).
    qint64 nextFrameAt() const { return _nextFrameAt; }
    qint64 now() const { return _ticker ? _ticker->time().monotonicMs() : 0; }
    // Whether there is more than one frame.
    bool animates() const { return _frameCount != 1; }
    // Calls `done` (unless `context` is gone by then) with the frame to
    // show, or none when the next frame cannot be decoded.
    void requestFrame(QObject* context, Done done);

private:
    struct Key {
        const void* ticker = nullptr;
        int width = 0;
        QByteArray bytes;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.ticker, key.width, key.bytes); }
    static QHash<Key, std::weak_ptr<GifFrameSource>>& registry();

    GifFrameSource(Key key, SharedTicker& ticker);
    bool _start();
    void _open();
    // The next frame and how long it wants to stay, in ms.
    std::optional<std::pair<QImage, int>> _readNext();
    void _answer();

    struct Waiter {
        QPointer<QObject> context;
        Done done;
    };

    Key _key;
    QPointer<SharedTicker> _ticker;
    std::unique_ptr<QBuffer> _buffer;
    std::unique_ptr<QImageReader> _reader;
    int _frameCount = 0;
    int _readInPass = 0;
    QImage _frame;
    qint64 _nextFrameAt = 0;
    bool _pending = false;
    std::vector<Waiter> _waiters;
};

namespace {

qint64 holdFor(int durationMs)
{
    return qMax<qint64>(durationMs, PacedGifImage::kMinFrameMs);
}

// The picture's size from its header, without decoding a frame: the
// logical screen of the GIF header and what the reader reports (they differ
// when the screen is given as 0); invalid when either cannot be read.
QSize headerSize(const QByteArray& bytes)
{
    if (bytes.size() < 10)
        return {};
    const auto le16 = [&bytes](int at) { return int(quint8(bytes[at])) | (int(quint8(bytes[at + 1])) << 8); };
    const QSize screen(le16(6), le16(8));
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "gif");
    const QSize read = reader.size();
    if (!read.isValid())
        return {};
    return read.expandedTo(screen);
}

QPointer<RemoteContentFetcher>& fetcherOverride()
{
    static QPointer<RemoteContentFetcher> fetcher;
    return fetcher;
}

} // namespace

QHash<GifFrameSource::Key, std::weak_ptr<GifFrameSource>>& GifFrameSource::registry()
{
    static QHash<Key, std::weak_ptr<GifFrameSource>> sources;
    return sources;
}

std::shared_ptr<GifFrameSource> GifFrameSource::obtain(const QByteArray& bytes, int width, SharedTicker& ticker)
{
    Key key { &ticker, width, bytes };
    if (const auto it = registry().constFind(key); it != registry().cend()) {
        if (auto shared = it->lock(); shared && shared->_ticker)
            return shared;
    }
    std::shared_ptr<GifFrameSource> source(new GifFrameSource(key, ticker));
    if (!source->_start())
        return nullptr;
    registry().insert(std::move(key), source);
    return source;
}

GifFrameSource::GifFrameSource(Key key, SharedTicker& ticker)
    : _key(std::move(key))
    , _ticker(&ticker)
{
}

GifFrameSource::~GifFrameSource()
{
    const auto it = registry().find(_key);
    if (it != registry().end() && it->expired())
        registry().erase(it);
}

bool GifFrameSource::_start()
{
    {
        QBuffer buffer;
        buffer.setData(_key.bytes);
        QImageReader counter(&buffer, "gif");
        _frameCount = counter.imageCount();
    }
    _open();
    const auto first = _readNext();
    if (!first)
        return false;
    _frame = first->first;
    _nextFrameAt = now() + holdFor(first->second);
    return true;
}

void GifFrameSource::_open()
{
    _reader.reset();
    _buffer = std::make_unique<QBuffer>();
    _buffer->setData(_key.bytes);
    _buffer->open(QIODevice::ReadOnly);
    _reader = std::make_unique<QImageReader>(_buffer.get(), "gif");
    _readInPass = 0;
}

std::optional<std::pair<QImage, int>> GifFrameSource::_readNext()
{
    const bool passDone = _frameCount > 0 ? _readInPass >= _frameCount : !_reader->canRead();
    if (passDone) {
        if (_readInPass == 0)
            return std::nullopt;
        _open();
    }
    QImage image = _reader->read();
    if (image.isNull())
        return std::nullopt;
    const int duration = _reader->nextImageDelay();
    ++_readInPass;
    if (_key.width > 0 && image.width() != _key.width) {
        const int height = qMax(1, qRound(double(_key.width) * image.height() / image.width()));
        image = image.scaled(_key.width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (image.isNull())
            return std::nullopt;
    }
    return std::make_pair(std::move(image), duration);
}

void GifFrameSource::requestFrame(QObject* context, Done done)
{
    _waiters.push_back({ context, std::move(done) });
    if (_pending)
        return; // answered with the request already under way
    if (!_ticker) {
        _answer();
        return;
    }
    _pending = true;
    // The source stays alive until the answer, even when every view let
    // go of it meanwhile: their callbacks then drop the late frame.
    _ticker->time().singleShot(0, this, [self = shared_from_this()] { self->_answer(); });
}

void GifFrameSource::_answer()
{
    _pending = false;
    std::optional<QImage> result;
    if (_ticker) {
        const qint64 at = now();
        if (at < _nextFrameAt) {
            result = _frame;
        } else if (auto next = _readNext()) {
            _frame = std::move(next->first);
            _nextFrameAt = at + holdFor(next->second);
            result = _frame;
        } else {
            // Broken off: a later request starts again at the first frame.
            _open();
        }
    }
    const std::vector<Waiter> waiters = std::move(_waiters);
    _waiters.clear();
    for (const Waiter& waiter : waiters) {
        if (waiter.context)
            waiter.done(result);
    }
}

// --- the view ---------------------------------------------------------------

PacedGifImage::PacedGifImage(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

PacedGifImage::~PacedGifImage()
{
    _mounted = false;
    ++_gen;
    _isAdvancing = false;
    _unlisten();
    _codec.reset();
    _frame = QImage();
}

bool PacedGifImage::looksLikeGif(const QByteArray& bytes)
{
    return bytes.size() > 6 && bytes.startsWith("GIF8");
}

std::optional<int> PacedGifImage::targetWidth(qreal size)
{
    if (std::isnan(size))
        return std::nullopt;
    if (size <= 0)
        return 0;
    const double width = std::round(kDecodeScale * double(size));
    if (!std::isfinite(width) || width > double(std::numeric_limits<int>::max() / 4))
        return std::nullopt;
    return qMax(1, int(width));
}

void PacedGifImage::setFetcher(RemoteContentFetcher* fetcher)
{
    fetcherOverride() = fetcher;
}

std::optional<QByteArray> PacedGifImage::dataAddressBytes(const QString& address)
{
    if (!address.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return std::nullopt;
    const qsizetype comma = address.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    const QString head = address.mid(5, comma - 5);
    if (!head.endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
        return std::nullopt;
    const QByteArray payload = QStringView(address).mid(comma + 1).toLatin1();
    auto decoded = QByteArray::fromBase64Encoding(payload, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

void PacedGifImage::setUrl(const QString& url)
{
    if (url == _url)
        return;
    _url = url;
    emit urlChanged();
    if (!isComponentComplete())
        return;
    if (!_url.isEmpty()) {
        // The address already being loaded (or shown) is not asked again.
        if (_url != _loadingUrl) {
            _invalidate();
            _loadNetwork(_url);
        }
        return;
    }
    // Back to the bytes.
    _setBroken(false);
    _loadingUrl.clear();
    _fetch = Fetch::None;
    _body.clear();
    _invalidate();
    _decode(_bytes);
}

void PacedGifImage::setBytes(const QByteArray& bytes)
{
    if (bytes == _bytes)
        return;
    _bytes = bytes;
    emit bytesChanged();
    // An address, when set, is what is shown.
    if (isComponentComplete() && _url.isEmpty())
        _reload();
}

void PacedGifImage::setEdgeSize(qreal size)
{
    if (size == _size)
        return;
    const bool newWidth = targetWidth(size) != targetWidth(_size);
    _size = size;
    setImplicitSize(qMax<qreal>(0, size), qMax<qreal>(0, size));
    emit edgeSizeChanged();
    if (newWidth && isComponentComplete() && (!_bytes.isEmpty() || !_url.isEmpty()))
        _reload();
}

void PacedGifImage::setRadius(qreal radius)
{
    if (radius == _radius)
        return;
    _radius = radius;
    _frameDirty = true;
    update();
    emit radiusChanged();
}

QObject* PacedGifImage::ticker() const
{
    return _ticker;
}

void PacedGifImage::setTicker(QObject* ticker)
{
    SharedTicker* t = qobject_cast<SharedTicker*>(ticker);
    if (t == _ticker)
        return;
    _ticker = t;
    emit tickerChanged();
    // Frames are paced and shared per ticker: start again on the new one.
    if (isComponentComplete() && (!_bytes.isEmpty() || !_url.isEmpty()))
        _reload();
}

bool PacedGifImage::sharesDecoderWith(const PacedGifImage& other) const
{
    return _codec && _codec == other._codec;
}

SharedTicker& PacedGifImage::_effectiveTicker() const
{
    return _ticker ? *_ticker : SharedTicker::gifs();
}

void PacedGifImage::componentComplete()
{
    QQuickItem::componentComplete();
    if (!_url.isEmpty())
        _loadNetwork(_url);
    else
        _decode(_bytes);
}

void PacedGifImage::_reload()
{
    // An address that gave nothing gives nothing at any width either.
    if (!_url.isEmpty() && _fetch == Fetch::Failed)
        return;
    _invalidate();
    if (_url.isEmpty()) {
        _decode(_bytes);
        return;
    }
    switch (_fetch) {
    case Fetch::Done:
        _decode(_body, _gen);
        break;
    case Fetch::Failed:
        break;
    case Fetch::None:
    case Fetch::Loading:
        // The request under way belonged to the generation just dropped.
        _loadNetwork(_url);
        break;
    }
}

void PacedGifImage::_loadNetwork(const QString& url)
{
    const quint64 g = ++_gen;
    _setBroken(false);
    _loadingUrl = url;
    _body.clear();
    _fetch = Fetch::Loading;
    if (url.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) {
        // The picture is in the address itself.
        if (std::optional<QByteArray> bytes = dataAddressBytes(url)) {
            _fetch = Fetch::Done;
            _body = std::move(*bytes);
            _decode(_body, g);
        } else {
            _fetch = Fetch::Failed;
            _fail(g);
        }
        return;
    }
    RemoteContentFetcher& fetcher = fetcherOverride() ? *fetcherOverride() : RemoteContentFetcher::instance();
    RemoteContentFetcher::Request request { QUrl(url), RemoteContentFetcher::Kind::Image, {} };
    fetcher.fetch(request, this, [this, g](const RemoteContentFetcher::Response& response) {
        if (!_mounted || g != _gen)
            return;
        if (!response.isOk()) {
            _fetch = Fetch::Failed;
            _fail(g);
            return;
        }
        _fetch = Fetch::Done;
        _body = response.body;
        // Not a GIF: _decode fails, and the body is tried as a still.
        _decode(_body, g);
    });
}

void PacedGifImage::_invalidate()
{
    ++_gen;
    _isAdvancing = false;
    _unlisten();
    _codec.reset();
    _setFrame(QImage());
    _setFailed(false);
}

void PacedGifImage::_setFrame(QImage frame)
{
    const bool had = hasFrame();
    _frame = std::move(frame);
    _frameDirty = true;
    update();
    if (had != hasFrame())
        emit hasFrameChanged();
}

void PacedGifImage::_setBroken(bool broken)
{
    if (broken == _broken)
        return;
    _broken = broken;
    emit brokenChanged();
}

void PacedGifImage::_showStill()
{
    QImage still;
    // The same limits as for a GIF: nothing larger is decoded.
    // A GIF refused for its size is not drawn still either.
    const bool refusedGif = looksLikeGif(_body)
        && [size = headerSize(_body)] { return !size.isValid() || size.width() > kMaxSide || size.height() > kMaxSide; }();
    if (_fetch == Fetch::Done && _body.size() <= kMaxBytes && !refusedGif) {
        const std::optional<int> width = targetWidth(_size);
        if (width)
            still = EmojiRemoteImages::decodePicture(_body, *width);
    }
    if (still.isNull()) {
        _setBroken(true);
        return;
    }
    _setBroken(false);
    _setFrame(std::move(still));
    emit frameShown();
}

void PacedGifImage::_setFailed(bool failed)
{
    if (failed == _failed)
        return;
    _failed = failed;
    emit failedChanged();
}

void PacedGifImage::_fail(quint64 gen)
{
    if (!_mounted || gen != _gen)
        return;
    _setFailed(true);
    if (!_url.isEmpty() && _fetch != Fetch::Loading)
        _showStill();
    update();
}

void PacedGifImage::_decode(const QByteArray& bytes, std::optional<quint64> gen)
{
    const quint64 g = gen ? *gen : ++_gen;
    if (!looksLikeGif(bytes)) {
        _fail(g);
        return;
    }
    const std::optional<int> width = targetWidth(_size);
    if (!width) {
        _fail(g);
        return;
    }
    // Refused before any frame is decoded: a picture this large costs more
    // memory than an animated emoji or avatar is worth.
    if (bytes.size() > kMaxBytes) {
        _fail(g);
        return;
    }
    const QSize own = headerSize(bytes);
    if (!own.isValid() || own.width() > kMaxSide || own.height() > kMaxSide) {
        _fail(g);
        return;
    }
    QPointer<SharedTicker> ticker = &_effectiveTicker();
    ticker->time().singleShot(0, this, [this, g, bytes, w = *width, ticker] {
        if (!_mounted || _gen != g)
            return;
        std::shared_ptr<GifFrameSource> codec = ticker ? GifFrameSource::obtain(bytes, w, *ticker) : nullptr;
        if (!codec) {
            _fail(g);
            return;
        }
        _codec = std::move(codec);
        _setBroken(false);
        update();
        _listen();
        _advance();
    });
}

void PacedGifImage::_advance()
{
    if (!_codec || _isAdvancing || !_mounted)
        return;
    _isAdvancing = true;
    const quint64 g = _gen;
    _codec->requestFrame(this, [this, g](std::optional<QImage> image) {
        if (!_mounted || _gen != g) {
            // A load that is no longer current: its frame is dropped.
            if (_gen == g)
                _isAdvancing = false;
            return;
        }
        if (image) {
            const bool had = hasFrame();
            _frame = std::move(*image);
            _frameDirty = true;
            update();
            emit frameShown();
            if (!had && hasFrame())
                emit hasFrameChanged();
            // A still picture needs no tick.
            if (!_codec->animates())
                _unlisten();
        } else {
            // The next frame cannot be decoded: keep the last one, stop.
            _unlisten();
        }
        _isAdvancing = false;
    });
}

void PacedGifImage::_onTicker()
{
    if (!_mounted || !_codec || _isAdvancing)
        return;
    if (_codec->now() >= _codec->nextFrameAt())
        _advance();
}

void PacedGifImage::_listen()
{
    if (_isListening)
        return;
    _isListening = true;
    SharedTicker& ticker = _effectiveTicker();
    _registeredOn = &ticker;
    ticker.add(this, &PacedGifImage::_onTicker);
}

void PacedGifImage::_unlisten()
{
    if (!_isListening)
        return;
    _isListening = false;
    if (_registeredOn)
        _registeredOn->remove(this, &PacedGifImage::_onTicker);
    _registeredOn.clear();
}

namespace {

// A texture node that owns its texture.
class FrameNode final : public QSGSimpleTextureNode {
public:
    void setFrameTexture(QSGTexture* texture)
    {
        setTexture(texture);
        _texture.reset(texture);
    }

private:
    std::unique_ptr<QSGTexture> _texture;
};

} // namespace

QSGNode* PacedGifImage::updatePaintNode(QSGNode* old, UpdatePaintNodeData*)
{
    auto* node = static_cast<FrameNode*>(old);
    const QRectF target = boundingRect();
    if (_frame.isNull() || target.isEmpty() || !window()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new FrameNode;
        node->setFiltering(QSGTexture::Linear);
        _frameDirty = true;
    }
    node->setRect(target);
    if (_radius > 0) {
        // Corners cut in the picture itself, drawn at the box's pixel size:
        // every scene graph backend shows that as it is.
        const qreal dpr = window()->effectiveDevicePixelRatio();
        const QSize pixels = (target.size() * dpr).toSize();
        if (_frameDirty && !pixels.isEmpty()) {
            const QRectF box(QPointF(0, 0), QSizeF(pixels));
            const QRectF at = VideoFrameItem::placement(_frame.size(), box, true);
            node->setFrameTexture(
                window()->createTextureFromImage(VideoFrameItem::rounded(_frame, pixels, at, _radius * dpr)));
        }
        node->setSourceRect(QRectF(QPointF(0, 0), QSizeF(pixels)));
        _frameDirty = false;
        return node;
    }
    if (_frameDirty)
        node->setFrameTexture(window()->createTextureFromImage(_frame));
    _frameDirty = false;
    // Cover: the frame scaled to fill the box, the overflow cut off evenly.
    const QSizeF image = _frame.size();
    const qreal scale = qMax(target.width() / image.width(), target.height() / image.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    node->setSourceRect(
        QRectF(QPointF((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2), shown));
    return node;
}

void PacedGifImage::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A rounded picture is drawn at the box's size.
    if (_radius > 0 && newGeometry.size() != oldGeometry.size()) {
        _frameDirty = true;
        update();
    }
}
