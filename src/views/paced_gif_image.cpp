#include "views/paced_gif_image.h"

#include "services/remote_content_fetcher.h"
#include "services/shared_ticker.h"
#include "utils/time_source.h"
#include "views/emoji_remote_images.h"
#include "views/video_frame_item.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QSGTexture>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <future>
#include <limits>
#include <mutex>
#include <vector>

// Reads one GIF's frames in order at one width, starting again at the first
// after the last. Used by one thread at a time: the GUI thread for the
// first frame, then a decoding thread for each next one.
class GifDecoder {
public:
    using Frame = std::optional<std::pair<QImage, int>>; // the picture and its duration in ms

    GifDecoder(QByteArray bytes, int width, int frameCount)
        : _bytes(std::move(bytes))
        , _width(width)
        , _frameCount(frameCount)
    {
        _open();
    }
    // The next frame; none when it cannot be decoded (the next call starts
    // again at the first).
    Frame readNext();

private:
    void _open();

    const QByteArray _bytes;
    const int _width;
    const int _frameCount;
    std::unique_ptr<QBuffer> _buffer;
    std::unique_ptr<QImageReader> _reader;
    int _readInPass = 0;
};

// One GIF's decoder at one width, with the frame it shows, shared by every
// view of the same bytes at that width on the same ticker. Frame requests
// are answered on the next turn of the event loop: while the current frame
// is not yet due every asker gets it, once due the next frame is shown once
// for all of them. The next frame is decoded off the GUI thread while the
// current one is on screen, so the GUI thread only swaps it in (and waits
// for it in the rare case it is not ready yet). A GIF whose frames at this
// width take no more memory than the decoder's full-size canvas (a small
// avatar, an emoji) keeps the frames of its first pass and then lets the
// decoder go: the loop plays on from memory, decoding nothing more.
class GifFrameSource : public QObject, public std::enable_shared_from_this<GifFrameSource> {
public:
    using Done = std::function<void(std::optional<QImage>)>;

    // The shared decoder; none when the bytes give no first frame.
    static std::shared_ptr<GifFrameSource> obtain(const QByteArray& bytes, int width, SharedTicker& ticker);

    ~GifFrameSource() override;

    // The GIF's bytes (one copy for every source of the same bytes).
    const QByteArray& bytes() const { return _key.bytes; }
    // When the frame on screen may be replaced (monotonic ms).
    qint64 nextFrameAt() const { return _nextFrameAt; }
    // Whether the frame on screen may be replaced at `at`. A tick may come
    // a few milliseconds early (timers are not exact): it still counts.
    bool isDue(qint64 at) const { return at + kDueSlackMs >= _nextFrameAt; }
    static constexpr qint64 kDueSlackMs = 5;
    qint64 now() const { return _ticker ? _ticker->time().monotonicMs() : 0; }
    // Whether there is more than one frame.
    bool animates() const { return _frameCount != 1; }
    // Calls `done` (unless `context` is gone by then) with the frame to
    // show, or none when the next frame cannot be decoded.
    void requestFrame(QObject* context, Done done);
    // `frame` (this source's) with round corners, drawn at `pixels`: drawn
    // once per frame for every view of the same size.
    QImage rounded(const QImage& frame, const QSize& pixels, qreal radius);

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
    // Starts decoding the frame after the one on screen.
    void _prefetch();
    // That frame, waiting for it when needed.
    GifDecoder::Frame _takeNext();
    // The frame after the one on screen: decoded, or from memory once the
    // whole loop is held.
    GifDecoder::Frame _nextFrame();
    void _answer();

    struct Waiter {
        QPointer<QObject> context;
        Done done;
    };

    struct Rounded {
        qint64 frameKey = 0;
        QSize pixels;
        qreal radius = 0;
        QImage image;
    };

    Key _key;
    QPointer<SharedTicker> _ticker;
    // Shared with the decoding thread's task while one runs.
    std::shared_ptr<GifDecoder> _decoder;
    std::future<GifDecoder::Frame> _next;
    int _frameCount = 0;
    // The frames of the first pass while it is kept (`_keeping`), all of
    // them once the decoder is gone; `_shown` indexes the one on screen.
    std::vector<std::pair<QImage, int>> _frames;
    bool _keeping = false;
    std::size_t _shown = 0;
    QImage _frame;
    // Drawn by the scene graph, possibly on its own thread.
    std::mutex _roundedLock;
    std::vector<Rounded> _rounded;
    qint64 _nextFrameAt = 0;
    qint64 _askedAt = 0;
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
    // The same picture at another width or from another address: its
    // bytes are kept once.
    for (auto it = registry().cbegin(); it != registry().cend(); ++it) {
        if (it.key().bytes.constData() != key.bytes.constData() && it.key().bytes == key.bytes) {
            key.bytes = it.key().bytes;
            break;
        }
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
    QSize own;
    {
        QBuffer buffer;
        buffer.setData(_key.bytes);
        QImageReader counter(&buffer, "gif");
        _frameCount = counter.imageCount();
        own = counter.size();
    }
    _decoder = std::make_shared<GifDecoder>(_key.bytes, _key.width, _frameCount);
    const auto first = _decoder->readNext();
    if (!first)
        return false;
    _frame = first->first;
    _nextFrameAt = now() + holdFor(first->second);
    // The decoder holds a canvas of the picture's full size (4 bytes a
    // pixel) for as long as it lives.
    const qint64 canvas = own.isValid() ? qint64(own.width()) * own.height() * 4 : 0;
    if (_frameCount > 1 && qint64(_frameCount) * _frame.sizeInBytes() <= canvas) {
        _keeping = true;
        _frames.reserve(std::size_t(_frameCount));
        _frames.push_back(*first);
    }
    if (animates())
        _prefetch();
    return true;
}

void GifDecoder::_open()
{
    _reader.reset();
    _buffer = std::make_unique<QBuffer>();
    _buffer->setData(_bytes);
    _buffer->open(QIODevice::ReadOnly);
    _reader = std::make_unique<QImageReader>(_buffer.get(), "gif");
    _readInPass = 0;
}

GifDecoder::Frame GifDecoder::readNext()
{
    const bool passDone = _frameCount > 0 ? _readInPass >= _frameCount : !_reader->canRead();
    if (passDone) {
        if (_readInPass == 0)
            return std::nullopt;
        _open();
    }
    QImage image = _reader->read();
    if (image.isNull()) {
        // Broken off: a later read starts again at the first frame.
        _open();
        return std::nullopt;
    }
    const int duration = _reader->nextImageDelay();
    ++_readInPass;
    if (_width > 0 && image.width() != _width) {
        const int height = qMax(1, qRound(double(_width) * image.height() / image.width()));
        image = image.scaled(_width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (image.isNull())
            return std::nullopt;
    }
    // In the format the scene graph draws from, so that views share it
    // instead of each converting a copy.
    const QImage::Format drawn = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != drawn)
        image.convertTo(drawn);
    return std::make_pair(std::move(image), duration);
}

namespace {

// The threads that decode GIF frames: a few, so that a screen full of
// animated pictures leaves cores for everything else.
QThreadPool& decodingThreads()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(qBound(1, QThread::idealThreadCount() / 2, 4));
        return p;
    }();
    return *pool;
}

// Frame decodes waiting for a decoding thread. A tick asks every animated
// picture for its next frame, each on its own turn of the event loop: the
// jobs asked for meanwhile go to the threads together on the next turn, and
// a few threads take them until none is left, instead of a hand-off (and a
// thread woken) per picture. Posted from the GUI thread only.
class DecodeQueue {
public:
    static void post(std::function<void()> job)
    {
        DecodeQueue& queue = instance();
        queue._asked.push_back(std::move(job));
        if (queue._asked.size() == 1)
            QMetaObject::invokeMethod(
                qApp, [] { handNow(); }, Qt::QueuedConnection);
    }

    // Hands the jobs asked for now: one is about to be waited for.
    static void handNow()
    {
        if (!instance()._asked.empty())
            instance()._hand();
    }

private:
    static DecodeQueue& instance()
    {
        // Never destroyed, as the threads: a job may still run at exit.
        static DecodeQueue* queue = new DecodeQueue;
        return *queue;
    }

    // The jobs asked for since the last turn, to the threads.
    void _hand()
    {
        int start = 0;
        {
            std::lock_guard lock(_lock);
            for (std::function<void()>& job : _asked)
                _jobs.push_back(std::move(job));
            const int idle = decodingThreads().maxThreadCount() - _workers;
            start = int(std::min<std::size_t>(_jobs.size(), std::size_t(std::max(0, idle))));
            _workers += start;
        }
        _asked.clear();
        for (int i = 0; i < start; ++i)
            decodingThreads().start([] { instance()._drain(); });
    }

    void _drain()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::lock_guard lock(_lock);
                if (_jobs.empty()) {
                    --_workers;
                    return;
                }
                job = std::move(_jobs.front());
                _jobs.pop_front();
            }
            job();
        }
    }

    // GUI thread only.
    std::vector<std::function<void()>> _asked;
    std::mutex _lock;
    std::deque<std::function<void()>> _jobs;
    int _workers = 0;
};

} // namespace

void GifFrameSource::_prefetch()
{
    auto promise = std::make_shared<std::promise<GifDecoder::Frame>>();
    _next = promise->get_future();
    // The task keeps the decoder; a source gone meanwhile leaves its
    // result unread.
    DecodeQueue::post([decoder = _decoder, promise] {
        try {
            promise->set_value(decoder->readNext());
        } catch (...) {
            promise->set_value(std::nullopt);
        }
    });
}

GifDecoder::Frame GifFrameSource::_takeNext()
{
    if (!_next.valid())
        return _decoder->readNext();
    DecodeQueue::handNow();
    return _next.get();
}

GifDecoder::Frame GifFrameSource::_nextFrame()
{
    if (!_decoder) {
        _shown = (_shown + 1) % _frames.size();
        return _frames[_shown];
    }
    GifDecoder::Frame next = _takeNext();
    if (_keeping) {
        if (!next) {
            // Broken off: played as it is decoded, as any other.
            _keeping = false;
            _frames.clear();
        } else {
            _frames.push_back(*next);
            if (_frames.size() == std::size_t(_frameCount)) {
                // The whole loop is held: the decoder and its canvas go.
                _keeping = false;
                _decoder.reset();
                _shown = _frames.size() - 1;
            }
        }
    }
    return next;
}

QImage GifFrameSource::rounded(const QImage& frame, const QSize& pixels, qreal radius)
{
    std::lock_guard lock(_roundedLock);
    if (!_rounded.empty() && _rounded.front().frameKey != frame.cacheKey())
        _rounded.clear();
    for (const Rounded& r : _rounded) {
        if (r.pixels == pixels && r.radius == radius)
            return r.image;
    }
    const QRectF box(QPointF(0, 0), QSizeF(pixels));
    QImage image = VideoFrameItem::rounded(frame, pixels, VideoFrameItem::placement(frame.size(), box, true), radius);
    // A few sizes at most are on screen at once.
    if (_rounded.size() >= 4)
        _rounded.erase(_rounded.begin());
    _rounded.push_back({ frame.cacheKey(), pixels, radius, image });
    return image;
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
    _askedAt = now();
    // The source stays alive until the answer, even when every view let
    // go of it meanwhile: their callbacks then drop the late frame.
    _ticker->time().singleShot(0, this, [self = shared_from_this()] { self->_answer(); });
}

void GifFrameSource::_answer()
{
    _pending = false;
    std::optional<QImage> result;
    if (_ticker) {
        // Timed from the tick that asked, not from this later turn of the
        // event loop: otherwise the next tick comes a moment before the due
        // time and every frame stays two ticks.
        const qint64 at = _askedAt;
        if (!isDue(at)) {
            result = _frame;
        } else if (auto next = _nextFrame()) {
            _frame = std::move(next->first);
            _nextFrameAt = at + holdFor(next->second);
            result = _frame;
            if (_decoder)
                _prefetch();
        }
        // Else broken off: the decoder starts again at the first frame
        // for a later request.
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

std::optional<int> PacedGifImage::boxDecodeWidth(const QSizeF& box, const QSize& picture, qreal dpr)
{
    if (!(box.width() > 0) || !(box.height() > 0) || !(dpr > 0) || !std::isfinite(dpr))
        return std::nullopt;
    double logical = box.width();
    if (picture.width() > 0 && picture.height() > 0)
        logical = std::max(logical, box.height() * picture.width() / picture.height());
    const double width = std::ceil(logical * dpr - 1e-9);
    if (!std::isfinite(width) || width > double(std::numeric_limits<int>::max() / 4))
        return std::nullopt;
    return qMax(1, int(width));
}

qreal PacedGifImage::_devicePixelRatio() const
{
    if (const QQuickWindow* w = window())
        return w->effectiveDevicePixelRatio();
    return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

std::optional<int> PacedGifImage::_decodeWidth(const QSize& own) const
{
    if (!_decodeForBox)
        return targetWidth(_size);
    // Before the box is laid out, the square of `size` stands for it.
    const QSizeF box = width() > 0 && height() > 0 ? QSizeF(width(), height()) : QSizeF(_size, _size);
    if (const std::optional<int> forBox = boxDecodeWidth(box, own, _devicePixelRatio()))
        return forBox;
    return targetWidth(_size);
}

void PacedGifImage::setDecodeForBox(bool on)
{
    if (on == _decodeForBox)
        return;
    _decodeForBox = on;
    emit decodeForBoxChanged();
    if (isComponentComplete() && (!_bytes.isEmpty() || !_url.isEmpty()))
        _reload();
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
        const std::optional<int> width = _decodeWidth(QSize());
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
    if (!targetWidth(_size)) {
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
    const std::optional<int> width = _decodeWidth(own);
    if (!width) {
        _fail(g);
        return;
    }
    // Never wider than the picture itself: enlarging adds no detail, only
    // memory (the scene graph scales it to the box anyway).
    const int w = *width > 0 ? qMin(*width, own.width()) : 0;
    _ownSize = own;
    _decodedWidth = w;
    QPointer<SharedTicker> ticker = &_effectiveTicker();
    ticker->time().singleShot(0, this, [this, g, bytes, w, ticker] {
        if (!_mounted || _gen != g)
            return;
        std::shared_ptr<GifFrameSource> codec = ticker ? GifFrameSource::obtain(bytes, w, *ticker) : nullptr;
        if (!codec) {
            _fail(g);
            return;
        }
        _codec = std::move(codec);
        // A fetched body is kept as the decoder's copy of the same bytes.
        if (!_url.isEmpty() && _fetch == Fetch::Done && _body == _codec->bytes())
            _body = _codec->bytes();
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
    if (_codec->isDue(_codec->now()))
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

// The scene graph's textures of frames, one per window and picture, shared
// by every node drawing that picture: a screen of views of the same GIF
// holds one copy of each frame on screen, not one per view. A texture is
// made by the first node showing the picture and deleted with the last
// node that lets go of it (nodes go when the scene graph is torn down, so
// nothing outlives the window's render context). Used on the render
// threads, one per window at most.
class SharedFrameTextures {
public:
    static QSGTexture* acquire(QQuickWindow* window, const QImage& image)
    {
        std::lock_guard lock(mutex());
        Entry& entry = entries()[{ window, image.cacheKey() }];
        if (!entry.texture)
            entry.texture = window->createTextureFromImage(image);
        ++entry.users;
        return entry.texture;
    }

    static void release(QQuickWindow* window, qint64 imageKey)
    {
        std::unique_ptr<QSGTexture> gone;
        {
            std::lock_guard lock(mutex());
            const auto it = entries().find({ window, imageKey });
            if (it == entries().end())
                return;
            if (--it->users > 0)
                return;
            gone.reset(it->texture);
            entries().erase(it);
        }
    }

    static qsizetype count()
    {
        std::lock_guard lock(mutex());
        return entries().size();
    }

private:
    struct Key {
        const QQuickWindow* window = nullptr;
        qint64 image = 0;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& key, size_t seed) { return qHashMulti(seed, key.window, key.image); }
    struct Entry {
        QSGTexture* texture = nullptr; // deleted with its last user
        int users = 0;
    };
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QHash<Key, Entry>& entries()
    {
        static QHash<Key, Entry> e;
        return e;
    }
};

// A texture node drawing a frame through the shared textures.
class FrameNode final : public QSGSimpleTextureNode {
public:
    ~FrameNode() override { _let(); }

    void show(QQuickWindow* window, const QImage& image)
    {
        if (window == _window && image.cacheKey() == _imageKey && texture())
            return;
        QSGTexture* texture = SharedFrameTextures::acquire(window, image);
        // The old texture is let go after the new one is taken: the same
        // picture again never makes a texture anew.
        _let();
        _window = window;
        _imageKey = image.cacheKey();
        setTexture(texture);
    }

private:
    void _let()
    {
        if (_window)
            SharedFrameTextures::release(_window, _imageKey);
        _window = nullptr;
        _imageKey = 0;
    }

    QQuickWindow* _window = nullptr;
    qint64 _imageKey = 0;
};

} // namespace

qsizetype PacedGifImage::_sharedTextureCount()
{
    return SharedFrameTextures::count();
}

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
            // Views of the same decoder and size share the rounded frame.
            const QImage picture = _codec ? _codec->rounded(_frame, pixels, _radius * dpr)
                                          : VideoFrameItem::rounded(_frame, pixels, at, _radius * dpr);
            node->show(window(), picture);
        }
        node->setSourceRect(QRectF(QPointF(0, 0), QSizeF(pixels)));
        _frameDirty = false;
        return node;
    }
    if (_frameDirty)
        node->show(window(), _frame);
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
    // Frames decoded for the box follow it when it asks for another width.
    if (_decodeForBox && newGeometry.size() != oldGeometry.size() && _decodedWidth >= 0 && isComponentComplete()
        && (!_bytes.isEmpty() || !_url.isEmpty())) {
        const std::optional<int> width = _decodeWidth(_ownSize);
        const int w = width && *width > 0 ? qMin(*width, _ownSize.width()) : 0;
        if (width && w != _decodedWidth)
            _reload();
    }
}
