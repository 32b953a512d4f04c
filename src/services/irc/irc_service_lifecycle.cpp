// Loss of the connection. Automatic reconnects and the connection timers are
// added with the reconnect rules; until then a loss only cleans up.

#include "services/irc/irc_service.h"

#include "config/debug_config.h"

void IRCService::_startConnectionTimers() { }

void IRCService::_cancelReconnectTimer() { }

void IRCService::_onDisconnect(const QString& reason)
{
    debugConsole("⚠️ [IRCService] Conexión perdida: ", reason);
    isConnected = false;
    _isRegistered = false;
    _lastPingSent.reset();
    _lastPingToken.reset();
    if (!userDisconnected)
        _registrationFailed(QStringLiteral("Conexión cerrada antes del registro IRC (") + reason + QLatin1Char(')'));
    _notifyLagListeners(0);
    channels.clear();
    pendingJoins.clear();
    _joinsAwaitingRegistration.clear();
    currentChannel.reset();
    if (connection) {
        connection->unsubscribe();
        connection.reset();
    }
    currentServer.reset();
    _lastServerActivityAt.reset();
    try {
        disconnectListeners.fire();
    } catch (...) {
    }
}

void IRCService::_forceReconnect(const QString& reason)
{
    if (userDisconnected || isReconnecting || connectInFlight)
        return;
    if (connection) {
        connection->unsubscribe();
        connection->disconnect();
    }
    _onDisconnect(reason);
}
