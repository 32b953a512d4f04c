/*
 * Translates chat text between Spanish and English through a web API. A translate call trims the
 * text, answers at once when it is too short, blank or already cached, and otherwise queues a
 * request. _releaseNext lets queued requests out with a minimum spacing, and the reply is reduced
 * to a text or none before it reaches the caller's callback. Only answers in Spanish pass through
 * the cache, where the hash holds the values and a key list holds their age, so the two must
 * change together.
 */
#include "services/translation_service.h"

#include "config/deployment_settings.h"
#include "config/tls_trust.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>

#include <algorithm>
#include <utility>

namespace {

// The characters a URI component keeps as they are.
bool isUriComponentChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' || c == ')';
}

// Works on UTF-8 bytes, not characters, so one letter can give several escapes: "ñ" is the bytes
// C3 B1 and becomes "%C3%B1", while a space becomes "%20".
QString encodeUriComponent(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : text.toUtf8()) {
        if (isUriComponentChar(c)) {
            out += c;
        } else {
            // char may be signed; without the cast, a byte above 7F could shift to a negative
            // index into hex.
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        }
    }
    return QString::fromLatin1(out);
}

} // namespace

std::optional<QString> TranslationService::_translatedText(const QByteArray& body)
{
    const QByteArray trimmed = body.trimmed();
    if (trimmed.isEmpty() || !trimmed.startsWith('{'))
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(trimmed, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue data = doc.object().value(QStringLiteral("responseData"));
    if (!data.isObject())
        return std::nullopt;
    const QJsonValue text = data.toObject().value(QStringLiteral("translatedText"));
    if (!text.isString())
        return std::nullopt;
    // A blank translation comes back as an empty string, not as none. The Spanish path turns it
    // into none later; the English path passes it on.
    return text.toString().trimmed();
}

TranslationService::TranslationService(QObject* parent)
    : TranslationService(TimeSource::system(), parent)
{
}

TranslationService::TranslationService(TimeSource& time, QObject* parent)
    : QObject(parent)
    , _time(time)
{
}

TranslationService::~TranslationService() = default;

QString TranslationService::_queryText(const QString& text, const QString& from, const QString& to)
{
    return QStringLiteral("?q=") + encodeUriComponent(text) + QStringLiteral("&langpair=") + from + u'|' + to;
}

QUrl TranslationService::_buildRequestUrl(const QString& queryText)
{
    // The query holds a raw '|' between the two languages, which strict parsing would refuse.
    return QUrl(deployment().translationHost() + kPath + queryText, QUrl::TolerantMode);
}

void TranslationService::clearCache()
{
    // Requests still queued or in flight are not cancelled, so their answers enter the cache after
    // this.
    _cache.clear();
    _cacheOrder.clear();
}

std::optional<QString> TranslationService::_cacheAndReturn(const QString& key, const std::optional<QString>& translation)
{
    // A second answer for the same text replaces the first in place.
    if (_cache.contains(key))
        _cacheOrder.removeOne(key);
    // With 200 keys stored, a new one evicts the oldest first and the count stays at 200. A key
    // that is being replaced has already left the order list, so it evicts nothing and returns at
    // the newest end.
    while (_cacheOrder.size() >= kMaxCacheEntries)
        _cache.remove(_cacheOrder.takeFirst());
    _cache.insert(key, translation);
    _cacheOrder << key;
    return translation;
}

void TranslationService::_rateLimit(std::function<void()> release)
{
    _rateLimit(std::move(release), {}, {});
}

void TranslationService::_rateLimit(std::function<void()> release, Wanted wanted, std::function<void()> dropped)
{
    // One queue rather than a shared "last time": requests started together
    // would otherwise all see the same last time and leave together.
    _waiting.push_back({ std::move(release), std::move(wanted), std::move(dropped) });
    // With a timer pending, the new entry just waits behind the others, since that timer works
    // through the queue in order.
    if (!_releaseScheduled)
        _releaseNext();
}

void TranslationService::_releaseNext()
{
    // Runs from the timer or straight from _rateLimit. It releases what may go now, and sets one
    // timer for the rest when the next entry must wait.
    _releaseScheduled = false;
    while (!_waiting.empty()) {
        // Requests nobody wants any more leave the queue without using a turn.
        if (const Waiting& front = _waiting.front(); front.wanted && !front.wanted()) {
            // Moved out first because pop_front destroys the entry, and popped before the call so
            // that a callback that queues more work does not find it still in front.
            std::function<void()> dropped = std::move(_waiting.front().dropped);
            _waiting.pop_front();
            if (dropped)
                dropped();
            continue;
        }
        const qint64 now = _time.monotonicMs();
        // With the last release at 1000 ms and now at 1200 ms, the wait is 1000 + 500 - 1200 = 300
        // ms. The first request has no earlier time and goes at once.
        const qint64 wait = _lastRequestAt ? std::max<qint64>(0, *_lastRequestAt + kMinRequestSpacingMs - now) : 0;
        if (wait > 0) {
            _releaseScheduled = true;
            _time.singleShot(wait, this, [this] { _releaseNext(); });
            return;
        }
        // Spacing counts from release to release, not from replies, so a slow answer does not hold
        // up the queue. It is set before release() so that a request queued from inside it is
        // spaced too.
        _lastRequestAt = now;
        std::function<void()> release = std::move(_waiting.front().release);
        _waiting.pop_front();
        release();
    }
}

void TranslationService::_request(const QString& queryText, std::function<void(std::optional<QString>)> done,
                                  Wanted wanted, std::function<void()> dropped)
{
    // Nothing here runs until the request's turn, so the host is read from the settings then. The
    // lambda is mutable because done is moved on into the reply's handler.
    _rateLimit([this, queryText, done = std::move(done)]() mutable {
        if (!_http)
            _http = new QNetworkAccessManager(this);
        const QUrl url = _buildRequestUrl(queryText);
        QNetworkRequest request(url);
        if (url.scheme() == QLatin1String("https")) {
            // Peers are verified against the same trust as the IRC servers.
            QSslConfiguration conf = trustedTlsConfiguration();
            request.setSslConfiguration(conf);
        }
        QNetworkReply* reply = _http->get(request);
        QPointer<QNetworkReply> guard(reply);
        // The time-out starts at sending, so time in the queue does not count. Aborting makes the
        // reply finish with an error, which reaches the handler below and answers none. The guard
        // covers a reply already deleted.
        _time.singleShot(kRequestTimeoutMs, reply, [guard] {
            if (guard && guard->isRunning())
                guard->abort();
        });
        connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
            reply->deleteLater();
            std::optional<QString> result;
            // Both tests are needed: a 204, for instance, is no network error but carries no
            // translation.
            if (reply->error() == QNetworkReply::NoError
                && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
                result = _translatedText(reply->readAll());
            } else {
                WL_DEBUG(lcWeb) << "⚠️ [TranslationService] Traducción fallida: " << reply->errorString();
            }
            done(std::move(result));
        });
    },
               std::move(wanted), std::move(dropped));
}

void TranslationService::translateToSpanish(const QString& text, Result done, Failure failed)
{
    Q_UNUSED(failed);
    _translateToSpanish(text, std::move(done), {});
}

void TranslationService::translateToSpanish(const QString& text, Result done, Failure failed, Wanted wanted)
{
    Q_UNUSED(failed);
    _translateToSpanish(text, std::move(done), std::move(wanted));
}

void TranslationService::_translateToSpanish(const QString& text, Result done, Wanted wanted)
{
    const QString source = text.trimmed();
    // The trimmed text is what is measured, sent and used as cache key, so " hello " and "hello"
    // share one entry while "Hello" has its own.
    if (source.size() < kMinSpanishSourceLength) {
        if (done)
            done(std::nullopt);
        return;
    }
    // A stored none also counts as a hit and is passed on. The lookup happens only here, so a text
    // asked again before its first answer arrives is sent again.
    if (const auto it = _cache.constFind(source); it != _cache.cend()) {
        if (done)
            done(*it);
        return;
    }
    // A dropped request caches nothing: a later ask sends it again.
    auto dropped = [done] {
        if (done)
            done(std::nullopt);
    };
    // dropped holds its own copy of done, and this callback takes the original; a request ends in
    // one or the other, never both.
    _request(
        _queryText(source, QStringLiteral("en"), QStringLiteral("es")),
        [this, source, done = std::move(done)](std::optional<QString> translation) {
            // Nothing to show: none, blank, or the source again in other letter case.
            if (translation && (translation->isEmpty() || translation->toLower() == source.toLower()))
                translation.reset();
            // Stored before done runs, so asking for the same text from inside done finds it in
            // the cache.
            _cacheAndReturn(source, translation);
            if (done)
                done(std::move(translation));
        },
        std::move(wanted), std::move(dropped));
}

void TranslationService::translateToEnglish(const QString& text, Result done, Failure failed)
{
    Q_UNUSED(failed);
    const QString source = text.trimmed();
    if (source.isEmpty()) {
        if (done)
            done(std::nullopt);
        return;
    }
    // An empty answer, or the source unchanged, is given as it came.
    _request(_queryText(source, QStringLiteral("es"), QStringLiteral("en")), std::move(done));
}
