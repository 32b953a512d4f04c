#pragma once

// GIF search on the deployment's GIF search API ("/v1/gifs/search"), through
// NetworkHttp. A search never fails towards its caller: every problem (no
// key, a blank query, a time-out, a status other than 200, a body that is
// not the expected JSON, one malformed hit) gives the empty list.
//
// The request address carries the deployment's key, so it is never logged.

#include "app_export.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class QObject;

// One hit: the small animated rendition shown in the picker's grid and the
// full-size one that is sent when it is chosen.
struct APP_EXPORT GiphyResult {
    QString url;
    QString originalUrl;

    bool operator==(const GiphyResult&) const = default;
};

class APP_EXPORT GiphyService {
public:
    using Done = std::function<void(const QList<GiphyResult>&)>;

    static inline const QString kPath = QStringLiteral("/v1/gifs/search");
    static constexpr int kLimit = 24;
    static inline const QString kRating = QStringLiteral("pg-13");
    static constexpr qint64 kTimeoutMs = 8'000;
    static constexpr qint64 kMaxBytes = 1024 * 1024;

    // Whether the deployment gives a key; without one nothing is asked.
    static bool isAvailable();

    // Searches for `query` as typed (blanks around it are sent). Calls
    // `done` once, later on the event loop, unless `context` is destroyed
    // first. A query that is blank after trimming, or no key, asks nothing
    // and gives the empty list.
    static void search(const QString& query, QObject* context, Done done);

    // The request: `host` + kPath with "api_key", "q", "limit" and "rating"
    // in that order, each value percent-encoded as a URI component.
    static QUrl _requestUrl(const QString& host, const QString& key, const QString& query);
    // The hits of an answer's body, in its order; empty when the body is
    // not a JSON object, its "data" is absent, null or not a list, or any
    // hit is malformed.
    static QList<GiphyResult> _parse(const QByteArray& body);
};
