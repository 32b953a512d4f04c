#pragma once

// The network radio's status on the web API ("/api/tessaly_radio_status.php"
// on the deployment's web host), fetched through NetworkHttp.

#include "app_export.h"
#include "models/tessaly_radio_status.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class APP_EXPORT DirudozEvuzeApiService : public QObject {
    Q_OBJECT
public:
    static inline const QString kPath = QStringLiteral("/api/tessaly_radio_status.php");
    static constexpr qint64 kTimeoutMs = 12'000;
    // A status reply is a few kilobytes; anything near this is not one.
    static constexpr qint64 kMaxBytes = 256 * 1024;

    // The reason of a failure; the server's own when the reply gave one.
    static inline const QString kUnavailable = QStringLiteral("Estado de radio no disponible");

    // Exactly one of: a valid status (its `ok` true), or the failure's text.
    using Done = std::function<void(const std::optional<DirudozEvuzeStatus>& status, const QString& error)>;

    using QObject::QObject;

    // Asks once. `done` is called once, later on the event loop, unless
    // `context` is destroyed first. Failures: "HTTP <code>" for a status
    // other than 200, the reply's "error" (or kUnavailable) when it is not
    // ok, and a Spanish text for no answer in time, no connection, or a body
    // that is not a well-formed status object.
    void fetchStatus(QObject* context, Done done) const;

    // The reply's reading, apart from the transport: a 200 body.
    static void _readBody(const QByteArray& body, std::optional<DirudozEvuzeStatus>& status, QString& error);
};
