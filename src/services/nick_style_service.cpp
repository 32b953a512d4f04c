/*
 * Reads and writes nick styles over a web API, each request passing through the same steps:
 * _request builds it, _http sends it and _watch bounds its time and size. fetch packs the nicks
 * into a query and parses the answer; save and savePresence differ only in the fields they hand to
 * _postRecord. Failures are not reported to callers: a failed fetch delivers an empty set of
 * styles, and a post calls done however it ended. Destroying a given context drops the callback
 * but lets the request run on.
 */
#include "services/nick_style_service.h"

#include "config/deployment_settings.h"
#include "config/tls_trust.h"
#include "utils/log_categories.h"
#include "utils/ordered_json.h"
#include "utils/time_source.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>

#include <utility>

namespace {

// Characters a query component keeps as they are.
bool isUnreservedQueryChar(char c)
{
    // The comma is not in the set, so the separators of the nick list go out as %2C. The bytes of
    // multi-byte UTF-8 characters match none of the ranges either.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' || c == ')';
}

// A callback that is skipped once its context (when one was given) is gone.
template <typename F>
auto guarded(QObject* context, F f)
{
    // hasContext is kept apart because a null QPointer alone cannot tell a context that was
    // destroyed from one never given; only the first must hold the callback back.
    return [hasContext = context != nullptr, ctx = QPointer<QObject>(context), f = std::move(f)](auto&&... args) {
        if (hasContext && !ctx)
            return;
        if (f)
            f(std::forward<decltype(args)>(args)...);
    };
}

} // namespace

std::optional<QString> genderCodeFor(const std::optional<QString>& gender)
{
    if (!gender)
        return std::nullopt;
    // A letter counts in either case.
    const QString g = gender->trimmed().toUpper();
    // The whole trimmed value must match: " f " gives F, while "female" gives nothing.
    if (g == QStringLiteral("♂") || g == QLatin1String("M"))
        return QStringLiteral("M");
    if (g == QStringLiteral("♀") || g == QLatin1String("F"))
        return QStringLiteral("F");
    if (g == QStringLiteral("⚧") || g == QLatin1String("O"))
        return QStringLiteral("O");
    return std::nullopt;
}

// --- NickStyleService -------------------------------------------------------

NickStyleService::NickStyleService(TimeSource& time, QObject* parent)
    : QObject(parent)
    , _time(time)
    , _http(new QNetworkAccessManager(this))
{
}

NickStyleService::~NickStyleService() = default;

QByteArray NickStyleService::encodeNickList(const QStringList& nicks)
{
    QStringList usable;
    for (const QString& nick : nicks) {
        // Only usable nicks count towards the limit; those past it are left out without notice to
        // the caller.
        if (usable.size() >= kMaxNicksPerFetch)
            break;
        if (!nick.trimmed().isEmpty())
            usable << nick;
    }
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : usable.join(QLatin1Char(',')).toUtf8()) {
        if (isUnreservedQueryChar(c)) {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            // The cast matters where char is signed: a byte over 0x7F would be negative and index
            // outside the table. The letter ñ, bytes C3 B1, becomes %C3%B1.
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        }
    }
    return out;
}

std::optional<NickStyleService::Styles> NickStyleService::parseFetchAnswer(const QByteArray& body)
{
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // An empty object passes and gives an empty set of styles, which differs from the nullopt of a
    // malformed body.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    Styles styles;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        std::optional<NickStyle> style = NickStyle::fromJson(it.value());
        if (!style)
            return std::nullopt; // one bad field spoils the whole answer
        styles.insert(it.key(), *style);
    }
    return styles;
}

QNetworkRequest NickStyleService::_request(const QByteArray& pathAndQuery) const
{
    // The path and query come already percent-encoded, so they are not encoded again; in strict
    // mode a malformed address gives an invalid URL instead of being repaired.
    const QUrl url = QUrl::fromEncoded(deployment().nickStyleApiHost().toUtf8() + pathAndQuery, QUrl::StrictMode);
    QNetworkRequest request(url);
    if (url.scheme() == QLatin1String("https"))
        request.setSslConfiguration(trustedTlsConfiguration());
    return request;
}

void NickStyleService::_watch(QNetworkReply* reply, std::function<void(QNetworkReply*, bool)> finished)
{
    auto tooLarge = std::make_shared<bool>(false);
    QPointer<QNetworkReply> guard(reply);
    _time.singleShot(kRequestTimeoutMs, reply, [guard] {
        if (guard && guard->isRunning())
            guard->abort();
    });
    // Stop reading an answer that cannot be ours instead of buffering it.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64 total) {
        // total is -1 while the length is unknown, so the received count is tested as well.
        if ((received > kMaxAnswerBytes || total > kMaxAnswerBytes) && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, tooLarge, finished = std::move(finished)] {
        // Deletion waits for the event loop, so the callback can still read the reply.
        reply->deleteLater();
        finished(reply, *tooLarge);
    });
}

void NickStyleService::fetch(const QStringList& nicks, std::function<void(Styles)> done, QObject* context)
{
    auto deliver = guarded(context, std::move(done));
    const QByteArray list = encodeNickList(nicks);
    if (list.isEmpty()) {
        // Nothing to ask; still answer on the event loop, like every other case.
        QMetaObject::invokeMethod(
            this, [deliver]() mutable { deliver(Styles {}); }, Qt::QueuedConnection);
        return;
    }
    // The time makes the address differ from earlier ones, so an answer cached for those is not
    // matched. Nicks a and b at time 1000 give ?nicks=a%2Cb&_=1000.
    const QByteArray pathAndQuery = kPath.toUtf8() + "?nicks=" + list + "&_=" + QByteArray::number(_time.nowMs());
    QNetworkReply* reply = _http->get(_request(pathAndQuery));
    _watch(reply, [deliver](QNetworkReply* r, bool tooLarge) mutable {
        Styles styles;
        if (!tooLarge && r->error() == QNetworkReply::NoError
            && r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
            // One byte past the cap is enough to tell an answer that is too long from one of
            // exactly the cap.
            const QByteArray body = r->read(kMaxAnswerBytes + 1);
            if (body.size() <= kMaxAnswerBytes) {
                if (std::optional<Styles> parsed = parseFetchAnswer(body))
                    styles = std::move(*parsed);
            }
        } else {
            WL_DEBUG(lcWeb) << "⚠️ [NickStyleService] Consulta de estilos fallida: " << r->errorString();
        }
        deliver(std::move(styles));
    });
}

void NickStyleService::_postRecord(const QString& nick, const std::function<void(OrderedJson& body)>& fill,
                                   std::function<void()> done, QObject* context)
{
    if (nick.trimmed().isEmpty()) {
        // Here done runs before the function returns, while after a post it comes later, with the
        // finished signal.
        guarded(context, std::move(done))();
        return;
    }
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("nick"), nick);
    // Called at once and not kept, which is why the callers' lambdas may capture their arguments
    // by reference.
    fill(body);
    QNetworkRequest request = _request(kPath.toUtf8());
    request.setRawHeader("Content-Type", "text/plain;charset=UTF-8");
    QNetworkReply* reply = _http->post(request, body.toJson());
    _watch(reply, [deliver = guarded(context, std::move(done))](QNetworkReply*, bool) mutable { deliver(); });
}

void NickStyleService::save(const QString& nick, const QString& aura, std::optional<qint64> color,
                            const std::optional<QString>& gender, const QString& presence,
                            const std::optional<QString>& avatarHash, std::optional<qint64> presenceAt,
                            std::function<void()> done, QObject* context)
{
    const auto fill = [&](OrderedJson& body) {
        body.insert(QStringLiteral("aura"), aura);
        // aura, color and presence are in every record, whereas avatarHash, gender and presenceAt
        // leave out their key when not given.
        body.insert(QStringLiteral("color"), color ? OrderedJson(*color) : OrderedJson());
        if (avatarHash)
            body.insert(QStringLiteral("avatarHash"), *avatarHash);
        if (gender)
            body.insert(QStringLiteral("gender"), *gender);
        body.insert(QStringLiteral("presence"), presence);
        if (presenceAt)
            body.insert(QStringLiteral("presenceAt"), *presenceAt);
    };
    _postRecord(nick, fill, std::move(done), context);
}

void NickStyleService::savePresence(const QString& nick, const QString& presence, qint64 presenceAt,
                                    std::function<void()> done, QObject* context)
{
    const auto fill = [&](OrderedJson& body) {
        body.insert(QStringLiteral("presence"), presence);
        body.insert(QStringLiteral("presenceAt"), presenceAt);
    };
    _postRecord(nick, fill, std::move(done), context);
}
