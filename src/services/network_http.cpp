/*
 * Sends one HTTPS request per send() call and turns whatever comes of it into a single Response.
 * Each call makes an HttpJob holding the reply, the body read so far and the flags that tell why
 * it was stopped. The size cap and the time-out set their flag and abort the reply; the finished
 * handler then picks the outcome from the flags first and the reply second. The finish lambda is
 * the one way out: it ends the job, lowers the in-flight count and queues the callback on the
 * event loop.
 */
#include "services/network_http.h"

#include "config/tls_trust.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>

namespace {

// One request under way: its reply, the body read so far and how it ended.
struct HttpJob : QObject {
    QPointer<QNetworkReply> reply;
    QPointer<QObject> context;
    NetworkHttp::Done done;
    QByteArray body;
    qint64 maxBytes = 0;
    QString loggable;
    bool tooLarge = false;
    bool timedOut = false;
    bool ended = false;
};

QByteArray quotedFormValue(const QByteArray& value)
{
    QByteArray out = value;
    // Backslashes go first, since escaping a quote adds a backslash that a later pass would
    // double. So a"b becomes a\"b between the outer quotes. CR and LF are dropped, so a value
    // cannot start a header line of its own.
    out.replace('\\', "\\\\").replace('"', "\\\"").replace('\r', "").replace('\n', "");
    return '"' + out + '"';
}

QHttpPart textPart(const QByteArray& name, const QString& value)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=" + quotedFormValue(name));
    part.setBody(value.toUtf8());
    return part;
}

QHttpPart filePart(const NetworkHttp::FilePart& file)
{
    QHttpPart part;
    part.setRawHeader("Content-Disposition", "form-data; name=" + quotedFormValue(file.field) + "; filename=" + quotedFormValue(file.fileName.toUtf8()));
    part.setRawHeader("Content-Type", file.mimeType);
    part.setBody(file.data);
    return part;
}

} // namespace

QByteArray NetworkHttp::Response::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

NetworkHttp::NetworkHttp(QObject* parent)
    : QObject(parent)
    , _http(new QNetworkAccessManager(this))
{
    _http->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

NetworkHttp::~NetworkHttp() = default;

NetworkHttp& NetworkHttp::instance()
{
    // Made on the heap and never deleted, so its destructor does not run during static teardown,
    // when the application object may already be gone.
    static NetworkHttp* client = new NetworkHttp();
    return *client;
}

void NetworkHttp::setTimeSource(TimeSource* time)
{
    _timeOverride = time;
}

TimeSource& NetworkHttp::_time() const
{
    if (_timeOverride)
        return *_timeOverride;
    return TimeSource::application();
}

QString NetworkHttp::loggable(const QUrl& url)
{
    return url.toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

void NetworkHttp::send(const Request& request, QObject* context, Done done)
{
    Q_ASSERT(context);
    auto* job = new HttpJob;
    job->setParent(this);
    job->context = context;
    job->done = std::move(done);
    // A negative cap counts as 0, which accepts only an empty body.
    job->maxBytes = std::max<qint64>(0, request.maxBytes);
    job->loggable = loggable(request.url);
    ++_inFlight;

    auto finish = [this, job](Response response) {
        // A second ending changes nothing, so the in-flight count drops once per request and done
        // is moved out once.
        if (job->ended)
            return;
        job->ended = true;
        --_inFlight;
        if (response.outcome != Outcome::Answered)
            WL_DEBUG(lcWeb) << "⚠️ [HTTP] " << job->loggable << ": " << response.error;
        if (job->reply) {
            // Disconnected before the abort, whose own finished signal would otherwise come back
            // into the handlers of a job already ended.
            job->reply->disconnect(job);
            if (job->reply->isRunning())
                job->reply->abort();
            job->reply->deleteLater();
        }
        const QPointer<QObject> context = job->context;
        Done callback = std::move(job->done);
        job->deleteLater();
        // Always later: a caller may send from inside its own completion.
        QMetaObject::invokeMethod(
            this,
            [context, callback = std::move(callback), response = std::move(response)] {
                if (context && callback)
                    callback(response);
            },
            Qt::QueuedConnection);
    };

    // The caller going away abandons the request.
    connect(context, &QObject::destroyed, job, [job] {
        // Clearing done keeps the callback from running; the abort then takes the job through the
        // finished handler, which frees it and lowers the count.
        job->done = nullptr;
        if (job->reply && job->reply->isRunning())
            job->reply->abort();
    });

    // This tests the first address only; redirects are held by the policy set in the constructor,
    // which follows none from https to http.
    if (request.url.scheme() != QLatin1String("https") || request.url.host().isEmpty()) {
        finish({ Outcome::Refused, 0, {}, {}, QStringLiteral("not an https address") });
        return;
    }

    QNetworkRequest http(request.url);
    http.setSslConfiguration(trustedTlsConfiguration());
    http.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    http.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    http.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    http.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    http.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    http.setMaximumRedirectsAllowed(5);
    for (const auto& [name, value] : request.headers)
        http.setRawHeader(name, value);

    QNetworkReply* reply = nullptr;
    const QByteArray method = request.method.toUpper();
    if (method == "GET") {
        reply = _http->get(http);
    } else if (method == "HEAD") {
        reply = _http->head(http);
    } else if (method == "POST") {
        if (!request.formFields.isEmpty() || request.file) {
            auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
            for (const auto& [name, value] : request.formFields)
                form->append(textPart(name, value));
            if (request.file)
                form->append(filePart(*request.file));
            reply = _http->post(http, form);
            // The form must outlive the upload that reads it, so the reply owns it and both go
            // together.
            form->setParent(reply);
        } else {
            reply = _http->post(http, request.body);
        }
    } else {
        finish({ Outcome::Refused, 0, {}, {}, QStringLiteral("unsupported method") });
        return;
    }
    job->reply = reply;
    reply->setParent(job);

    if (request.timeoutMs > 0) {
        QPointer<HttpJob> guard(job);
        _time().singleShot(request.timeoutMs, job, [guard] {
            if (!guard || guard->ended || !guard->reply)
                return;
            // Set before the abort, which can emit finished before it returns; the handler must
            // already see the reason.
            guard->timedOut = true;
            guard->reply->abort();
        });
    }

    const qint64 maxBytes = job->maxBytes;
    connect(reply, &QNetworkReply::metaDataChanged, job, [job, reply, maxBytes] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length over the cap stops the transfer early. The length may be missing, so
        // readyRead counts the bytes as well.
        if (length.isValid() && length.toLongLong() > maxBytes && !job->tooLarge) {
            job->tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::readyRead, job, [job, reply, maxBytes] {
        if (job->tooLarge)
            return;
        // Asks for one byte more than the cap leaves, to tell a body of exactly the cap from a
        // longer one. With a cap of 10 and 8 bytes held it reads up to 3: a total of 10 passes, 11
        // is too large.
        job->body += reply->read(maxBytes + 1 - job->body.size());
        if (job->body.size() > maxBytes) {
            job->tooLarge = true;
            job->body.clear();
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, job, [job, reply, finish, maxBytes] {
        // The flags are tested before the reply's error, because an abort made here shows up there
        // as a cancelled operation.
        if (job->tooLarge) {
            finish({ Outcome::TooLarge, 0, {}, {}, QStringLiteral("answer over the size limit") });
            return;
        }
        if (job->timedOut) {
            finish({ Outcome::TimedOut, 0, {}, {}, QStringLiteral("time-out") });
            return;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        // An HTTP error status is an answer; a transport error (TLS, reset,
        // a body cut short) is not, even when a status line came first.
        const bool transportFailed = error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
        // A 404 sets ContentNotFoundError, which lies above ContentAccessDenied, so it stays
        // Answered with status 404. A connection closed early has a lower code and becomes Failed.
        if (!status.isValid() || transportFailed) {
            finish({ Outcome::Failed, 0, {}, {}, reply->errorString() });
            return;
        }
        // Bytes may still wait in the reply after the last readyRead, so the rest is read and the
        // cap tested once more.
        if (reply->bytesAvailable() > 0)
            job->body += reply->read(maxBytes + 1 - job->body.size());
        if (job->body.size() > maxBytes) {
            finish({ Outcome::TooLarge, 0, {}, {}, QStringLiteral("answer over the size limit") });
            return;
        }
        Response response;
        response.outcome = Outcome::Answered;
        response.status = status.toInt();
        for (const auto& pair : reply->rawHeaderPairs())
            response.headers.append(pair);
        response.body = std::move(job->body);
        finish(std::move(response));
    });
}
