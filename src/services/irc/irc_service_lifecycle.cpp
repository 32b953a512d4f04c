// The end of a connection and what follows it: clean-up after a loss, the
// automatic reconnects with their back-off, the session restored after a
// successful reconnect, the check of a possibly dead link when the
// application comes back to the foreground, and the user's own disconnect.

#include "services/irc/irc_service.h"

#include "services/irc/keep_alive_service.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

#include <QPointer>

#include <algorithm>

namespace {

// Timers here are created once with a callback that never changes and are
// only stopped and re-armed afterwards: a callback may stop or re-arm its own
// timer, but must never destroy it while it runs.
Timer& ensureSingleShot(TimeSource& time, std::unique_ptr<Timer>& timer, std::function<void()> callback)
{
    if (!timer) {
        timer = time.createTimer();
        timer->setSingleShot(true);
        timer->setCallback(std::move(callback));
    }
    return *timer;
}

} // namespace

qint64 IRCService::reconnectDelayMs(int attempts)
{
    if (attempts <= 0)
        return kReconnectFirstDelayMs;
    // 2^n seconds; from 2^5 on the upper bound decides, so the shift never overflows.
    const qint64 ms = attempts >= 5 ? kReconnectMaxDelayMs : (qint64(1) << attempts) * 1000;
    return std::clamp<qint64>(ms, kReconnectMinDelayMs, kReconnectMaxDelayMs);
}

void IRCService::_cancelReconnectTimer()
{
    if (_reconnectTimer)
        _reconnectTimer->stop();
}

// --- loss ---------------------------------------------------------------------

void IRCService::_onDisconnect(const QString& reason, const QString& registrationFailure)
{
    WL_DEBUG(lcIrc) << "⚠️ [IRCService] Conexión perdida: " << reason;
    // The lines taken before the loss are told before it.
    _endIntakeBatch();
    _stopConnectionTimers();
    _isConnected = false;
    _isRegistered = false;
    notifyLagListeners(0);
    _store.clear();
    _store._pendingJoins.clear();
    _joinsAwaitingRegistration.clear();
    _discardOpenBatch(); // its end will never come on this connection
    _currentChannel.reset();
    if (_connection) {
        _connection->unsubscribe();
        _connection.reset();
    }
    _currentServer.reset();
    _lastServerActivityAt.reset();
    _whoisFetchedAt.clear();
    // What this connection asked is answered on no other.
    _whoisAsks.clear();
    try {
        disconnectListeners.fire();
    } catch (...) {
        WL_DEBUG(lcIrc) << "❌ [IRCService] Error en un listener de desconexión";
    }
    if (_userDisconnected)
        return;
    // The loss is announced once. A reconnect attempt that was waiting for
    // this registration arms the next attempt (or gives up) from its own
    // failure path, so scheduling here is a no-op while it runs, and the
    // registration fails only after it.
    _scheduleReconnect(reason);
    _registrationFailed(registrationFailure.isEmpty()
                            ? QStringLiteral("Conexión cerrada antes del registro IRC (") + reason + QLatin1Char(')')
                            : registrationFailure);
}

void IRCService::_forceReconnect(const QString& reason)
{
    if (_userDisconnected || _isReconnecting || _connectInFlight)
        return;
    if (_connection) {
        _connection->unsubscribe();
        _connection->disconnect();
    }
    _onDisconnect(reason);
}

// --- reconnect ------------------------------------------------------------------

void IRCService::_scheduleReconnect(const QString& reason)
{
    if (_userDisconnected || _isReconnecting || !_storedHost || !_storedPort || !_sessionNickname)
        return;
    _cancelReconnectTimer();
    const int n = _reconnectAttempts;
    if (n >= kMaxReconnectAttempts) {
        WL_DEBUG(lcIrc) << "❌ [IRCService] Reconexión abandonada tras " << n << " intentos";
        stopKeepAliveService();
        try {
            disconnectListeners.fire();
        } catch (...) {
            WL_DEBUG(lcIrc) << "❌ [IRCService] Error en un listener de desconexión";
        }
        return;
    }
    const qint64 delay = reconnectDelayMs(n);
    WL_DEBUG(lcIrc) << "🔄 [IRCService] Reconexión en " << delay << " ms (" << reason << ")";
    _pendingReconnectReason = reason;
    ensureSingleShot(_time, _reconnectTimer, [this] { _performReconnect(_pendingReconnectReason); }).start(delay);
}

void IRCService::_performReconnect(const QString& reason)
{
    if (_userDisconnected || _isReconnecting || !_storedHost || !_storedPort || !_sessionNickname)
        return;
    _isReconnecting = true;
    ++_reconnectAttempts;
    WL_DEBUG(lcIrc) << "🔄 [IRCService] Intento de reconexión " << _reconnectAttempts << " (" << reason << ")";

    if (_connection) {
        _connection->unsubscribe();
        _connection->disconnect();
        _connection.reset();
    }
    _isConnected = false;
    _isRegistered = false;
    _currentServer.reset();
    _store._joined.clear();
    _store._pendingJoins.clear();

    QPointer<IRCService> self(this);
    auto failed = [this](const AsyncError& error) {
        WL_DEBUG(lcIrc) << "❌ [IRCService] Reconexión fallida: " << error.message;
        _isReconnecting = false;
        _scheduleReconnect(QStringLiteral("retry_after_failure"));
    };
    // A bouncer session comes back with its credential, to its own host
    // only (connect() itself refuses to send it without TLS).
    const std::optional<QString> credential
        = _bouncerCredential && _bouncerCredential->first == *_storedHost ? std::optional<QString>(_bouncerCredential->second)
                                                                          : std::nullopt;
    connect(*_storedHost, *_sessionNickname, *_storedPort, _storedUseTls, credential,
            [this, self, failed](std::optional<AsyncError> error) {
                if (!self)
                    return;
                if (error) {
                    failed(*error);
                    return;
                }
                waitForRegistration([this, self, failed](std::optional<AsyncError> error) {
                    if (!self)
                        return;
                    if (error) {
                        failed(*error);
                        return;
                    }
                    _reconnectAttempts = 0;
                    _isReconnecting = false;
                    _restoreSessionAfterReconnect();
                });
            });
}

void IRCService::_restoreSessionAfterReconnect()
{
    // The identify line goes through identifyNick, which refuses links that
    // are not encrypted.
    if (_sessionIdentifyPassword && !_sessionIdentifyPassword->isEmpty()) {
        _time.singleShot(kRestoreIdentifyDelayMs, this, [this] {
            if (!_isLinkUp() || !_sessionIdentifyPassword)
                return;
            try {
                identifyNick(*_sessionIdentifyPassword);
            } catch (...) {
                WL_DEBUG(lcIrc) << "❌ [IRCService] Error al identificar tras reconectar";
            }
        });
    }
    const QStringList names = _store._sessionChannels;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString name = names[i];
        _time.singleShot(kRestoreJoinFirstMs + i * kRestoreJoinSpacingMs, this, [this, name] {
            if (!_isLinkUp())
                return;
            try {
                joinChannel(name);
            } catch (...) {
                WL_DEBUG(lcIrc) << "❌ [IRCService] Error al volver a entrar en " << name;
            }
        });
    }
}

// --- resume -----------------------------------------------------------------------

void IRCService::handleAppLifecycleState(Qt::ApplicationState state)
{
    const std::optional<Qt::ApplicationState> previous = _lastAppState;
    _lastAppState = state;
    if (state == Qt::ApplicationActive && previous && *previous != Qt::ApplicationActive)
        _revalidateConnectionAfterResume(QStringLiteral("app_resumed"));
}

void IRCService::_revalidateConnectionAfterResume(const QString& cause)
{
    if (_userDisconnected)
        return;
    // Several resumes in a row lead to one check.
    _pendingResumeCause = cause;
    Timer& t = ensureSingleShot(_time, _resumeCheckTimer, [this] {
        try {
            _doRevalidateConnection(_pendingResumeCause);
        } catch (...) {
            WL_DEBUG(lcIrc) << "❌ [IRCService] Error al comprobar la conexión tras reanudar";
        }
    });
    t.stop();
    t.start(kResumeCheckDelayMs);
}

void IRCService::_doRevalidateConnection(const QString& cause)
{
    if (_connectInFlight || _isReconnecting)
        return;
    const std::optional<qint64> ref = _lastServerActivityAt ? _lastServerActivityAt : _lastPingSent;
    if (_isLinkUp()) {
        if (!ref || _time.monotonicMs() - *ref >= kResumeIdleMs)
            _probeConnectionThenReconnect(cause);
        return;
    }
    _forceReconnect(QStringLiteral("resume:") + cause);
}

void IRCService::_probeConnectionThenReconnect(const QString& cause)
{
    if (_userDisconnected)
        return;
    _probeActivityBefore = _lastServerActivityAt;
    _probeCause = cause;
    Timer& t = ensureSingleShot(_time, _resumeProbeTimer, [this] {
        const bool answered = _lastServerActivityAt
            && (!_probeActivityBefore || *_lastServerActivityAt > *_probeActivityBefore);
        if (!answered && _isLinkUp())
            _forceReconnect(QStringLiteral("resume_probe_timeout:") + _probeCause);
    });
    t.stop();

    const QString token = QString::number(_time.nowMs());
    _lastPingToken = token;
    _lastPingSent = _time.monotonicMs();
    if (!trySendCommand(QStringLiteral("PING ") + token)) {
        // A failed write has already dropped the link; only a link that is
        // somehow still up needs dropping here.
        if (_isLinkUp())
            _forceReconnect(QStringLiteral("resume_probe_send_failed:") + cause);
        return;
    }
    t.start(kResumeProbeWaitMs);
}

// --- the user's disconnect ----------------------------------------------------------

void IRCService::disconnect(const QString& reason, Done done)
{
    _userDisconnected = true;
    _cancelReconnectTimer();
    _isReconnecting = false;
    stopKeepAliveService();

    bool quitSent = false;
    std::shared_ptr<IRCConnectionPtr> released;
    if (_connection) {
        if (_connection->isConnected())
            quitSent = trySendCommand(QStringLiteral("QUIT :") + reason);
        _connection->unsubscribe();
        for (auto& [id, timer] : _delayedSendTimers)
            if (timer)
                timer->stop();
        _delayedSendTimers.clear();
        _lastPrivateSendAt.clear();
        released = std::make_shared<IRCConnectionPtr>(std::move(_connection));
        _isConnected = false;
        _isRegistered = false;
        _currentServer.reset();
    }

    _store.clear();
    _currentChannel.reset();
    _store._sessionChannels.clear();
    _knownChannelKeys.clear();
    _store._joined.clear();
    _store._pendingJoins.clear();
    _joinsAwaitingRegistration.clear();
    _stopConnectionTimers();
    _hasAutoJoinedOrbelnet = false;
    _userPartedChannels.clear();
    _currentNick.reset();
    _requestedNick.reset();
    _nickAttempts = 0;
    _nickChangeWanted.reset();
    _nickChangeAskedIn.reset();
    _lastServerActivityAt.reset();
    _whoisCache.clear();
    _whoisAsks.clear();

    // Closing the socket at once would throw away the queued QUIT: the
    // socket is released a moment later, unsubscribed, so its end reaches
    // nobody.
    auto release = [released, done] {
        if (released && *released)
            (*released)->disconnect();
        if (done)
            done(std::nullopt);
    };
    if (quitSent)
        _time.singleShot(kQuitFlushMs, this, release);
    else
        release();
}
