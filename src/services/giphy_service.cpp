/*
 * Asks a web service for GIFs and turns its JSON answer into pairs of addresses. search() checks
 * the query and the key, builds the address with _requestUrl(), hands it to NetworkHttp and passes
 * the body to _parse(), which reads each hit with parseHit(). When a blank query or a missing key
 * stops the request, answerLater() still delivers through the event loop. No state is kept between
 * searches, and an empty list may mean either no hits or a problem.
 */
#include "services/giphy_service.h"

#include "config/deployment_settings.h"
#include "services/network_http.h"
#include "utils/log_categories.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMetaObject>
#include <QPointer>

#include <optional>

namespace {

// As a URI component: everything but letters, digits and "-_.!~*'()" is
// percent-encoded (UTF-8), so "&", "=", "+" and "#" in a query stay text.
QByteArray uriComponent(const QString& text)
{
    // Qt already leaves "-", ".", "_" and "~" alone, so only the other marks are listed. "a&b c"
    // becomes "a%26b%20c".
    return QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()"));
}

// One hit, or none when it is malformed: "images", "fixed_height" and
// "original" must be objects, "id" and both "url"s texts.
std::optional<GiphyResult> parseHit(const QJsonValue& hit)
{
    // toObject() gives an empty object for any other kind of value, and a missing member reads as
    // undefined, so the type tests below also catch a hit that is no object at all. The "id" is
    // required but not kept.
    const QJsonObject object = hit.toObject();
    const QJsonValue images = object.value(QLatin1String("images"));
    if (!object.value(QLatin1String("id")).isString() || !images.isObject())
        return std::nullopt;
    const QJsonValue fixedHeight = images.toObject().value(QLatin1String("fixed_height"));
    const QJsonValue original = images.toObject().value(QLatin1String("original"));
    if (!fixedHeight.isObject() || !original.isObject())
        return std::nullopt;
    const QJsonValue url = fixedHeight.toObject().value(QLatin1String("url"));
    const QJsonValue originalUrl = original.toObject().value(QLatin1String("url"));
    if (!url.isString() || !originalUrl.isString())
        return std::nullopt;
    return GiphyResult { url.toString(), originalUrl.toString() };
}

// Calls `done` with `results` on the next turn of the event loop, while
// `context` lives.
void answerLater(QObject* context, GiphyService::Done done, QList<GiphyResult> results = {})
{
    // The queued connection makes `done` run after search() has returned, even on the same thread,
    // so a caller need not expect its callback in the middle of its own call.
    QMetaObject::invokeMethod(
        context, [done = std::move(done), results = std::move(results)] { done(results); }, Qt::QueuedConnection);
}

} // namespace

bool GiphyService::isAvailable()
{
    return !deployment().gifApiKey().isEmpty();
}

QUrl GiphyService::_requestUrl(const QString& host, const QString& key, const QString& query)
{
    const QByteArray encodedQuery = "api_key=" + uriComponent(key) + "&q=" + uriComponent(query)
        + "&limit=" + QByteArray::number(kLimit) + "&rating=" + uriComponent(kRating);
    // The text is parsed as already encoded, so a "%26" in the query does not turn into a
    // separator. kPath brings its own leading slash, so `host` is joined without one. Strict mode
    // gives an invalid URL for malformed input instead of repairing it.
    return QUrl::fromEncoded(host.toUtf8() + kPath.toUtf8() + '?' + encodedQuery, QUrl::StrictMode);
}

QList<GiphyResult> GiphyService::_parse(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonValue data = document.object().value(QLatin1String("data"));
    if (!data.isArray())
        return {};
    QList<GiphyResult> results;
    const QJsonArray hits = data.toArray();
    results.reserve(hits.size());
    for (const QJsonValue& hit : hits) {
        std::optional<GiphyResult> result = parseHit(hit);
        // One malformed hit spoils the whole answer.
        if (!result)
            return {};
        results.append(std::move(*result));
    }
    return results;
}

void GiphyService::search(const QString& query, QObject* context, Done done)
{
    Q_ASSERT(context);
    if (!done)
        return;
    const QString key = deployment().gifApiKey();
    // Trimming serves only this test; the request carries the query untrimmed.
    if (query.trimmed().isEmpty() || key.isEmpty()) {
        answerLater(context, std::move(done));
        return;
    }
    NetworkHttp::Request request;
    request.url = _requestUrl(deployment().gifSearchHost(), key, query);
    request.timeoutMs = kTimeoutMs;
    request.maxBytes = kMaxBytes;
    NetworkHttp::instance().send(request, context, [done = std::move(done)](const NetworkHttp::Response& response) {
        if (!response.isOk()) {
            // The address is not written: it carries the key.
            WL_DEBUG(lcWeb) << "⚠️ [GIPHY] search: no usable answer (status " << response.status << ")";
            done({});
            return;
        }
        done(_parse(response.body));
    });
}
