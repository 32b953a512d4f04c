#pragma once

// What a link preview card shows of a link posted in a message: a title, a
// short description, an image and the site's name. Ordinary pages are read
// for their Open Graph tags (the page title and the description tag as
// fall-backs); links to the video site ask its oEmbed endpoint instead.
// Everything goes through the RemoteContentFetcher's rules.
//
// Results are kept in one first-in-first-out cache of 300 links for the
// life of the process, so a link posted many times is read once.
// Implausible hosts and oEmbed answers other than 200 are remembered as
// empty; a page answering anything but 200, and every failure (time-out,
// connection, certificate, malformed oEmbed JSON), is not, so the link is
// tried again the next time a card asks.

#include "app_export.h"
#include "services/remote_content_fetcher.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One link's facts; each absent when not found. All absent: nothing to show.
struct APP_EXPORT OpenGraphData {
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> imageUrl;
    std::optional<QString> siteName;

    bool isEmpty() const { return !title && !description && !imageUrl && !siteName; }
    bool operator==(const OpenGraphData&) const = default;
};

class APP_EXPORT OpenGraphService : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxCacheEntries = 300;
    static inline const QByteArray kUserAgent = QByteArrayLiteral("Mozilla/5.0 (compatible; Murmurline)");

    using Done = std::function<void(const OpenGraphData&)>;

    // Tests give their own fetcher; the app uses _instance().
    explicit OpenGraphService(RemoteContentFetcher& fetcher, QObject* parent = nullptr);
    ~OpenGraphService() override;

    // The process's service over the process's fetcher, made on first use.
    static OpenGraphService& _instance();

    // The facts of `link` as written in the message, to `done` unless
    // `context` is destroyed first (then a fetch nobody else waits for is
    // dropped and not remembered). A remembered link, or one whose host
    // fails the host test, is answered before the call returns; anything
    // else later on the event loop. Never fails: the empty record stands
    // for "nothing to preview".
    void fetchMetadata(const QString& link, QObject* context, Done done);

    // The cache key: trimmed, "https://" in front unless it starts with
    // http:// or https:// (any letter case), one trailing run of
    // punctuation removed.
    static QString _normalizeUrl(const QString& link);
    // Worth a request: an http(s) address whose host (without "www.") is a
    // dotted quad or a name of two or more plain labels ending in a label of
    // two or more letters. No lookup is made.
    static bool _hasResolvableHost(const QString& link);
    // The video site's own hosts (web, "www.", "m." and the short-link host).
    static bool _isYouTubeUrl(const QString& link);
    // The Open Graph facts of a page; `pageUrl` resolves a relative image.
    static OpenGraphData _parseOpenGraph(const QString& page, const QString& pageUrl);
    // The picture a card may show for an image address a page names:
    // resolved against `pageUrl` when relative, kept only when it is then an
    // http(s) address with a host; none otherwise.
    static std::optional<QString> _previewImageUrl(const QString& value, const QString& pageUrl);
    // A page's bytes as text: the Content-Type header's charset, else what
    // the page says of itself, else UTF-8.
    static QString _decodePage(const QByteArray& body, const QByteArray& contentType);
    // The facts of the video site's oEmbed answer (a 200 body); none when it
    // is not a JSON object or a fact it names is not a text.
    static std::optional<OpenGraphData> _readOembed(const QByteArray& body);

    // Stores `record` under `key`, dropping the oldest entry when 300 are held.
    void _putCache(const QString& key, const OpenGraphData& record);
    std::optional<OpenGraphData> cached(const QString& key) const;
    int cacheSize() const { return int(_cache.size()); }
    // Keys, oldest first.
    QStringList cacheKeys() const { return _cacheOrder; }

private:
    // `done` gets the record (the empty one for an answer other than 200),
    // or none on a failure.
    void _fetchYouTubeMetadata(const QString& key, QObject* context,
                               std::function<void(std::optional<OpenGraphData>)> done);
    void _fetchPage(const QString& key, QObject* context, std::function<void(std::optional<OpenGraphData>)> done);

    RemoteContentFetcher& _fetcher;
    QHash<QString, OpenGraphData> _cache;
    QStringList _cacheOrder;
};
