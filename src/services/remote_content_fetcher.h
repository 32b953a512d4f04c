#pragma once

// The one way content named in message text (preview pages, their images,
// media, the image boxes of rows) is fetched. Message text comes from
// anyone on the network and every reader's client fetches what it names, so
// the rules are strict:
//
// - HTTPS only, verified with trustedTlsConfiguration(); an http address is
//   asked as https, never in clear; any other scheme is refused.
// - The host is looked up first and every address it has must be public (no
//   loopback, private, link-local, shared 100.64/10, multicast, reserved
//   or unspecified range, IPv4 or IPv6, mapped IPv4, NAT64 and 6to4
//   included), unless the host
//   is one of the deployment's configured web hosts or is listed in
//   "remote/allowed_local_hosts". The request then goes to the checked
//   address, with the name kept for the Host header and the certificate
//   check, so a second lookup cannot send it elsewhere.
// - At most kMaxRedirects redirects, each checked the same way.
// - No cookies, no Referer, no user information, no authentication, no
//   cache; nothing in the answer is run.
// - Size and time limits by kind of content (see limits()).
// - Concurrent asks for the same address share one request in flight; it is
//   abandoned once every asker is gone.

#include "app_export.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class TimeSource;

// Name lookup as the fetcher needs it; tests map names to chosen addresses.
class APP_EXPORT HostResolver {
public:
    using Done = std::function<void(const QList<QHostAddress>&)>;
    virtual ~HostResolver() = default;
    // Calls `done` once, later on the event loop, with the host's addresses
    // (empty when it has none), unless `context` is destroyed first.
    virtual void lookup(const QString& host, QObject* context, Done done) = 0;
    // The system's resolver (asynchronous QHostInfo::lookupHost).
    static HostResolver& system();
};

class APP_EXPORT RemoteContentFetcher : public QObject {
    Q_OBJECT
public:
    enum class Kind {
        Page,  // a web page read for its metadata
        Image, // a picture shown in a row or card
        Media, // a video or voice clip
    };

    struct Limits {
        qint64 maxBytes = 0;
        qint64 timeoutMs = 0;      // whole fetch, lookups and redirects included; 0: none
        qint64 stallTimeoutMs = 0; // no byte for this long ends the fetch; 0: none
    };

    static constexpr qint64 kMiB = 1024 * 1024;
    static constexpr qint64 kPageMaxBytes = 1 * kMiB;
    static constexpr qint64 kPageTimeoutMs = 5'000;
    static constexpr qint64 kImageMaxBytes = 10 * kMiB;
    static constexpr qint64 kImageTimeoutMs = 12'000;
    static constexpr qint64 kMediaMaxBytes = 50 * kMiB;
    // Media has no overall limit (a long clip on a slow line is fine), but a
    // server that stops sending must not hold the fetch for ever.
    static constexpr qint64 kMediaStallTimeoutMs = 30'000;
    static constexpr int kMaxRedirects = 5;

    static Limits limits(Kind kind);

    struct Request {
        QUrl url;
        Kind kind = Kind::Page;
        QList<QPair<QByteArray, QByteArray>> headers; // sent as given
    };

    enum class Outcome {
        Answered, // the server answered; see status (any status)
        Refused,  // the address or a redirect broke the rules; nothing more was sent
        TooLarge, // the answer was over the kind's size limit
        TimedOut, // over the kind's time limit
        Failed,   // no answer: lookup, connection or TLS failure
    };

    struct Response {
        Outcome outcome = Outcome::Failed;
        int status = 0;         // HTTP status when Answered
        QByteArray contentType; // as sent ("text/html; charset=utf-8")
        QByteArray body;        // whole body when Answered
        QUrl url;               // the address that gave this answer (after redirects, name kept)
        QString error;          // for the debug log
        bool isOk() const { return outcome == Outcome::Answered && status == 200; }
    };

    using Done = std::function<void(const Response&)>;

    // The system resolver and clock.
    explicit RemoteContentFetcher(QObject* parent = nullptr);
    RemoteContentFetcher(HostResolver& resolver, TimeSource& time, QObject* parent = nullptr);
    ~RemoteContentFetcher() override;

    // The process's fetcher (on the UI thread), made on first use.
    static RemoteContentFetcher& instance();

    // Calls `done` once, later on the event loop, unless `context` is
    // destroyed first. `context` is required.
    void fetch(const Request& request, QObject* context, Done done);

    // Requests in flight (shared ones count once).
    int inFlightCount() const { return int(_jobs.size()); }

    // The address that would be asked for `url`: https (http is upgraded),
    // no user information, no fragment; none for any other scheme or no host.
    static std::optional<QUrl> fetchableUrl(const QUrl& url);
    // False for loopback, private (RFC 1918, unique-local, site-local),
    // link-local, shared (100.64/10), multicast, reserved (240/4) and
    // unspecified addresses, and for the IPv6 ranges that a gateway turns
    // into IPv4 ones (NAT64 64:ff9b::/96, 6to4 2002::/16); IPv4-mapped IPv6
    // judged by its IPv4 address.
    static bool isPublicAddress(const QHostAddress& address);
    // A configured web host of the deployment, or one listed in
    // "remote/allowed_local_hosts": its addresses may be local.
    static bool isAllowedLocalHost(const QString& host);

private:
    struct Waiter {
        QPointer<QObject> context;
        Done done;
        QMetaObject::Connection gone;
    };
    struct Job;

    static QString jobKey(const Request& request);
    void _start(Job* job, const QUrl& url);
    void _resolved(Job* job, const QUrl& url, const QList<QHostAddress>& addresses);
    void _send(Job* job, const QUrl& url, const QHostAddress& address);
    void _finish(Job* job, Response response);
    void _dropWaiter(const QString& key, QObject* context);

    HostResolver& _resolver;
    TimeSource& _time;
    QNetworkAccessManager* _http = nullptr;
    QHash<QString, Job*> _jobs; // children of this fetcher
};
