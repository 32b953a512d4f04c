/*
 * Turns a link posted in a message into the facts for its preview card. fetchMetadata() brings the
 * link to a normal form, which is both the cache key and the address asked for, then answers from
 * the cache, from the host test or from one of two fetches. Ordinary pages go through
 * _decodePage() and _parseOpenGraph(), links to the YouTube hosts through _readOembed(). Both
 * paths hand back an optional record: an empty one is a result and is cached, while none means
 * failure and leaves the cache alone, so the two must be kept apart along the whole path.
 */
#include "services/open_graph_service.h"

#include "config/deployment_settings.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace {

const QStringList& youTubeHosts()
{
    static const QStringList hosts { QStringLiteral("youtube.com"), QStringLiteral("www.youtube.com"),
                                     QStringLiteral("m.youtube.com"), QStringLiteral("youtu.be") };
    return hosts;
}

// White space that stays on one line: no pattern of a page crosses a line break.
const QString kBlank = QStringLiteral("[^\\S\\r\\n]+");

// The named attribute must come first after "<meta" and `content` right behind it, with only
// blanks between them; any other order gives none. `value` is escaped, so its punctuation is
// matched as itself. The first match in the page wins, and content="" gives an empty text, which
// counts as found.
std::optional<QString> metaTag(const QString& page, const QString& attribute, const QString& value)
{
    // <meta property="og:title" content="...">, either quote mark on each side.
    const QRegularExpression re(QStringLiteral("<meta") + kBlank + attribute + QStringLiteral("=[\"']")
                                    + QRegularExpression::escape(value) + QStringLiteral("[\"']") + kBlank
                                    + QStringLiteral("content=[\"']([^\"'\\r\\n]*)[\"']"),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(page);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

// The capture stops at "<" and at line breaks, so a title spread over several lines gives none.
// "<title> News </title>" gives "News".
std::optional<QString> titleElement(const QString& page)
{
    static const QRegularExpression re(QStringLiteral("<title[^>\\r\\n]*>([^<\\r\\n]+)</title>"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(page);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).trimmed();
}

bool isHtml(const QByteArray& contentType)
{
    // Parameters and letter case do not count: "Text/HTML; charset=utf-8" passes. An empty type
    // does not.
    return contentType.split(';').value(0).trimmed().toLower() == "text/html";
}

} // namespace

QString OpenGraphService::_decodePage(const QByteArray& body, const QByteArray& contentType)
{
    static const QRegularExpression charsetRe(QStringLiteral("charset\\s*=\\s*\"?([A-Za-z0-9._:\\-]+)"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = charsetRe.match(QString::fromLatin1(contentType));
    if (m.hasMatch()) {
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        // A charset name the decoder does not know leaves it invalid, and the page's own
        // declaration is tried next.
        if (decoder.isValid())
            return decoder.decode(body);
    }
    QStringDecoder fromPage = QStringDecoder::decoderForHtml(body);
    if (fromPage.isValid())
        return fromPage.decode(body);
    // Reached when the page names a charset that is not supported either; bytes that are not UTF-8
    // become replacement characters.
    return QString::fromUtf8(body);
}

namespace {

// A member that must be a text when present; false for any other type.
bool textMember(const QJsonObject& object, const QString& name, std::optional<QString>& out)
{
    // Absent and null both pass and leave `out` unset; {"title": 5} fails.
    const QJsonValue v = object.value(name);
    if (v.isUndefined() || v.isNull())
        return true;
    if (!v.isString())
        return false;
    out = v.toString();
    return true;
}

} // namespace

OpenGraphService::OpenGraphService(RemoteContentFetcher& fetcher, QObject* parent)
    : QObject(parent)
    , _fetcher(fetcher)
{
}

OpenGraphService::~OpenGraphService() = default;

OpenGraphService& OpenGraphService::_instance()
{
    // The pointer clears itself when the application object deletes its child, so a later call
    // makes a new service instead of returning a dead one.
    static QPointer<OpenGraphService> service;
    if (!service)
        service = new OpenGraphService(RemoteContentFetcher::instance(), QCoreApplication::instance());
    return *service;
}

QString OpenGraphService::_normalizeUrl(const QString& link)
{
    QString url = link.trimmed();
    // Letter case ignored: "HTTPS://EJEMPLO.COM" is a link like any other.
    if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        url.prepend(QStringLiteral("https://"));
    static const QRegularExpression trailing(QStringLiteral("[.,;:!?)\\]}>\"']+$"));
    url.remove(trailing);
    return url;
}

bool OpenGraphService::_hasResolvableHost(const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    QString host = url.host().toLower();
    if (host.startsWith(QLatin1String("www.")))
        host = host.mid(4);
    if (host.isEmpty())
        return false;
    // Checked before the labels, since the last number would fail the letters-only test of the top
    // label.
    static const QRegularExpression dottedQuad(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    if (dottedQuad.match(host).hasMatch())
        return true;
    const QStringList labels = host.split(QLatin1Char('.'));
    if (labels.size() < 2)
        return false;
    static const QRegularExpression plainLabel(QStringLiteral("^[a-z0-9\\-]+$"));
    for (const QString& label : labels) {
        if (label.isEmpty() || !plainLabel.match(label).hasMatch() || label.startsWith(QLatin1Char('-'))
            || label.endsWith(QLatin1Char('-')))
            return false;
    }
    static const QRegularExpression topLabel(QStringLiteral("^[a-z]{2,}$"));
    return topLabel.match(labels.last()).hasMatch();
}

bool OpenGraphService::_isYouTubeUrl(const QString& link)
{
    // Whole hosts are compared, so "youtube.com.example.org" is no match. A subdomain missing from
    // the list is read as an ordinary page.
    return youTubeHosts().contains(QUrl(link).host().toLower());
}

OpenGraphData OpenGraphService::_parseOpenGraph(const QString& page, const QString& pageUrl)
{
    const QString property = QStringLiteral("property");
    OpenGraphData data;
    data.title = metaTag(page, property, QStringLiteral("og:title"));
    if (!data.title)
        data.title = titleElement(page);
    data.description = metaTag(page, property, QStringLiteral("og:description"));
    if (!data.description)
        data.description = metaTag(page, QStringLiteral("name"), QStringLiteral("description"));
    // The image has no fall-back; one that _previewImageUrl() refuses leaves imageUrl absent and
    // the other facts as they are.
    if (const std::optional<QString> image = metaTag(page, property, QStringLiteral("og:image")))
        data.imageUrl = _previewImageUrl(*image, pageUrl);
    data.siteName = metaTag(page, property, QStringLiteral("og:site_name"));
    return data;
}

std::optional<QString> OpenGraphService::_previewImageUrl(const QString& value, const QString& pageUrl)
{
    // A relative address is the page's own; it is resolved before the
    // scheme is judged, so "/a.png" on an https page is an https picture.
    const QUrl given(value);
    const QString address = given.isRelative() ? QUrl(pageUrl).resolved(given).toString() : value;
    // The card loads the picture by its address: only a web address goes
    // through the checked fetcher, anything else (file:, data:, qrc: ...)
    // would be read from this machine, so it is dropped.
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        return std::nullopt;
    return address;
}

void OpenGraphService::_putCache(const QString& key, const OpenGraphData& record)
{
    // _cache and _cacheOrder hold the same keys and must change together. Reading a record does
    // not renew its place in the order.
    if (_cacheOrder.size() >= kMaxCacheEntries)
        _cache.remove(_cacheOrder.takeFirst());
    // Two fetches of one link can both end here; the test keeps its key from being listed twice.
    if (!_cache.contains(key))
        _cacheOrder << key;
    _cache.insert(key, record);
}

std::optional<OpenGraphData> OpenGraphService::cached(const QString& key) const
{
    const auto it = _cache.constFind(key);
    if (it == _cache.cend())
        return std::nullopt;
    return *it;
}

void OpenGraphService::fetchMetadata(const QString& link, QObject* context, Done done)
{
    // Without a context or a callback nothing is fetched and nothing is called.
    if (!context || !done)
        return;
    const QString key = _normalizeUrl(link);
    if (const auto it = _cache.constFind(key); it != _cache.cend()) {
        done(*it);
        return;
    }
    if (!_hasResolvableHost(key)) {
        _putCache(key, {});
        done({});
        return;
    }
    auto answer = [this, key, done = std::move(done)](std::optional<OpenGraphData> record) {
        // Only a result is remembered; a failure is tried again next time.
        if (record)
            _putCache(key, *record);
        // The caller gets the empty record for a failure as well; only the cache treats the two
        // differently.
        done(record.value_or(OpenGraphData {}));
    };
    if (_isYouTubeUrl(key))
        _fetchYouTubeMetadata(key, context, std::move(answer));
    else
        _fetchPage(key, context, std::move(answer));
}

void OpenGraphService::_fetchPage(const QString& key, QObject* context,
                                  std::function<void(std::optional<OpenGraphData>)> done)
{
    RemoteContentFetcher::Request request { QUrl(key), RemoteContentFetcher::Kind::Page, { { "User-Agent", kUserAgent } } };
    _fetcher.fetch(request, context, [key, done = std::move(done)](const RemoteContentFetcher::Response& r) {
        // A status such as 404 counts as a failure here, unlike in _fetchYouTubeMetadata().
        if (r.outcome != RemoteContentFetcher::Outcome::Answered || r.status != 200) {
            done(std::nullopt);
            return;
        }
        // Only web pages are read; an image or a file has nothing to show
        // and is remembered as such.
        if (!isHtml(r.contentType)) {
            done(OpenGraphData {});
            return;
        }
        // A page without usable tags yields an empty record, not none, and is therefore
        // remembered. `key` is the base for a relative image.
        done(_parseOpenGraph(_decodePage(r.body, r.contentType), key));
    });
}

void OpenGraphService::_fetchYouTubeMetadata(const QString& key, QObject* context,
                                             std::function<void(std::optional<OpenGraphData>)> done)
{
    QUrl endpoint(deployment().videoOembedEndpoint());
    // The link is encoded as one value, or a "&" in it would start a new parameter: "?t=1&b=2"
    // travels as "%3Ft%3D1%26b%3D2". StrictMode takes the text as already encoded.
    endpoint.setQuery(QStringLiteral("url=") + QString::fromLatin1(QUrl::toPercentEncoding(key))
                          + QStringLiteral("&format=json"),
                      QUrl::StrictMode);
    RemoteContentFetcher::Request request { endpoint, RemoteContentFetcher::Kind::Page, { { "Accept", "application/json" } } };
    _fetcher.fetch(request, context, [done = std::move(done)](const RemoteContentFetcher::Response& r) {
        if (r.outcome != RemoteContentFetcher::Outcome::Answered) {
            done(std::nullopt);
            return;
        }
        if (r.status != 200) {
            done(OpenGraphData {}); // remembered: the site has nothing for this link
            return;
        }
        done(_readOembed(r.body));
    });
}

std::optional<OpenGraphData> OpenGraphService::_readOembed(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject())
        return std::nullopt;
    const QJsonObject object = json.object();
    OpenGraphData data;
    // The author's name serves as the description. The first member of a wrong type ends the chain
    // and refuses the whole answer, which then counts as a failure.
    if (!textMember(object, QStringLiteral("title"), data.title)
        || !textMember(object, QStringLiteral("author_name"), data.description)
        || !textMember(object, QStringLiteral("thumbnail_url"), data.imageUrl)
        || !textMember(object, QStringLiteral("provider_name"), data.siteName))
        return std::nullopt;
    if (data.imageUrl)
        data.imageUrl = _previewImageUrl(*data.imageUrl, QString()); // absolute or nothing
    // {"title": "A", "author_name": "B"} ends as title "A", description "B", no image and this
    // site name.
    if (!data.siteName)
        data.siteName = QStringLiteral("YouTube");
    return data;
}
