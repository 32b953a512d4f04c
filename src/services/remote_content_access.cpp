/*
 * Serves http and https loads by handing them to a RemoteContentFetcher and wrapping the outcome
 * in a reply held wholly in memory; other schemes go to the base class. createRequest returns the
 * reply unfinished, and a queued call or the fetcher's callback later ends it through succeed() or
 * fail(). With a cache set, a stored body is used before any fetch, and good answers are written
 * back under the same normalized address.
 */
#include "services/remote_content_access.h"

#include <QAbstractNetworkCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <cstring>
#include <memory>

namespace {

// A finished-later reply over bytes the fetcher (or the cache) gave.
class FetchedReply final : public QNetworkReply {
public:
    FetchedReply(const QNetworkRequest& request, QObject* parent)
        : QNetworkReply(parent)
    {
        // Callers read the request, address and operation from the reply itself, so they are
        // filled in by hand here. The device must be open before anyone can read from it.
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    void succeed(const QByteArray& body, const QByteArray& contentType)
    {
        // An abort() may have ended the reply while the fetch was still running; the late answer
        // is then dropped, so finished() is not emitted again.
        if (isFinished())
            return;
        // The body and headers are in place before the first signal, because a slot may read them
        // at once.
        _data = body;
        setAttribute(QNetworkRequest::HttpStatusCodeAttribute, 200);
        if (!contentType.isEmpty())
            setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        emit metaDataChanged();
        emit downloadProgress(body.size(), body.size());
        if (!body.isEmpty())
            emit readyRead();
        end();
    }

    void fail(NetworkError code, int status, const QString& message)
    {
        if (isFinished())
            return;
        // Status 0 stands for no HTTP answer, and the attribute then stays unset.
        if (status > 0)
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        setError(code, message);
        emit errorOccurred(code);
        end();
    }

    void abort() override { fail(OperationCanceledError, 0, QStringLiteral("Operation canceled")); }
    bool isSequential() const override { return true; }
    // For a 10-byte body with 4 bytes read this gives 6, plus whatever the base class still holds.
    qint64 bytesAvailable() const override { return _data.size() - _read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, _data.size() - _read);
        // With nothing left, 0 means more may come and -1 means the end, so the result depends on
        // whether the reply has finished.
        if (n <= 0)
            return isFinished() ? -1 : 0;
        std::memcpy(out, _data.constData() + _read, size_t(n));
        _read += n;
        return n;
    }

private:
    void end()
    {
        // The finished flag is set before the signal, so slots see isFinished() as true and a
        // later succeed(), fail() or abort() does nothing.
        setFinished(true);
        emit finished();
    }

    QByteArray _data;
    qint64 _read = 0;
};

} // namespace

RemoteContentAccessManager::RemoteContentAccessManager(RemoteContentFetcher* fetcher, QObject* parent)
    : QNetworkAccessManager(parent)
    , _fetcher(fetcher ? fetcher : new RemoteContentFetcher(this))
{
}

RemoteContentAccessManager::~RemoteContentAccessManager() = default;

QNetworkReply* RemoteContentAccessManager::createRequest(Operation op, const QNetworkRequest& request,
                                                         QIODevice* outgoingData)
{
    const QString scheme = request.url().scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QNetworkAccessManager::createRequest(op, request, outgoingData);

    auto* reply = new FetchedReply(request, this);
    const std::optional<QUrl> url = RemoteContentFetcher::fetchableUrl(request.url());
    if (op != GetOperation || !url) {
        // Queued so that the caller can connect to the reply first; with the reply as context, the
        // call is dropped if the reply is deleted before then.
        QMetaObject::invokeMethod(
            reply, [reply] { reply->fail(QNetworkReply::ProtocolInvalidOperationError, 0, QStringLiteral("refused")); },
            Qt::QueuedConnection);
        return reply;
    }
    // A picture kept from an earlier answer is shown without asking again.
    if (QAbstractNetworkCache* diskCache = cache()) {
        // The device from data() belongs to the caller, hence the unique_ptr; null means nothing
        // is stored and the fetch goes ahead.
        if (std::unique_ptr<QIODevice> stored { diskCache->data(*url) }) {
            const QByteArray body = stored->readAll();
            QByteArray type;
            for (const auto& [name, value] : diskCache->metaData(*url).rawHeaders())
                if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
                    type = value;
            QMetaObject::invokeMethod(
                reply, [reply, body, type] { reply->succeed(body, type); }, Qt::QueuedConnection);
            return reply;
        }
    }
    // A fetcher passed in from outside may outlive this manager, so the callback reaches the cache
    // through a guarded pointer.
    QPointer<RemoteContentAccessManager> self(this);
    _fetcher->fetch({ *url, RemoteContentFetcher::Kind::Image, {} }, reply,
                    [reply, self, key = *url](const RemoteContentFetcher::Response& r) {
                        if (!r.isOk()) {
                            // A 404 or 500 becomes ContentNotFoundError with its status; a
                            // refusal, time-out or oversized answer has status 0 and becomes
                            // ConnectionRefusedError.
                            reply->fail(r.outcome == RemoteContentFetcher::Outcome::Answered
                                            ? QNetworkReply::ContentNotFoundError
                                            : QNetworkReply::ConnectionRefusedError,
                                        r.status, r.error.isEmpty() ? QStringLiteral("HTTP %1").arg(r.status) : r.error);
                            return;
                        }
                        if (self && self->cache()) {
                            QNetworkCacheMetaData meta;
                            meta.setUrl(key);
                            meta.setSaveToDisk(true);
                            meta.setRawHeaders({ { "Content-Type", r.contentType } });
                            // If the cache declines with null, the picture is still delivered,
                            // just not kept.
                            if (QIODevice* out = self->cache()->prepare(meta)) {
                                out->write(r.body);
                                self->cache()->insert(out);
                            }
                        }
                        reply->succeed(r.body, r.contentType);
                    });
    return reply;
}
