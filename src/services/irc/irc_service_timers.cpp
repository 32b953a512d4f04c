// The timers of a live connection: the lag ping, the heartbeat watchdog, the
// expiry check of temporary messages, the away refresh and the avatar poll.
// They exist between a successful connect and the next loss or disconnect.

#include "services/irc/irc_service.h"

#include "config/deployment_settings.h"
#include "config/tls_trust.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QUrl>

#include <memory>

namespace {

// The avatar key of a nick: MD5 of the trimmed nick's UTF-8 bytes, lower-case
// hex; empty for an empty nick.
QString avatarHashOfNick(const QString& nick)
{
    const QString trimmed = nick.trimmed();
    if (trimmed.isEmpty())
        return QString();
    return QString::fromLatin1(QCryptographicHash::hash(trimmed.toUtf8(), QCryptographicHash::Md5).toHex());
}

// A stopped timer keeps its callback; a start re-arms the same object, so no
// callback ever runs on a destroyed timer.
Timer& ensureTimer(TimeSource& time, std::unique_ptr<Timer>& timer, bool singleShot, std::function<void()> callback)
{
    // The flag and the callback count only on the first call for a slot. Later calls drop their
    // arguments and return the existing timer, so changing either one needs a new timer, not
    // another start.
    if (!timer) {
        timer = time.createTimer();
        timer->setSingleShot(singleShot);
        timer->setCallback(std::move(callback));
    }
    return *timer;
}

// The pointer is null until the first start, so a stop that comes before any start does nothing.
void stopTimer(const std::unique_ptr<Timer>& timer)
{
    if (timer)
        timer->stop();
}

} // namespace

bool IRCService::_isLinkUp() const
{
    return _isConnected && hasActiveConnection();
}

// The lag ping goes first: with the link up it sends a probe at once and so sets _lastPingSent,
// which gives the watchdog a reference time even before the server has said anything.
void IRCService::_startConnectionTimers()
{
    _startLagPingTimer();
    _startHeartbeatWatchdog();
    _startExpiredMessagesTimer();
    _startAwayStatusUpdateTimer();
    _startAvatarPollTimer();
}

// Besides halting the timers this forgets the state of the connection: the outstanding ping, the
// WHOIS times and the known avatar versions. The next connection starts without them.
void IRCService::_stopConnectionTimers()
{
    _stopLagPingTimer();
    _stopHeartbeatWatchdog();
    _stopExpiredMessagesTimer();
    _stopAwayStatusUpdateTimer();
    _stopAvatarPollTimer();
}

// --- lag ping ---------------------------------------------------------------

void IRCService::_startLagPingTimer()
{
    Timer& t = ensureTimer(_time, _lagPingTimer, false, [this] { _lagPingTick(); });
    t.stop();
    if (_isLinkUp())
        _sendProbePing();
    t.start(kLagPingIntervalMs);
}

void IRCService::_lagPingTick()
{
    if (!_isLinkUp()) {
        _lagPingTimer->stop();
        return;
    }
    // A resume probe may have just asked; its answer measures the lag too.
    if (_lastPingSent && _time.monotonicMs() - *_lastPingSent <= kLagPingFreshMs)
        return;
    _sendProbePing();
}

// The token comes from the wall clock, but the send time is kept on the monotonic clock, because
// _lagPingTick() and _heartbeatTick() subtract it from monotonic time. Mixing the two would give
// meaningless ages.
void IRCService::_sendProbePing()
{
    const QString token = QString::number(_time.nowMs());
    _lastPingToken = token;
    _lastPingSent = _time.monotonicMs();
    sendCommand(QStringLiteral("PING ") + token);
}

void IRCService::_stopLagPingTimer()
{
    stopTimer(_lagPingTimer);
    // A send time left over from the old link would make the watchdog measure the next connection
    // against a ping that was never sent on it.
    _lastPingSent.reset();
    _lastPingToken.reset();
}

// --- heartbeat ----------------------------------------------------------------

void IRCService::_startHeartbeatWatchdog()
{
    Timer& t = ensureTimer(_time, _heartbeatTimer, false, [this] { _heartbeatTick(); });
    t.stop();
    t.start(kHeartbeatIntervalMs);
}

void IRCService::_heartbeatTick()
{
    if (!_isLinkUp())
        return;
    // The last server activity is the reference; the last ping stands in only while no activity is
    // recorded. With neither there is nothing to measure, and the tick passes.
    const std::optional<qint64> ref = _lastServerActivityAt ? _lastServerActivityAt : _lastPingSent;
    if (!ref)
        return;
    const qint64 now = _time.monotonicMs();
    // This applies only while no server activity is recorded. It is tested before the general
    // timeout, so its reason is the one given when both limits have passed, and the return keeps
    // one tick from forcing two reconnects.
    if (_lastPingSent && !_lastServerActivityAt && now - *_lastPingSent > kHeartbeatDeadSocketMs) {
        _forceReconnect(QStringLiteral("heartbeat_dead_socket"));
        return;
    }
    if (now - *ref > kHeartbeatTimeoutMs)
        _forceReconnect(QStringLiteral("heartbeat_timeout"));
}

void IRCService::_stopHeartbeatWatchdog()
{
    stopTimer(_heartbeatTimer);
    // The resume timers end together with the watchdog, so a check still pending from a resume
    // does not fire after the connection was stopped.
    stopTimer(_resumeProbeTimer);
    stopTimer(_resumeCheckTimer);
}

// --- expiry check ---------------------------------------------------------------

void IRCService::_startExpiredMessagesTimer()
{
    Timer& t = ensureTimer(_time, _expiryTimer, false, [this] {
        // An exception must not leave the callback and reach the code that fires the timer. Caught
        // here, it costs one check, and the repeating timer goes on.
        try {
            _checkExpiredMessages();
        } catch (...) {
            WL_DEBUG(lcIrc) << "❌ [IRCService] Error al comprobar mensajes caducados";
        }
    });
    t.stop();
    t.start(kExpiryCheckIntervalMs);
}

void IRCService::_stopExpiredMessagesTimer()
{
    stopTimer(_expiryTimer);
}

// --- away refresh ---------------------------------------------------------------

void IRCService::_startAwayStatusUpdateTimer()
{
    Timer& t = ensureTimer(_time, _awayRefreshTimer, false, [this] {
        if (!_isLinkUp()) {
            _awayRefreshTimer->stop();
            return;
        }
        _updateAwayStatusForActiveUsers();
    });
    t.stop();
    t.start(kAwayRefreshIntervalMs);
}

// Works in two passes: it first collects each nick once across all conversations, then queues a
// WHOIS for those whose data is stale.
void IRCService::_updateAwayStatusForActiveUsers()
{
    const QString own = _currentNick ? _currentNick->toLower() : QString();
    QStringList candidates;
    QSet<QString> seen;
    for (const auto& [key, ch] : _store.conversations()) {
        for (const QString& nick : ch.users()) {
            const QString lower = nick.toLower();
            // Comparison is by lower-case nick: "Ana" in one channel and "ana" in another give one
            // candidate, in the spelling met first. While _currentNick is unset, nobody is left
            // out as the own nick.
            if ((_currentNick && lower == own) || IRCService::_isHostLikeName(nick) || seen.contains(lower))
                continue;
            seen.insert(lower);
            candidates << nick;
        }
    }

    const qint64 now = _time.monotonicMs();
    const qint64 wallNow = _time.nowMs(); // signon times are the server's wall clock
    QStringList due;
    for (const QString& nick : std::as_const(candidates)) {
        const QString lower = nick.toLower();
        const std::optional<qint64> fetched = _whoisFetchedAt.writtenAt(lower, now);
        const WhoisInfo* cached = _whoisCache.find(lower, now);
        // One reason is enough: never asked, asked too long ago, no cached answer, or a signon
        // time too far back. The last test counts from the signon, not from the fetch, and is
        // skipped when the cached answer has no signon time.
        const bool stale = !fetched || now - *fetched > kWhoisRefreshAgeMs || !cached
            || (cached->signonTime() && wallNow - *cached->signonTime() > kWhoisSignonStaleMs);
        if (stale)
            due << nick;
    }

    // Spread out so a full user list never floods the server.
    for (qsizetype k = 0; k < due.size(); ++k) {
        const QString nick = due[k];
        // The first query is due at once, the fourth after three spacings. The link may drop in
        // between, so each one checks it again when its turn comes.
        _time.singleShot(k * kWhoisRefreshSpacingMs, this, [this, nick] {
            if (!_isLinkUp())
                return;
            // Noted when the query goes out, not when it is queued, so a nick skipped for a lost
            // link does not count as asked.
            _whoisFetchedAt.insert(nick.toLower(), true, _time.monotonicMs());
            _sendFollowUp(QStringLiteral("WHOIS ") + nick);
        });
    }
}

void IRCService::_stopAwayStatusUpdateTimer()
{
    stopTimer(_awayRefreshTimer);
    _whoisFetchedAt.clear();
}

// --- avatar poll ----------------------------------------------------------------

void IRCService::_startAvatarPollTimer()
{
    Timer& t = ensureTimer(_time, _avatarPollTimer, false, [this] { _pollAvatars(); });
    t.stop();
    // The repeating timer stays silent for a whole interval, so the first poll gets a one-shot of
    // its own.
    _time.singleShot(kAvatarFirstPollMs, this, [this] { _pollAvatars(); });
    t.start(kAvatarPollIntervalMs);
}

void IRCService::_stopAvatarPollTimer()
{
    stopTimer(_avatarPollTimer);
    // With no known versions, the next answer only records what it finds and reports no change.
    _avatarVersions.clear();
}

void IRCService::_pollAvatars()
{
    const QUrl url(deployment().avatarHost() + kAvatarCheckPath);
    if (!url.isValid())
        return;
    // One manager for every poll: its connection is reused.
    if (!_avatarHttp)
        _avatarHttp = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    if (url.scheme() == QLatin1String("https"))
        request.setSslConfiguration(trustedTlsConfiguration());
    QNetworkReply* reply = _avatarHttp->get(request);
    QPointer<QNetworkReply> guard(reply);
    // The guard turns null once the reply is deleted, so a late timeout does nothing. An abort
    // makes the reply emit finished(), and the handler below cleans up as for any other failure.
    _time.singleShot(kAvatarRequestTimeoutMs, reply, [guard] {
        if (guard && guard->isRunning())
            guard->abort();
    });
    // Stop reading an answer that cannot be ours instead of buffering it.
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64 total) {
        // The total is -1 when the server gives no length; then only the received count can trip
        // the limit. The flag is set before abort() because finished() is emitted from inside that
        // call and its handler reads the flag.
        if ((received > kAvatarMaxAnswerBytes || total > kAvatarMaxAnswerBytes) && !*tooLarge) {
            *tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, this, [this, reply, tooLarge] {
        // Scheduled first, so every early return below still releases the reply. It cannot be
        // deleted directly while its own signal is being handled.
        reply->deleteLater();
        if (*tooLarge || reply->error() != QNetworkReply::NoError
            || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
            WL_DEBUG(lcIrc) << "⚠️ [IRCService] Consulta de avatares fallida: "
                            << (*tooLarge ? QStringLiteral("respuesta demasiado grande") : reply->errorString());
            return;
        }
        // One byte more than allowed is requested, so a body of exactly the limit passes and a
        // longer one is recognised.
        const QByteArray body = reply->read(kAvatarMaxAnswerBytes + 1);
        if (body.size() > kAvatarMaxAnswerBytes)
            return;
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        if (!doc.isObject() || !doc.object().value(QLatin1String("avatars")).isObject())
            return;
        const QJsonObject avatars = doc.object().value(QLatin1String("avatars")).toObject();
        // QJsonObject iterates in key order, not in the order of the body;
        // each entry stands on its own, so the order changes nothing here.
        for (auto it = avatars.constBegin(); it != avatars.constEnd(); ++it) {
            if (!it.value().isObject())
                return;
            const QJsonValue png = it.value().toObject().value(QLatin1String("png"));
            // An entry without "png" counts as version 0, so going from 3 to no picture is a
            // change like any other.
            int version = 0;
            if (!png.isUndefined()) {
                // Only whole numbers in int range pass: for 3.5 toInt() falls back to 0, which
                // differs from 3.5.
                if (!png.isDouble() || png.toDouble() != double(png.toInt()))
                    return;
                version = png.toInt();
            }
            const QString hash = it.key();
            const auto known = _avatarVersions.constFind(hash);
            // A hash seen for the first time is only stored. With 4 stored, another 4 is silent
            // and a 5 notifies.
            if (known != _avatarVersions.cend() && *known != version) {
                try {
                    _notifyAvatarChangedForHash(hash);
                } catch (...) {
                    return;
                }
            }
            // Stored after the notification: if that throws, the old version stays and the next
            // poll sees the change again.
            _avatarVersions.insert(hash, version);
        }
    });
}

// A hash cannot be turned back into a nick, so the listed nicks are hashed until one matches;
// without a match nobody is told. Case matters here, unlike in the WHOIS refresh. The search must
// end after the notification, since the lists being walked may have changed.
void IRCService::_notifyAvatarChangedForHash(const QString& hash)
{
    for (const auto& [key, ch] : _store.conversations()) {
        for (const QString& nick : ch.users()) {
            if (avatarHashOfNick(nick) == hash) {
                const QString found = nick; // the listeners may change the user lists
                _notifyAvatarChangedListeners(found);
                return;
            }
        }
    }
}
