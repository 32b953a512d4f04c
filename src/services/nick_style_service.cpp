#include "services/nick_style_service.h"

#include "config/debug_config.h"
#include "config/deployment_settings.h"
#include "config/tls_trust.h"
#include "providers/connection_state_providers.h"
#include "providers/irc_provider.h"
#include "providers/messages_provider.h"
#include "providers/notification_settings_provider.h"
#include "providers/runtime_providers.h"
#include "services/irc/irc_service.h"
#include "utils/ordered_json.h"
#include "utils/time_source.h"

#include <QCryptographicHash>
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

const QString kNone = QStringLiteral("none");
const QString kOffline = QStringLiteral("offline");

// Peers are verified against the same trust as the IRC servers.
QSslConfiguration tlsConfiguration()
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setCaCertificates(trustedCaCertificates());
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return conf;
}

// Characters a query component keeps as they are.
bool isUnreservedQueryChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' || c == '(' || c == ')';
}

// A callback that is skipped once its context (when one was given) is gone.
template <typename F>
auto guarded(QObject* context, F f)
{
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
    if (g == QStringLiteral("♂") || g == QLatin1String("M"))
        return QStringLiteral("M");
    if (g == QStringLiteral("♀") || g == QLatin1String("F"))
        return QStringLiteral("F");
    if (g == QStringLiteral("⚧") || g == QLatin1String("O"))
        return QStringLiteral("O");
    return std::nullopt;
}

QString avatarHashForNick(const QString& nick)
{
    const QString trimmed = nick.trimmed();
    if (trimmed.isEmpty())
        return QString();
    return QString::fromLatin1(QCryptographicHash::hash(trimmed.toUtf8(), QCryptographicHash::Md5).toHex());
}

// --- NickStyleService -------------------------------------------------------

NickStyleService::NickStyleService(TimeSource& time, QObject* parent)
    : QObject(parent), _time(time), _http(new QNetworkAccessManager(this))
{
}

NickStyleService::~NickStyleService() = default;

QByteArray NickStyleService::encodeNickList(const QStringList& nicks)
{
    QStringList usable;
    for (const QString& nick : nicks) {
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
    const QUrl url = QUrl::fromEncoded(deployment().nickStyleApiHost().toUtf8() + pathAndQuery, QUrl::StrictMode);
    QNetworkRequest request(url);
    if (url.scheme() == QLatin1String("https"))
        request.setSslConfiguration(tlsConfiguration());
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
        if ((received > kMaxAnswerBytes || total > kMaxAnswerBytes) && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, tooLarge, finished = std::move(finished)] {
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
        QMetaObject::invokeMethod(this, [deliver]() mutable { deliver(Styles {}); }, Qt::QueuedConnection);
        return;
    }
    const QByteArray pathAndQuery = kPath.toUtf8() + "?nicks=" + list + "&_=" + QByteArray::number(_time.nowMs());
    QNetworkReply* reply = _http->get(_request(pathAndQuery));
    _watch(reply, [deliver](QNetworkReply* r, bool tooLarge) mutable {
        Styles styles;
        if (!tooLarge && r->error() == QNetworkReply::NoError
            && r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
            const QByteArray body = r->read(kMaxAnswerBytes + 1);
            if (body.size() <= kMaxAnswerBytes) {
                if (std::optional<Styles> parsed = parseFetchAnswer(body))
                    styles = std::move(*parsed);
            }
        } else {
            debugConsole("⚠️ [NickStyleService] Consulta de estilos fallida: ", r->errorString());
        }
        deliver(std::move(styles));
    });
}

void NickStyleService::_post(const QByteArray& body, std::function<void()> done, QObject* context)
{
    QNetworkRequest request = _request(kPath.toUtf8());
    request.setRawHeader("Content-Type", "text/plain;charset=UTF-8");
    QNetworkReply* reply = _http->post(request, body);
    _watch(reply, [deliver = guarded(context, std::move(done))](QNetworkReply*, bool) mutable { deliver(); });
}

void NickStyleService::save(const QString& nick, const QString& aura, std::optional<qint64> color,
                            const std::optional<QString>& gender, const QString& presence,
                            const std::optional<QString>& avatarHash, std::optional<qint64> presenceAt,
                            std::function<void()> done, QObject* context)
{
    if (nick.trimmed().isEmpty()) {
        guarded(context, std::move(done))();
        return;
    }
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("nick"), nick);
    body.insert(QStringLiteral("aura"), aura);
    body.insert(QStringLiteral("color"), color ? OrderedJson(*color) : OrderedJson());
    if (avatarHash)
        body.insert(QStringLiteral("avatarHash"), *avatarHash);
    if (gender)
        body.insert(QStringLiteral("gender"), *gender);
    body.insert(QStringLiteral("presence"), presence);
    if (presenceAt)
        body.insert(QStringLiteral("presenceAt"), *presenceAt);
    _post(body.toJson(), std::move(done), context);
}

void NickStyleService::savePresence(const QString& nick, const QString& presence, qint64 presenceAt,
                                    std::function<void()> done, QObject* context)
{
    if (nick.trimmed().isEmpty()) {
        guarded(context, std::move(done))();
        return;
    }
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("nick"), nick);
    body.insert(QStringLiteral("presence"), presence);
    body.insert(QStringLiteral("presenceAt"), presenceAt);
    _post(body.toJson(), std::move(done), context);
}

// --- RemoteNickStyles ---------------------------------------------------------

RemoteNickStyles::RemoteNickStyles(ProviderScope& scope, NickStyleService& service, IRCService& engine)
    : Notifier(QHash<QString, NickStyle> {}), _scope(scope), _service(service), _engine(engine)
{
    _batchTimer = scope.time().createTimer();
    _batchTimer->setSingleShot(true);
    _batchTimer->setCallback([this] { _runBatch(); });

    _syncTimer = scope.time().createTimer();
    _syncTimer->setSingleShot(false);
    _syncTimer->setCallback([this] { _sync(); });
    _syncTimer->start(kSyncIntervalMs);

    engine.addOfflineNickListener([this](const QString& nick) { markOffline(nick); }, this);
    engine.addDisconnectionListener([this] { markOwnOfflineOnDisconnect(); }, this);
}

RemoteNickStyles::~RemoteNickStyles()
{
    _syncTimer->stop();
    _batchTimer->stop();
}

std::unique_ptr<RemoteNickStyles> RemoteNickStyles::create(ProviderScope& scope)
{
    NickStyleService& service = scope.read(nickStyleServiceProvider);
    IRCService& engine = scope.read(ircServiceProvider);
    return std::make_unique<RemoteNickStyles>(scope, service, engine);
}

RemoteNickStyles::OwnStyle RemoteNickStyles::ownStyle() const
{
    if (_ownStyleSource)
        return _ownStyleSource();
    // Read at the moment of asking, never while this holder is being built,
    // so the two entries may read each other.
    const NotificationSettings& settings = _scope.read(notificationSettingsProvider).state();
    OwnStyle own;
    own.aura = settings.nickAura;
    own.color = settings.nickColor;
    own.gender = settings.gender;
    own.presence = settings.presenceStatus;
    return own;
}

std::optional<QString> RemoteNickStyles::_ownNick() const
{
    return _scope.read(currentNicknameProvider).state();
}

std::optional<NickStyle> RemoteNickStyles::styleFor(const QString& nick)
{
    if (nick.isEmpty())
        return std::nullopt;
    const QString key = nick.toLower();
    std::optional<NickStyle> answer;
    if (const auto it = _state.constFind(key); it != _state.cend())
        answer = *it;
    if (const auto at = _fetchedAt.constFind(key);
        at != _fetchedAt.cend() && _scope.time().monotonicMs() - *at < kRefetchAfterMs)
        return answer;
    if (!_pendingSet.contains(key)) {
        _pendingSet.insert(key);
        _pending << key;
    }
    if (!_batchTimer->isActive())
        _batchTimer->start(kBatchDelayMs);
    return answer;
}

void RemoteNickStyles::invalidate(const QString& nick)
{
    _fetchedAt.remove(nick.toLower());
}

void RemoteNickStyles::_runBatch()
{
    const QStringList batch = std::exchange(_pending, {});
    _pendingSet.clear();
    if (batch.isEmpty())
        return;
    const qint64 now = _scope.time().monotonicMs();
    QStringList kept;
    for (const QString& key : batch) {
        if (_inFlight.contains(key))
            continue;
        const auto at = _fetchedAt.constFind(key);
        if (!_state.contains(key) || at == _fetchedAt.cend() || now - *at >= kRefetchAfterMs)
            kept << key;
    }
    if (kept.isEmpty())
        return;
    for (const QString& key : kept)
        _inFlight.insert(key);
    _service.fetch(
        kept,
        [this, kept](const NickStyleService::Styles& answer) {
            try {
                const qint64 t = _scope.time().monotonicMs();
                if (answer.isEmpty()) {
                    // A failing or empty service is asked again only after the refetch delay.
                    for (const QString& key : kept)
                        _fetchedAt.insert(key, t);
                } else {
                    _merge(answer, t);
                }
            } catch (...) {
            }
            for (const QString& key : kept)
                _inFlight.remove(key);
        },
        this);
}

void RemoteNickStyles::_merge(const NickStyleService::Styles& answer, qint64 stamp)
{
    QHash<QString, NickStyle> next = _state;
    bool changed = false;
    for (auto it = answer.cbegin(); it != answer.cend(); ++it) {
        const QString key = it.key().toLower();
        const auto old = next.constFind(key);
        if (old == next.cend() || !(*old == it.value()))
            changed = true;
        next.insert(key, it.value());
        _fetchedAt.insert(key, stamp);
    }
    if (changed)
        set(std::move(next));
}

void RemoteNickStyles::_sync()
{
    try {
        const std::optional<QString> own = _ownNick();
        if (own && !own->trimmed().isEmpty()) {
            if (_engine.isConnected) {
                _publishedOnline = true;
                const OwnStyle mine = ownStyle();
                const std::optional<QString> gender = genderCodeFor(std::optional<QString>(mine.gender));
                const QString hash = avatarHashForNick(*own);
                const bool worthPublishing = mine.aura != kNone || mine.color || gender;
                const bool changed = _lastAura != mine.aura || _lastColor != mine.color || _lastAvatarHash != hash
                    || _lastGender != gender;
                const qint64 nowS = _scope.time().nowMs() / 1000;
                if (worthPublishing && changed) {
                    _service.save(
                        *own, mine.aura, mine.color, gender, mine.presence, hash, nowS,
                        [this, mine, gender, hash] {
                            _lastAura = mine.aura;
                            _lastColor = mine.color;
                            _lastAvatarHash = hash;
                            _lastGender = gender;
                            _lastPresence = mine.presence;
                            _refreshVisibleNicks();
                        },
                        this);
                } else {
                    _service.savePresence(
                        *own, mine.presence, nowS,
                        [this, presence = mine.presence] {
                            _lastPresence = presence;
                            _refreshVisibleNicks();
                        },
                        this);
                }
                return;
            }
            if (_publishedOnline)
                markOwnOfflineOnDisconnect();
        }
        _refreshVisibleNicks();
    } catch (...) {
    }
}

void RemoteNickStyles::_refreshVisibleNicks()
{
    try {
        QStringList nicks;
        QSet<QString> seen;
        const QList<IRCMessage>& messages = _scope.read(messagesProvider).state();
        for (qsizetype i = std::max<qsizetype>(0, messages.size() - kRefreshWindow); i < messages.size(); ++i) {
            const QString& nick = messages.at(i).nick();
            if (nick.isEmpty())
                continue;
            const QString key = nick.toLower();
            if (!seen.contains(key)) {
                seen.insert(key);
                nicks << key;
            }
        }
        if (const std::optional<QString> current = _scope.read(currentChannelProvider).state()) {
            const ChannelsNotifier::Map& channels = _scope.read(channelsProvider).state();
            if (const auto it = channels.find(current->toLower()); it != channels.end())
                for (const QString& user : it->second.users())
                    nicks << user.toLower();
        }
        if (nicks.isEmpty())
            return;
        _service.fetch(
            nicks.mid(0, kRefreshWindow),
            [this](const NickStyleService::Styles& answer) {
                try {
                    if (!answer.isEmpty())
                        _merge(answer, _scope.time().monotonicMs());
                } catch (...) {
                }
            },
            this);
    } catch (...) {
    }
}

void RemoteNickStyles::markOffline(const QString& nick)
{
    try {
        const QString key = nick.toLower();
        if (key.isEmpty())
            return;
        if (const std::optional<QString> own = _ownNick(); own && own->toLower() == key)
            return;
        const auto it = _state.constFind(key);
        if (it == _state.cend() || it->presence() == kOffline)
            return;
        QHash<QString, NickStyle> next = _state;
        next.insert(key, it->copyWith(kOffline));
        _fetchedAt.insert(key, _scope.time().monotonicMs());
        set(std::move(next));
        _service.savePresence(nick, kOffline, _scope.time().nowMs() / 1000);
    } catch (...) {
    }
}

void RemoteNickStyles::markOwnOfflineOnDisconnect()
{
    try {
        if (!_publishedOnline)
            return;
        const std::optional<QString> own = _ownNick();
        if (!own || own->trimmed().isEmpty())
            return;
        _publishedOnline = false;
        _lastPresence = kOffline;
        _service.savePresence(*own, kOffline, _scope.time().nowMs() / 1000);
    } catch (...) {
    }
}
