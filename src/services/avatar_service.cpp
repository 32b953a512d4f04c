/*
 * Finds out whether a nick has a picture on the avatar proxy, copies default pictures there and
 * uploads GIFs, answering through callbacks. A lookup tries the cache, then a request already
 * under way for the same key, and only then sends a new one, whose answer is cached and passed to
 * everyone waiting. A successful upload or copy drops the nick's cached answers, so the next
 * lookup asks again. All of this rests on one process-wide state without locks, so calls and
 * answers have to stay on one thread.
 */
#include "services/avatar_service.h"

#include "services/network_http.h"
#include "services/network_web_api.h"
#include "utils/log_categories.h"
#include "utils/plural.h"
#include "utils/time_source.h"

#include <QCryptographicHash>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QSet>

#include <memory>
#include <utility>
#include <vector>

namespace api = network_web_api;

namespace {

// One lookup under way and everyone waiting for it.
struct PendingLookup {
    // The context is held weakly: a waiter whose object has died reads as null and is skipped.
    std::vector<std::pair<QPointer<QObject>, AvatarService::UrlDone>> waiters;
};

struct ServiceState {
    // A stored nullopt means the lookup found no picture, which differs from a missing key, where
    // nothing is known yet. Hence the lookup tests contains() and not the value.
    QHash<QString, std::optional<QString>> bestAvatarCache;
    QHash<QString, qint64> bestAvatarTimestamps; // monotonic ms
    // Holds a key from the moment its request is prepared until the answer arrives, so at most one
    // lookup per key is under way.
    QHash<QString, std::shared_ptr<PendingLookup>> inflight;
    // Default-avatar copies by avatar key: under way, and when the last
    // one started (monotonic ms).
    QSet<QString> copiesUnderWay;
    // Entries stay after a copy ends, whether it worked or not, because the rest period counts
    // from the start.
    QHash<QString, qint64> copyStarts;
    TimeSource* timeOverride = nullptr;
    // Owns the requests the service makes for itself: a lookup shared by
    // many callers outlives any one of them; a reset abandons them all.
    std::unique_ptr<QObject> anchor = std::make_unique<QObject>();
};

// Created on first use and never deleted, so it is still there for code that runs during static
// destruction.
ServiceState& state()
{
    static ServiceState* s = new ServiceState;
    return *s;
}

// Asked anew at each use, so a clock set by a test takes effect at once and a null override brings
// back the application's clock.
TimeSource& serviceClock()
{
    if (TimeSource* t = state().timeOverride)
        return *t;
    return TimeSource::application();
}

// Fetched at each use and not kept, since a reset puts a new object in its place.
QObject* anchor()
{
    return state().anchor.get();
}

void log(const QString& text)
{
    WL_DEBUG(lcWeb) << QStringLiteral("[AVATAR] ") << text;
}

QString preferenceText(bool preferAnimated)
{
    return preferAnimated ? QStringLiteral("anim") : QStringLiteral("static");
}

// "Ana" gives "ana#anim" or "ana#static". The two preferences are therefore cached and awaited
// separately, and both keys begin with the lower-cased nick, which invalidateCache relies on.
QString cacheKey(const QString& nick, bool preferAnimated)
{
    return nick.toLower() + u'#' + preferenceText(preferAnimated);
}

// An address fit for the log: without its query.
QString loggable(const std::optional<QString>& url)
{
    return url ? NetworkHttp::loggable(QUrl(*url)) : QStringLiteral("ninguno");
}

// Later on the event loop, and only while `context` lives.
template <typename F>
void later(QObject* context, F&& call)
{
    QMetaObject::invokeMethod(context, std::forward<F>(call), Qt::QueuedConnection);
}

// Shared by the GIF upload and the default-avatar copy, so both send the same two form fields and
// one file part, under the same upload timeout.
NetworkHttp::Request multipartPost(const QString& url, const QString& hash, const QString& username,
                                   const QString& fileName, const QByteArray& mimeType, const QByteArray& data)
{
    NetworkHttp::Request request;
    request.method = "POST";
    request.url = QUrl(url);
    request.formFields = { { api::kHashField, hash }, { api::kUsernameField, username } };
    request.file = NetworkHttp::FilePart { api::kAvatarFileField, fileName, mimeType, data };
    request.timeoutMs = AvatarService::kUploadTimeoutMs;
    return request;
}

// Why an upload came to nothing, for the user.
QString failureText(const NetworkHttp::Response& response)
{
    switch (response.outcome) {
    case NetworkHttp::Outcome::TimedOut:
        return QStringLiteral("Tiempo de espera agotado al subir avatar GIF");
    case NetworkHttp::Outcome::TooLarge:
        return QStringLiteral("Respuesta demasiado grande del servidor");
    case NetworkHttp::Outcome::Refused:
        return QStringLiteral("Dirección del servidor no válida");
    // These two have no text of their own and fall to the general one below. Without a default
    // label, a compiler that checks enum switches can point out an outcome added later.
    case NetworkHttp::Outcome::Failed:
    case NetworkHttp::Outcome::Answered:
        break;
    }
    return QStringLiteral("No se pudo conectar con el servidor");
}

// What came of a request, for the log (Qt's error texts may quote the
// whole address).
QString outcomeText(const NetworkHttp::Response& r)
{
    switch (r.outcome) {
    case NetworkHttp::Outcome::Answered:
        return QStringLiteral("HTTP ") + QString::number(r.status);
    case NetworkHttp::Outcome::Refused:
        return QStringLiteral("dirección rechazada");
    case NetworkHttp::Outcome::TooLarge:
        return QStringLiteral("respuesta demasiado grande");
    case NetworkHttp::Outcome::TimedOut:
        return QStringLiteral("tiempo agotado");
    case NetworkHttp::Outcome::Failed:
        break;
    }
    return QStringLiteral("fallo de conexión");
}

// Turns a message of whatever JSON type into text: a string stays as it is, 42 becomes "42", and
// objects and arrays become compact JSON. Null and a missing field give nullopt, which lets the
// caller put its own text instead.
std::optional<QString> jsonText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return std::nullopt;
}

} // namespace

// --- addresses and keys -------------------------------------------------------

QString AvatarService::_generateAvatarHash(const QString& nick)
{
    // A nick of blanks names nobody: no key, so nothing is asked for it.
    const QString trimmed = nick.trimmed();
    if (trimmed.isEmpty())
        return {};
    // MD5 serves as a stable key for the nick, not as protection: 16 bytes written as 32
    // lower-case hex digits. Case counts, so "Ana" and "ana" give different keys.
    return QString::fromLatin1(QCryptographicHash::hash(trimmed.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString AvatarService::_proxyAvatarUrl(const QString& hash, bool asGif)
{
    return api::avatarProxyUrl(hash, serviceClock().nowMs(), asGif);
}

QString AvatarService::getDefaultAvatarUrl(const QString& nick)
{
    return api::defaultAvatarUrl(nick, serviceClock().nowMs());
}

// --- the proxy check ----------------------------------------------------------

void AvatarService::_findProxyAvatar(const QString& hash, QObject* context, UrlDone done)
{
    NetworkHttp::Request request;
    request.method = "HEAD";
    // Kept in a variable because the address that was checked is the one handed to the caller.
    // Building it again later would use a later clock reading.
    const QString address = _proxyAvatarUrl(hash);
    request.url = QUrl(address);
    request.timeoutMs = kProxyTimeoutMs;
    NetworkHttp::instance().send(request, context, [address, hash, done = std::move(done)](const NetworkHttp::Response& r) {
        // A successful status is not enough; the header must also carry the expected value. A
        // failed request therefore ends as nullopt, just like a clear no.
        const bool exists = r.isOk() && r.header(api::kAvatarExistsHeader) == api::kAvatarExistsValue;
        // Only a request without any HTTP answer is logged as an error; an error status is an
        // ordinary "no picture" here.
        if (!r.isAnswered())
            log(QStringLiteral("❌ Error comprobando avatar de ") + hash + QStringLiteral(": ") + outcomeText(r));
        done(exists ? std::optional<QString>(address) : std::nullopt);
    });
}

// --- cached lookup ------------------------------------------------------------

void AvatarService::_setCache(const QString& key, const std::optional<QString>& value)
{
    // Value and stamp are written together under the same key. An entry without a stamp would
    // count as expired at the next lookup.
    ServiceState& s = state();
    s.bestAvatarCache.insert(key, value);
    s.bestAvatarTimestamps.insert(key, serviceClock().monotonicMs());
}

void AvatarService::_doGetBestAvatar(const QString& key, const QString& hash)
{
    // The request belongs to the service's anchor and not to the first caller, so the other
    // waiters still get their answer if that caller goes away.
    _findProxyAvatar(hash, anchor(), [key](const std::optional<QString>& url) {
        ServiceState& s = state();
        // Taken out before any callback runs. A callback that asks for the same key then cannot
        // append to the waiter list while the loop walks it.
        const std::shared_ptr<PendingLookup> pending = s.inflight.take(key);
        _setCache(key, url);
        if (!pending)
            return;
        // A waiter may ask again or invalidate from its callback: the
        // lookup is already finished here.
        for (auto& [context, done] : pending->waiters)
            if (context && done)
                done(url);
    });
}

// The callback gets the address, or nullopt when there is no picture. It runs only while context
// lives, so a caller cannot count on being answered after its object is gone.
void AvatarService::getBestAvatarUrl(const QString& nick, bool preferAnimated, QObject* context, UrlDone done)
{
    Q_ASSERT(context);
    ServiceState& s = state();
    const QString key = cacheKey(nick, preferAnimated);

    if (s.bestAvatarCache.contains(key)) {
        const auto stamp = s.bestAvatarTimestamps.constFind(key);
        // Age is measured on the monotonic clock, so a change of the system time neither ages nor
        // revives an entry. An entry exactly kCacheMs old already counts as expired.
        if (stamp != s.bestAvatarTimestamps.cend() && serviceClock().monotonicMs() - *stamp < kCacheMs) {
            const std::optional<QString> value = s.bestAvatarCache.value(key);
            log(QStringLiteral("💾 Cache hit para ") + nick + QStringLiteral(" (") + preferenceText(preferAnimated)
                + QStringLiteral("): ") + loggable(value));
            // Even a ready answer goes through the event loop, so the callback does not run before
            // this function has returned.
            later(context, [done = std::move(done), value] { done(value); });
            return;
        }
        log(QStringLiteral("⏰ Cache expirada para ") + nick + QStringLiteral(" (") + preferenceText(preferAnimated)
            + u')');
        // Both maps lose the key, and the code goes on below as if the nick had never been looked
        // up.
        s.bestAvatarCache.remove(key);
        s.bestAvatarTimestamps.remove(key);
    }

    // A second caller only joins the list, for example ten views of one nick with the same
    // preference share one request.
    if (const auto pending = s.inflight.value(key)) {
        log(QStringLiteral("🔄 Reutilizando petición en curso para ") + nick);
        pending->waiters.emplace_back(QPointer<QObject>(context), std::move(done));
        return;
    }

    const QString hash = _generateAvatarHash(nick);
    if (hash.isEmpty()) {
        // The empty answer is cached too, so asking again for a blank nick ends at the cache
        // check.
        _setCache(key, std::nullopt);
        later(context, [done = std::move(done)] { done(std::nullopt); });
        return;
    }

    log(QStringLiteral("🔍 Buscando avatar personalizado para ") + nick + QStringLiteral(" (hash ") + hash
        + QStringLiteral(", ") + preferenceText(preferAnimated) + u')');
    auto pending = std::make_shared<PendingLookup>();
    pending->waiters.emplace_back(QPointer<QObject>(context), std::move(done));
    // Registered before the request goes out, so the answer finds its waiters however soon it
    // comes.
    s.inflight.insert(key, pending);
    _doGetBestAvatar(key, hash);
}

// --- forgetting ---------------------------------------------------------------

void AvatarService::invalidateCache(const QString& nick)
{
    ServiceState& s = state();
    // This prefix covers both the "#anim" and the "#static" key, so the two preferences are
    // forgotten together.
    const QString prefix = nick.toLower();
    int removed = 0;
    for (auto it = s.bestAvatarCache.begin(); it != s.bestAvatarCache.end();) {
        if (it.key().startsWith(prefix)) {
            s.bestAvatarTimestamps.remove(it.key());
            // erase returns the next position, so the iterator moves on only in the other branch.
            // The stamp has to go first, while the key can still be read from the iterator.
            it = s.bestAvatarCache.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    // Picks up stamps that have no cached value beside them; they do not enter the logged count.
    for (auto it = s.bestAvatarTimestamps.begin(); it != s.bestAvatarTimestamps.end();)
        it = it.key().startsWith(prefix) ? s.bestAvatarTimestamps.erase(it) : std::next(it);
    log(QStringLiteral("🗑️ Cache invalidada para ") + nick + QStringLiteral(" (")
        + plural::count(removed, u"entrada", u"entradas") + u')');
}

// Only the cached answers go. The start times of default copies remain, so a copy made recently
// still waits out its rest period.
void AvatarService::invalidateAllCache()
{
    ServiceState& s = state();
    s.bestAvatarCache.clear();
    s.bestAvatarTimestamps.clear();
    log(QStringLiteral("🗑️ Cache de avatares vaciada"));
}

// Sends no request: it only forgets the cached answers, and true means that the nick was not
// blank.
bool AvatarService::deleteCustomAvatar(const QString& nick)
{
    const QString trimmed = nick.trimmed();
    // A blank nick would become an empty prefix, with which every key begins, and the whole cache
    // would be lost.
    if (trimmed.isEmpty())
        return false;
    invalidateCache(trimmed);
    return true;
}

// --- default-avatar copy --------------------------------------------------------

void AvatarService::saveDefaultAvatarToServer(const QString& nick)
{
    const QString trimmed = nick.trimmed();
    if (trimmed.isEmpty())
        return;
    const QString hash = _generateAvatarHash(trimmed);
    if (hash.isEmpty())
        return;

    // Every view of a nick without a picture asks for a copy; one is enough.
    ServiceState& s = state();
    const qint64 now = serviceClock().monotonicMs();
    const auto last = s.copyStarts.constFind(hash);
    // Two separate checks: the set stops a second copy while one runs, however long it takes, and
    // the start time stops a new one for kDefaultCopyRestMs after the last began, even if that one
    // failed.
    if (s.copiesUnderWay.contains(hash) || (last != s.copyStarts.cend() && now - *last < kDefaultCopyRestMs))
        return;
    // Marked before the first request, so further calls made while the check is under way return
    // above.
    s.copiesUnderWay.insert(hash);
    s.copyStarts.insert(hash, now);

    QObject* owner = anchor();
    // If a reset has replaced the anchor, the guard is null and finished leaves the set alone.
    // Otherwise an old copy could clear the mark of a new one for the same key.
    const QPointer<QObject> guard(owner);
    auto finished = [guard, hash] {
        if (guard)
            state().copiesUnderWay.remove(hash);
    };

    // Three steps, each started from the answer to the one before: check the proxy, fetch the
    // default picture, post it. Each path that ends the chain has to call finished, or the key
    // stays marked and no later copy can start.
    _findProxyAvatar(hash, owner, [owner, trimmed, hash, finished](const std::optional<QString>& existing) {
        if (existing) {
            finished();
            return;
        }
        NetworkHttp::Request get;
        get.url = QUrl(getDefaultAvatarUrl(trimmed));
        get.timeoutMs = kDefaultGetTimeoutMs;
        NetworkHttp::instance().send(get, owner, [owner, trimmed, hash, finished](const NetworkHttp::Response& picture) {
            // An empty body counts as a failure even with a good status, so no empty file is
            // uploaded.
            if (!picture.isOk() || picture.body.isEmpty()) {
                log(QStringLiteral("⚠️ Sin avatar por defecto para ") + trimmed + QStringLiteral(": ")
                    + outcomeText(picture));
                finished();
                return;
            }
            const NetworkHttp::Request post
                = multipartPost(api::defaultAvatarUploadUrl(), hash, trimmed, hash + QStringLiteral(".png"), "image/png",
                                picture.body);
            NetworkHttp::instance().send(post, owner, [trimmed, finished](const NetworkHttp::Response& stored) {
                if (stored.isOk()) {
                    log(QStringLiteral("✅ Avatar por defecto copiado para ") + trimmed);
                    // A lookup made earlier may have cached "no picture" for this nick; without
                    // this the new copy would stay unseen until that entry expired.
                    invalidateCache(trimmed);
                } else {
                    log(QStringLiteral("⚠️ Copia del avatar por defecto rechazada para ") + trimmed + QStringLiteral(": ")
                        + outcomeText(stored));
                }
                finished();
            });
        });
    });
}

// --- GIF upload ---------------------------------------------------------------

void AvatarService::uploadAvatarGif(const QString& nick, const QByteArray& bytes, QObject* context, UploadDone done)
{
    Q_ASSERT(context);
    const QString trimmed = nick.trimmed();
    // Bad input is answered through the event loop, like a real upload, so the caller has one way
    // of getting its result.
    if (trimmed.isEmpty() || bytes.isEmpty()) {
        later(context, [done = std::move(done)] {
            done(UploadAvatarResult { false, QStringLiteral("Nick o datos vacíos"), std::nullopt });
        });
        return;
    }
    const QString hash = _generateAvatarHash(trimmed);
    if (hash.isEmpty()) {
        later(context, [done = std::move(done)] {
            done(UploadAvatarResult { false, QStringLiteral("Hash de avatar inválido"), std::nullopt });
        });
        return;
    }

    const NetworkHttp::Request post
        = multipartPost(api::avatarUploadUrl(), hash, trimmed, hash + QStringLiteral(".gif"), "image/gif", bytes);
    // The upload finishes (and the caches learn of it) even when the caller
    // has gone; only the answer needs the caller.
    const QPointer<QObject> caller(context);
    NetworkHttp::instance().send(post, anchor(), [caller, trimmed, hash, done = std::move(done)](const NetworkHttp::Response& r) {
        UploadAvatarResult result;
        // Without an HTTP answer there is no status or body to read, so the user's text comes from
        // the outcome. Any answered status, errors included, goes to _readUploadAnswer.
        if (!r.isAnswered()) {
            log(QStringLiteral("❌ Subida GIF fallida para ") + trimmed + QStringLiteral(": ") + outcomeText(r));
            result = { false, failureText(r), std::nullopt };
        } else {
            result = _readUploadAnswer(r.status, r.body, hash);
            // Done before the callback, so a caller that looks the avatar up again from there gets
            // a fresh answer and not the cached one.
            if (result.success)
                invalidateCache(trimmed);
        }
        if (caller && done)
            done(result);
    });
}

UploadAvatarResult AvatarService::_readUploadAnswer(int status, const QByteArray& body, const QString& hash)
{
    // Only 200 counts as success; another 2xx status is reported as an error as well. A 413 with
    // the body "too big" reads "HTTP 413: too big".
    if (status != 200)
        return { false, QStringLiteral("HTTP ") + QString::number(status) + QStringLiteral(": ") + QString::fromUtf8(body),
                 std::nullopt };
    // Starts as true because a 200 whose body is not a JSON object counts as a success without a
    // message.
    bool ok = true;
    std::optional<QString> message;
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (doc.isObject()) {
        const QJsonObject answer = doc.object();
        const QJsonValue success = answer.value(QLatin1String("success"));
        // Once there is an object, success must be the JSON value true. A missing field, 1 or
        // "true" all count as failure.
        ok = success.isBool() && success.toBool();
        message = jsonText(answer.value(QLatin1String("message")));
    }
    // The address is built now, with the current clock reading and in its GIF form, so the caller
    // can show the new picture without a lookup.
    if (ok)
        return { true, message, _proxyAvatarUrl(hash, true) };
    return { false, message.value_or(QStringLiteral("Error en servidor al subir avatar GIF")), std::nullopt };
}

// --- tests --------------------------------------------------------------------

void AvatarService::setTimeSourceForTests(TimeSource* time)
{
    // The pointer is not owned: the clock must outlive its use here, or be taken back with null
    // first.
    state().timeOverride = time;
}

// Takes the full key, such as "ana#static". An expired entry still counts until a lookup or an
// invalidation removes it.
bool AvatarService::hasCacheEntryForTests(const QString& key)
{
    return state().bestAvatarCache.contains(key);
}

// Waiters of lookups under way are dropped without being called. The clock override stays, so a
// test that set one has to clear it itself.
void AvatarService::resetForTests()
{
    ServiceState& s = state();
    s.bestAvatarCache.clear();
    s.bestAvatarTimestamps.clear();
    s.inflight.clear();
    s.copiesUnderWay.clear();
    s.copyStarts.clear();
    // Abandons every request under way: their answers find no one.
    s.anchor = std::make_unique<QObject>();
}
