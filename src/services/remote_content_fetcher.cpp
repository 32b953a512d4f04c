#include "services/remote_content_fetcher.h"

#include "config/deployment_settings.h"
#include "config/tls_trust.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>

namespace {

class SystemHostResolver final : public HostResolver {
public:
    void lookup(const QString& host, QObject* context, Done done) override
    {
        QHostInfo::lookupHost(host, context, [done = std::move(done)](const QHostInfo& info) {
            done(info.error() == QHostInfo::NoError ? info.addresses() : QList<QHostAddress> {});
        });
    }
};

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A host as written in a URL or a setting, comparable: lower case, an IPv6
// literal without its brackets and in Qt's canonical form.
QString hostKey(QString host)
{
    host = host.trimmed().toLower();
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    const QHostAddress literal(host);
    return literal.isNull() ? host : literal.toString();
}

bool inIPv4Range(quint32 address, quint32 network, int prefix)
{
    const quint32 mask = prefix == 0 ? 0 : ~quint32(0) << (32 - prefix);
    return (address & mask) == (network & mask);
}

bool isPublicIPv4(quint32 a)
{
    struct Range {
        quint32 network;
        int prefix;
    };
    static constexpr Range kRefused[] = {
        { 0x00000000, 8 },  // 0/8: unspecified, "this network" (0.0.0.0 reaches the own host)
        { 0x0A000000, 8 },  // 10/8: private
        { 0x64400000, 10 }, // 100.64/10: shared (carrier NAT)
        { 0x7F000000, 8 },  // 127/8: loopback
        { 0xA9FE0000, 16 }, // 169.254/16: link-local
        { 0xAC100000, 12 }, // 172.16/12: private
        { 0xC0A80000, 16 }, // 192.168/16: private
        { 0xE0000000, 4 },  // 224/4: multicast
        { 0xF0000000, 4 },  // 240/4: reserved, and the broadcast address
    };
    for (const Range& r : kRefused)
        if (inIPv4Range(a, r.network, r.prefix))
            return false;
    return true;
}

} // namespace

HostResolver& HostResolver::system()
{
    static SystemHostResolver resolver;
    return resolver;
}

// One request in flight. Its lookups, timers and reply are tied to it, so
// nothing of it runs once it is deleted (always later, on the event loop).
struct RemoteContentFetcher::Job : QObject {
    using QObject::QObject;
    QString key;
    Request request;
    Limits limits;
    QList<Waiter> waiters;
    QNetworkReply* reply = nullptr;
    QByteArray body;
    QUrl url; // the address being asked, name form
    int redirects = 0;
    bool tooLarge = false;
    bool timedOut = false;
    bool ended = false;
};

RemoteContentFetcher::Limits RemoteContentFetcher::limits(Kind kind)
{
    switch (kind) {
    case Kind::Page: return { kPageMaxBytes, kPageTimeoutMs, 0 };
    case Kind::Image: return { kImageMaxBytes, kImageTimeoutMs, 0 };
    case Kind::Media: return { kMediaMaxBytes, 0, kMediaStallTimeoutMs };
    }
    return { kPageMaxBytes, kPageTimeoutMs, 0 };
}

RemoteContentFetcher::RemoteContentFetcher(QObject* parent)
    : RemoteContentFetcher(HostResolver::system(), TimeSource::system(), parent)
{
}

RemoteContentFetcher::RemoteContentFetcher(HostResolver& resolver, TimeSource& time, QObject* parent)
    : QObject(parent)
    , _resolver(resolver)
    , _time(time)
    , _http(new QNetworkAccessManager(this))
{
    // Nothing is remembered between fetches: no cookies are kept (the jar is
    // never read or written, see _send) and there is no cache.
    _http->setCookieJar(nullptr);
}

// Jobs and their replies are our children.
RemoteContentFetcher::~RemoteContentFetcher() = default;

RemoteContentFetcher& RemoteContentFetcher::instance()
{
    static QPointer<RemoteContentFetcher> fetcher;
    if (!fetcher)
        fetcher = new RemoteContentFetcher(QCoreApplication::instance());
    return *fetcher;
}

std::optional<QUrl> RemoteContentFetcher::fetchableUrl(const QUrl& given)
{
    if (!given.isValid() || given.host().isEmpty())
        return std::nullopt;
    QUrl url = given.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http")) {
        url.setScheme(QStringLiteral("https"));
        // The http default port means "the default"; an explicit other port stays.
        if (url.port() == 80)
            url.setPort(-1);
    } else if (scheme == QLatin1String("https")) {
        url.setScheme(QStringLiteral("https"));
    } else {
        return std::nullopt;
    }
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    return url;
}

bool RemoteContentFetcher::isPublicAddress(const QHostAddress& address)
{
    if (address.isNull())
        return false;
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4); // also unwraps ::ffff:a.b.c.d
    if (isV4)
        return isPublicIPv4(v4);
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    const Q_IPV6ADDR a = address.toIPv6Address();
    bool allZeroButLast = true;
    for (int i = 0; i < 15; ++i)
        allZeroButLast = allZeroButLast && a[i] == 0;
    if (allZeroButLast && (a[15] == 0 || a[15] == 1))
        return false; // :: unspecified, ::1 loopback
    if ((a[0] & 0xFE) == 0xFC)
        return false; // fc00::/7 unique-local (private)
    if (a[0] == 0xFE && (a[1] & 0xC0) == 0x80)
        return false; // fe80::/10 link-local
    if (a[0] == 0xFE && (a[1] & 0xC0) == 0xC0)
        return false; // fec0::/10 site-local (the old private range)
    if (a[0] == 0xFF)
        return false; // ff00::/8 multicast
    // Addresses that a gateway turns into IPv4 ones, which may be any of the
    // ranges refused above, so they are refused whole.
    static constexpr quint8 kNat64[12] = { 0x00, 0x64, 0xFF, 0x9B, 0, 0, 0, 0, 0, 0, 0, 0 };
    bool nat64 = true;
    for (int i = 0; i < 12; ++i)
        nat64 = nat64 && a[i] == kNat64[i];
    if (nat64)
        return false; // 64:ff9b::/96 NAT64
    if (a[0] == 0x20 && a[1] == 0x02)
        return false; // 2002::/16 6to4
    return true;
}

bool RemoteContentFetcher::isAllowedLocalHost(const QString& host)
{
    const QString key = hostKey(host);
    if (key.isEmpty())
        return false;
    const DeploymentSettings& settings = deployment();
    for (const QString& listed : settings.list(QStringLiteral("remote/allowed_local_hosts")))
        if (hostKey(listed) == key)
            return true;
    for (const DeploymentSettings::Entry& e : DeploymentSettings::entries()) {
        if (e.kind != DeploymentSettings::Kind::Url)
            continue;
        const QUrl configured(settings.value(QString::fromLatin1(e.key)));
        if (!configured.host().isEmpty() && hostKey(configured.host()) == key)
            return true;
    }
    return false;
}

QString RemoteContentFetcher::jobKey(const Request& request)
{
    const std::optional<QUrl> url = fetchableUrl(request.url);
    QString key = QString::number(int(request.kind)) + QLatin1Char(' ')
        + (url ? url->toString(QUrl::FullyEncoded) : request.url.toString(QUrl::FullyEncoded));
    for (const auto& [name, value] : request.headers)
        key += QLatin1Char('\n') + QString::fromLatin1(name.toLower()) + QLatin1Char(':') + QString::fromLatin1(value);
    return key;
}

void RemoteContentFetcher::fetch(const Request& request, QObject* context, Done done)
{
    if (!context || !done)
        return;
    const QString key = jobKey(request);
    Job* job = _jobs.value(key);
    const bool fresh = !job;
    if (fresh) {
        job = new Job(this);
        job->key = key;
        job->request = request;
        job->limits = limits(request.kind);
        _jobs.insert(key, job);
    }
    Waiter waiter { context, std::move(done), {} };
    waiter.gone = connect(context, &QObject::destroyed, this, [this, key, context] { _dropWaiter(key, context); });
    job->waiters.append(std::move(waiter));
    if (!fresh)
        return;

    Job* raw = job;
    if (job->limits.timeoutMs > 0) {
        _time.singleShot(job->limits.timeoutMs, job, [this, raw] {
            if (raw->ended)
                return;
            raw->timedOut = true;
            if (raw->reply)
                raw->reply->abort(); // finishes through the reply's handler
            else
                _finish(raw, { Outcome::TimedOut, 0, {}, {}, raw->url, QStringLiteral("time-out") });
        });
    }
    // Always answered later on the event loop, never inside this call.
    QMetaObject::invokeMethod(
        job, [this, raw] { _start(raw, raw->request.url); }, Qt::QueuedConnection);
}

void RemoteContentFetcher::_dropWaiter(const QString& key, QObject* context)
{
    Job* job = _jobs.value(key);
    if (!job)
        return;
    job->waiters.removeIf([context](const Waiter& w) { return w.context.isNull() || w.context == context; });
    if (!job->waiters.isEmpty())
        return;
    // Nobody is waiting any more: the request is abandoned.
    job->ended = true;
    _jobs.remove(key);
    job->deleteLater(); // aborts its reply
}

void RemoteContentFetcher::_start(Job* job, const QUrl& given)
{
    if (job->ended)
        return;
    const std::optional<QUrl> url = fetchableUrl(given);
    job->url = url.value_or(given);
    if (!url) {
        _finish(job, { Outcome::Refused, 0, {}, {}, given, QStringLiteral("not an https address") });
        return;
    }
    const QString host = hostKey(url->host());
    const QHostAddress literal(host);
    if (!literal.isNull()) {
        _resolved(job, *url, { literal });
        return;
    }
    _resolver.lookup(host, job, [this, job, url = *url](const QList<QHostAddress>& addresses) {
        if (!job->ended)
            _resolved(job, url, addresses);
    });
}

void RemoteContentFetcher::_resolved(Job* job, const QUrl& url, const QList<QHostAddress>& addresses)
{
    if (addresses.isEmpty()) {
        _finish(job, { Outcome::Failed, 0, {}, {}, url, QStringLiteral("no address for the host") });
        return;
    }
    if (!isAllowedLocalHost(url.host())) {
        for (const QHostAddress& a : addresses) {
            if (!isPublicAddress(a)) {
                _finish(job, { Outcome::Refused, 0, {}, {}, url, QStringLiteral("host has a non-public address") });
                return;
            }
        }
    }
    _send(job, url, addresses.first());
}

void RemoteContentFetcher::_send(Job* job, const QUrl& url, const QHostAddress& address)
{
    const QString host = hostKey(url.host());
    const bool byName = QHostAddress(host).isNull();
    const QByteArray aceHost = QUrl::toAce(host);
    QUrl target = url;
    target.setHost(address.toString());
    QNetworkRequest request(target);
    if (byName) {
        // The connection goes to the checked address; the name still names
        // the site and is what its certificate must show.
        request.setPeerVerifyName(QString::fromLatin1(aceHost));
        request.setRawHeader("Host", aceHost + (url.port() > 0 ? ":" + QByteArray::number(url.port()) : QByteArray()));
    }
    QSslConfiguration tls = trustedTlsConfiguration();
    request.setSslConfiguration(tls);
    // Redirects are followed here, each one checked like the first address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // HTTP/2 would name the site by the address in ":authority".
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    if (job->limits.stallTimeoutMs > 0)
        request.setTransferTimeout(int(job->limits.stallTimeoutMs));
    for (const auto& [name, value] : job->request.headers)
        if (name.compare("Host", Qt::CaseInsensitive) != 0 && name.compare("Cookie", Qt::CaseInsensitive) != 0
            && name.compare("Referer", Qt::CaseInsensitive) != 0 && name.compare("Authorization", Qt::CaseInsensitive) != 0)
            request.setRawHeader(name, value);

    job->body.clear();
    job->url = url;
    QNetworkReply* reply = _http->get(request);
    reply->setParent(job);
    job->reply = reply;
    const qint64 maxBytes = job->limits.maxBytes;
    connect(reply, &QNetworkReply::metaDataChanged, job, [job, reply, maxBytes] {
        if (job->tooLarge)
            return;
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes) {
            job->tooLarge = true;
            reply->abort();
            return;
        }
        // A body of announced length is read into one buffer of that size
        // instead of growing (and over-allocating) chunk by chunk; a length
        // that lies is corrected by the squeeze at the end.
        if (length.isValid() && length.toLongLong() > 0 && job->body.isEmpty())
            job->body.reserve(qsizetype(length.toLongLong()));
    });
    connect(reply, &QNetworkReply::readyRead, job, [job, reply, maxBytes] {
        if (job->tooLarge)
            return;
        // Asked for no more than is there: read(n) reserves n bytes, which
        // the body would keep as capacity.
        job->body += reply->read(qMin(reply->bytesAvailable(), maxBytes + 1 - job->body.size()));
        if (job->body.size() > maxBytes) {
            job->tooLarge = true;
            job->body.clear();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, job, [this, job, reply] {
        if (job->ended)
            return;
        job->reply = nullptr;
        reply->deleteLater();
        const QUrl asked = job->url;
        if (job->tooLarge) {
            _finish(job, { Outcome::TooLarge, 0, {}, {}, asked, QStringLiteral("answer over the size limit") });
            return;
        }
        if (job->timedOut) {
            _finish(job, { Outcome::TimedOut, 0, {}, {}, asked, QStringLiteral("time-out") });
            return;
        }
        const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!statusAttribute.isValid()) {
            _finish(job, { Outcome::Failed, 0, {}, {}, asked, reply->errorString() });
            return;
        }
        const int status = statusAttribute.toInt();
        // A status came, but the connection broke before the whole body
        // did: a cut answer is no answer.
        const QNetworkReply::NetworkError error = reply->error();
        if (error != QNetworkReply::NoError
            && (error < QNetworkReply::ProxyConnectionRefusedError || error == QNetworkReply::ProtocolFailure)) {
            _finish(job, { Outcome::Failed, 0, {}, {}, asked, reply->errorString() });
            return;
        }
        if (isRedirect(status)) {
            const QByteArray location = reply->rawHeader("Location");
            if (location.isEmpty()) {
                _finish(job, { Outcome::Answered, status, {}, {}, asked, {} });
                return;
            }
            if (job->redirects >= kMaxRedirects) {
                _finish(job, { Outcome::Refused, 0, {}, {}, asked, QStringLiteral("too many redirects") });
                return;
            }
            ++job->redirects;
            _start(job, asked.resolved(QUrl::fromEncoded(location)));
            return;
        }
        if (job->limits.maxBytes > 0 && reply->bytesAvailable() > 0)
            job->body += reply->read(qMin(reply->bytesAvailable(), job->limits.maxBytes + 1 - job->body.size()));
        if (job->body.size() > job->limits.maxBytes) {
            _finish(job, { Outcome::TooLarge, 0, {}, {}, asked, QStringLiteral("answer over the size limit") });
            return;
        }
        job->body.squeeze();
        _finish(job, { Outcome::Answered, status, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), std::move(job->body), asked, {} });
    });
}

void RemoteContentFetcher::_finish(Job* job, Response response)
{
    if (job->ended)
        return;
    job->ended = true;
    if (response.outcome != Outcome::Answered)
        WL_DEBUG(lcWeb) << "⚠️ [RemoteContent] " << response.url.toDisplayString(QUrl::RemoveQuery) << ": "
                        << response.error;
    _jobs.remove(job->key);
    const QList<Waiter> waiters = std::move(job->waiters);
    job->deleteLater();
    for (const Waiter& w : waiters) {
        QObject::disconnect(w.gone);
        if (w.context)
            w.done(response);
    }
}
