/*
 * Downloads emoji pictures over HTTP, decodes them at the widths the callers want and hands back
 * the key under which each one is stored. A fetch is answered from the image store or refused at
 * once, joins a request already under way for its address, or starts one, with the first https
 * requests held until a worker has set up TLS. Each reply is then sorted into success, a failing
 * host or a useless address, and all callers waiting for that address are answered together. The
 * failure times, the missing addresses and the waiting lists are plain members without a lock, so
 * the worker touches none of them and posts back to the application's thread instead.
 */
#include "views/emoji_remote_images.h"

#include "config/tls_trust.h"
#include "utils/time_source.h"
#include "views/emoji_glyphs.h"
#include "views/paced_gif_image.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QThreadPool>

#include <atomic>
#include <memory>
#include <utility>

namespace {

// Becomes null by itself when the installed object is destroyed, so instance() then falls back to
// the process's own.
QPointer<EmojiRemoteImages> g_installed;
// The TLS library has been set up once in this process.
std::atomic<bool> g_tlsReady { false };

} // namespace

EmojiRemoteImages::EmojiRemoteImages(TimeSource& time, QObject* parent)
    : QObject(parent)
    , _time(time)
    , _http(new QNetworkAccessManager(this))
{
}

EmojiRemoteImages::~EmojiRemoteImages() = default;

EmojiRemoteImages& EmojiRemoteImages::instance()
{
    if (g_installed)
        return *g_installed;
    // On the system clock, which outlives any scope; kept to the end of
    // the process.
    static EmojiRemoteImages* process = new EmojiRemoteImages(TimeSource::system());
    return *process;
}

void EmojiRemoteImages::setInstance(EmojiRemoteImages* images)
{
    g_installed = images;
}

bool EmojiRemoteImages::isRemoteAddress(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))
        && !url.host().isEmpty();
}

QString EmojiRemoteImages::hostKey(const QUrl& url)
{
    return url.scheme() + QStringLiteral("://") + url.host() + QLatin1Char(':') + QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

QString EmojiRemoteImages::imageKey(const QUrl& url, int width)
{
    return QString::number(width) + QLatin1Char('@') + url.toString(QUrl::FullyEncoded);
}

QImage EmojiRemoteImages::decodePicture(const QByteArray& bytes, int width)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The declared size is checked before any pixel is decoded: a small file
    // may claim a huge picture.
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty() || full.width() > kMaxImageSide || full.height() > kMaxImageSide)
        return {};
    // allocationLimit() counts megabytes, and 0 means no limit. At four bytes a pixel a 2048 x
    // 2048 picture needs 16 MiB; the 64-bit arithmetic keeps the products from overflowing.
    const qint64 limitBytes = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (limitBytes > 0 && qint64(full.width()) * full.height() * 4 > limitBytes)
        return {};
    // A width of 0 or less keeps the full size. The height is held to at least 1: a 128 x 1
    // picture at width 32 would otherwise round from 0.25 to 0, an empty size.
    if (width > 0 && width < full.width())
        reader.setScaledSize(QSize(width, std::max(1, qRound(qreal(full.height()) * width / full.width()))));
    return reader.read();
}

bool EmojiRemoteImages::isResting(const QUrl& url) const
{
    // Entries are not removed when the rest ends; they just grow too old to count, and a new
    // failure overwrites the time.
    const auto it = _failedAtMs.constFind(hostKey(url));
    return it != _failedAtMs.cend() && _time.monotonicMs() - *it < kHostRestMs;
}

bool EmojiRemoteImages::mayAsk(const QUrl& url) const
{
    return isRemoteAddress(url) && !isResting(url) && !_missing.contains(url);
}

void EmojiRemoteImages::fetch(const QUrl& url, int width, QObject* context, std::function<void(QString)> done)
{
    Waiter waiter { width, context, std::move(done) };
    const QString key = imageKey(url, width);
    // The store is asked first, so a picture already decoded at this width is still given while
    // its host rests.
    if (!EmojiGlyphs::storedImage(key).isNull() || !mayAsk(url)) {
        // Answer on the event loop, as a fetch does.
        const bool stored = !EmojiGlyphs::storedImage(key).isNull();
        QMetaObject::invokeMethod(
            this, [waiter, key, stored] {
                if (waiter.context)
                    waiter.done(stored ? key : QString());
            },
            Qt::QueuedConnection);
        return;
    }
    // An entry in _waiting means a request is pending or under way. Later callers join it with
    // their own width, and it stays until _deliver takes it.
    auto it = _waiting.find(url);
    if (it != _waiting.end()) {
        it->append(std::move(waiter));
        return;
    }
    _waiting.insert(url, { std::move(waiter) });

    if (url.scheme() == QLatin1String("https") && !g_tlsReady.load()) {
        // The TLS library is loaded and set up on a worker first (tens of
        // milliseconds the first time): a picker opening before then draws
        // its first frame without waiting for it. The pictures come later
        // in any case.
        _awaitingTls.append(url);
        // Only the address that makes the list non-empty starts a worker; those that follow are
        // sent by the same flush.
        if (_awaitingTls.size() == 1) {
            QThreadPool::globalInstance()->start([guard = QPointer<EmojiRemoteImages>(this)]() mutable {
                QSslConfiguration::defaultConfiguration();
                g_tlsReady.store(true);
                // Posted to the application object because this one may be gone by then; the guard
                // is tested on the thread that receives the call.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [guard = std::move(guard)] {
                        if (guard)
                            guard->_sendAwaitingTls();
                    },
                    Qt::QueuedConnection);
            });
        }
        return;
    }
    _send(url);
}

void EmojiRemoteImages::_sendAwaitingTls()
{
    // The list is emptied before sending, so the next address to be queued would count as the
    // first again.
    const QList<QUrl> urls = std::exchange(_awaitingTls, {});
    for (const QUrl& url : urls)
        _send(url);
}

void EmojiRemoteImages::_send(const QUrl& url)
{
    QNetworkRequest request(url);
    if (url.scheme() == QLatin1String("https")) {
        // Checked against the same trust as every other peer.
        QSslConfiguration conf = trustedTlsConfiguration();
        request.setSslConfiguration(conf);
    }
    QNetworkReply* reply = _http->get(request);
    // Shared between the handlers, because an abort by itself doesn't tell _finished why the reply
    // ended.
    auto timedOut = std::make_shared<bool>(false);
    auto tooLarge = std::make_shared<bool>(false);
    QPointer<QNetworkReply> guard(reply);
    _time.singleShot(kRequestTimeoutMs, reply, [guard, timedOut] {
        if (guard && guard->isRunning()) {
            *timedOut = true;
            // The flag is set before abort(), which emits finished, whose handler reads it.
            guard->abort();
        }
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64 total) {
        // The total is -1 when the server declares no length, so the bytes received are checked as
        // well.
        if ((received > kMaxImageBytes || total > kMaxImageBytes) && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, timedOut, tooLarge] {
        reply->deleteLater();
        _finished(reply, *timedOut, *tooLarge);
    });
}

// Sorts the outcome, own aborts first since they also show up as network errors. A 503 rests every
// address of the host, while a 404 rules out just the one address.
void EmojiRemoteImages::_finished(QNetworkReply* reply, bool timedOut, bool tooLarge)
{
    // The address as requested, which is the key in _waiting; the reply's own url() may differ
    // after a redirect.
    const QUrl url = reply->request().url();
    // Stays 0 when no HTTP answer arrived at all.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLarge) {
        _missing.insert(url); // not a picture we show
        _deliver(url, {}, false);
        return;
    }
    if (timedOut || status >= 500 || (status == 0 && reply->error() != QNetworkReply::NoError)) {
        _failedAtMs.insert(hostKey(url), _time.monotonicMs());
        _deliver(url, {}, false);
        return;
    }
    if (status != 200 || reply->error() != QNetworkReply::NoError) {
        _missing.insert(url);
        _deliver(url, {}, false);
        return;
    }
    _deliver(url, reply->readAll(), true);
}

QByteArray EmojiRemoteImages::animation(const QUrl& url) const
{
    for (const auto& [address, bytes] : _animations) {
        if (address == url)
            return bytes;
    }
    return {};
}

void EmojiRemoteImages::_deliver(const QUrl& url, const QByteArray& bytes, bool ok)
{
    // Taken out before any callback runs, so a callback that fetches the same address again can't
    // alter the list being walked.
    const QList<Waiter> waiters = _waiting.take(url);
    if (ok && PacedGifImage::looksLikeGif(bytes) && animation(url).isEmpty()) {
        // Kept for the views that play it; its still is decoded below
        // as for any picture.
        _animations.append({ url, bytes });
        _animationBytes += bytes.size();
        // Drops the oldest first. Two answers of 8 MiB just fit in the 16 MiB, and a third pushes
        // out the first.
        while (_animationBytes > kKeptAnimationBytes && !_animations.isEmpty())
            _animationBytes -= _animations.takeFirst().second.size();
    }
    // Waiters of equal width share one decode, and a failed one is remembered too, so it isn't
    // tried again for the next waiter.
    QHash<int, QString> decoded; // width → key, or empty when it is no picture
    for (const Waiter& w : waiters) {
        if (!w.context)
            continue;
        QString key;
        if (ok) {
            if (const auto it = decoded.constFind(w.width); it != decoded.cend()) {
                key = *it;
            } else {
                const QImage image = decodePicture(bytes, w.width);
                if (!image.isNull()) {
                    key = imageKey(url, w.width);
                    EmojiGlyphs::storeImage(key, image);
                } else {
                    // The server answered with 200 but the bytes are no usable picture, so mayAsk
                    // refuses the address from now on.
                    _missing.insert(url);
                }
                decoded.insert(w.width, key);
            }
        }
        w.done(key);
    }
}
