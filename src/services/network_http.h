#pragma once

// The one HTTPS client for the network's own web services and the outside
// APIs the deployment names (avatar proxy and generator, uploads, GIF
// search, error reports). Unlike RemoteContentFetcher, which fetches what
// strangers name in messages, these addresses come from the deployment's
// settings, so no address check is made; the other rules still hold:
//
// - HTTPS only, verified with trustedTlsConfiguration(); an address of any
//   other scheme is refused without sending anything.
// - Every request has its own time-out, and an answer longer than its cap
//   is cut off and reported as too large.
// - No cookies, no cache, no stored credentials.
// - The caller never sees an error thrown: every outcome, failures
//   included, arrives as a Response (an empty body when nothing usable
//   came).
//
// Addresses are never written to the log whole: they may carry keys.

#include "app_export.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class TimeSource;

class APP_EXPORT NetworkHttp : public QObject {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    static constexpr qint64 kMiB = 1024 * 1024;
    static constexpr qint64 kDefaultTimeoutMs = 15'000;
    static constexpr qint64 kDefaultMaxBytes = 1 * kMiB;

    // The file of a multipart form.
    struct FilePart {
        QByteArray field;    // form field name ("avatar")
        QString fileName;    // "<hash>.png"
        QByteArray mimeType; // "image/png"
        QByteArray data;
    };

    struct Request {
        QByteArray method = "GET"; // GET, HEAD or POST
        QUrl url;
        Headers headers; // sent as given
        // A POST body sent as is (with the headers' Content-Type), used when
        // the request has no form.
        QByteArray body;
        // A multipart/form-data POST: the text fields in this order, then the
        // file, when either is given.
        QList<QPair<QByteArray, QString>> formFields;
        std::optional<FilePart> file;
        qint64 timeoutMs = kDefaultTimeoutMs; // whole request; 0: none
        qint64 maxBytes = kDefaultMaxBytes;   // longest body accepted
    };

    enum class Outcome {
        Answered, // the server answered; see status (any status)
        Refused,  // not an https address; nothing was sent
        TooLarge, // the body was over maxBytes
        TimedOut, // no whole answer within timeoutMs
        Failed,   // lookup, connection or TLS failure, or cut mid-body
    };

    struct Response {
        Outcome outcome = Outcome::Failed;
        int status = 0; // HTTP status when Answered
        Headers headers;
        QByteArray body; // empty unless Answered
        QString error;   // for the debug log
        bool isAnswered() const { return outcome == Outcome::Answered; }
        bool isOk() const { return outcome == Outcome::Answered && status == 200; }
        // First value of a header (name case-insensitive); empty when absent.
        QByteArray header(const QByteArray& name) const;
    };

    using Done = std::function<void(const Response&)>;

    explicit NetworkHttp(QObject* parent = nullptr);
    ~NetworkHttp() override;

    // The process's client (UI thread), made on first use.
    static NetworkHttp& instance();

    // Calls `done` once, later on the event loop, unless `context` is
    // destroyed first (the request is then abandoned). `context` is required.
    void send(const Request& request, QObject* context, Done done);

    // Time-outs run on this clock; none: the root scope's, else the system's.
    void setTimeSource(TimeSource* time);

    // Requests under way.
    int inFlightCount() const { return _inFlight; }

    // An address fit for the log: scheme, host and path, no query.
    static QString loggable(const QUrl& url);

private:
    TimeSource& _time() const;

    QNetworkAccessManager* _http = nullptr;
    TimeSource* _timeOverride = nullptr;
    int _inFlight = 0;
};
