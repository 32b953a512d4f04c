// Registration and own-state numerics: 001, 433/432, 305/306.

#include "services/irc/irc_service.h"

#include "services/irc/irc_line_parser.h"
#include "services/irc/keep_alive_service.h"
#include "utils/log_categories.h"
#include "utils/service_secrets.h"
#include "utils/time_source.h"

void IRCService::_addRegistrationHandlers(DispatchTable& t)
{
    t.insert(u"CAP", [](IRCService& s, const IrcLine& l) { s._handleCapMessage(l.params(), l.line().toString()); });
    t.insert(u"001", [](IRCService& s, const IrcLine& l) { s._handleWelcome(l); });
    t.insert(u"433", [](IRCService& s, const IrcLine& l) { s._handleNickInUse(l, false); });
    t.insert(u"432", [](IRCService& s, const IrcLine& l) { s._handleNickInUse(l, true); });
    t.insert(u"305", [](IRCService& s, const IrcLine& l) { s._handleAway(l, false); });
    t.insert(u"306", [](IRCService& s, const IrcLine& l) { s._handleAway(l, true); });
    t.insert(u"005", [](IRCService& s, const IrcLine& l) { s._handleISupport(l); });
}

void IRCService::_handleWelcome(const IrcLine& p)
{
    QString nick = _currentNick.value_or(QString());
    if (p.paramCount() > 0) {
        QStringView w = p.param(0);
        if (w.startsWith(u':'))
            w = w.mid(1);
        nick = w.trimmed().toString();
    }
    WL_DEBUG(lcIrc) << "✅ [IRC] Welcome message received (001) - connected as " << nick << " to "
                    << _currentServer.value_or(QString());
    _isRegistered = true;
    // Any registration counts as coming back: the give-up counter restarts.
    _reconnectAttempts = 0;
    if (!nick.isEmpty() && nick != _currentNick.value_or(QString())) {
        _currentNick = nick;
        nickChangeListeners.fire(nick);
    }
    // A JOIN asked for before registration leaves now.
    const auto waiting = std::exchange(_joinsAwaitingRegistration, {});
    for (const auto& [name, key] : waiting)
        _doJoinChannel(name, key);

    if (_registrationCompleter && !_registrationCompleter->isCompleted())
        _registrationCompleter->complete();
    startKeepAliveService();

    // The network's main channel is joined once per session, unless the user
    // left it.
    if (_hasAutoJoinedOrbelnet || _userPartedChannels.contains(kMainChannel) || !_currentNick)
        return;
    if (isListedInChannelUsers(kMainChannel)) {
        _hasAutoJoinedOrbelnet = true;
        return;
    }
    _hasAutoJoinedOrbelnet = true;
    _time.singleShot(kMainChannelJoinDelayMs, this, [this] {
        if (!_currentNick || _currentNick->isEmpty())
            return;
        if (isListedInChannelUsers(kMainChannel) || !_isConnected || !hasActiveConnection()
            || _userPartedChannels.contains(kMainChannel))
            return;
        sendCommand(QStringLiteral("JOIN ") + kMainChannel);
        if (!channel(kMainChannel))
            _storeChannel(IRCChannel(kMainChannel));
    });
}

void IRCService::_handleNickInUse(const IrcLine& p, bool erroneous)
{
    WL_DEBUG(lcIrc) << "⚠️ [IRCService] Error 433 recibido - Nickname in use: " << _currentNick.value_or(QString());
    WL_DEBUG(lcIrc) << "⚠️ [IRCService] Línea completa: " << maskLineSecrets(p.line().toString());
    if (!erroneous) {
        const QString lower = p.line().toString().toLower();
        if (!lower.contains(QLatin1String("nickname is already in use"))
            && !lower.contains(QLatin1String("nick already in use"))
            && !lower.contains(QLatin1String("nickname already in use")))
            return;
    }
    if (!_currentNick)
        return;
    if (_isRegistered) {
        // Once registered, a refusal answers the user's own NICK: the server
        // still knows us by the current nick, so it stays, and nothing more
        // is asked for (another NICK would only be refused again). The user
        // hears of it once per change asked for; repeats are only logged.
        if (!_nickChangeWanted)
            return;
        QString refused;
        if (p.paramCount() > 2 && !p.param(1).startsWith(u':'))
            refused = p.param(1).toString();
        else
            refused = _nickChangeWanted.value_or(QString());
        const QString where = _nickChangeAskedIn && !_nickChangeAskedIn->isEmpty()
            ? *_nickChangeAskedIn
            : _currentChannel.value_or(QStringLiteral("System"));
        _nickChangeWanted.reset();
        _nickChangeAskedIn.reset();
        _sessionNickname = _currentNick;
        addSystemMessage(where, erroneous ? QStringLiteral("El servidor rechazó el nick «%1»: no es un nick válido.").arg(refused) : QStringLiteral("El nick «%1» ya está en uso").arg(refused));
        return;
    }
    // Registration must end instead of cycling through nicks until the
    // time-out: after a second erroneous nick, or after kMaxNickRefusals.
    if (erroneous && ++_erroneousNickCount > 1) {
        _abortRegistration(QStringLiteral("El servidor rechazó el nick «%1»: no es un nick válido.")
                               .arg(_registrationNickCandidate(_nickAttempts)));
        return;
    }
    if (++_nickAttempts >= kMaxNickRefusals) {
        const QString asked = _zncUsername && !_zncUsername->isEmpty() ? *_zncUsername
                                                                       : _requestedNick.value_or(*_currentNick);
        _abortRegistration(
            QStringLiteral("No se pudo entrar: el servidor rechazó %1 veces el nick «%2» y sus variantes por estar en uso. "
                           "Prueba con otro nick.")
                .arg(_nickAttempts)
                .arg(asked));
        return;
    }
    // The nick becomes ours only when the server welcomes us with it (001);
    // until then the current nick stays the one asked for.
    sendCommand(QStringLiteral("NICK ") + _registrationNickCandidate(_nickAttempts));
}

QString IRCService::_registrationNickCandidate(int refusals) const
{
    if (_zncUsername && !_zncUsername->isEmpty())
        return *_zncUsername;
    const QString base = _requestedNick && !_requestedNick->isEmpty() ? *_requestedNick : _currentNick.value_or(QString());
    if (refusals <= 0)
        return base;
    QString suffix = refusals <= kMaxNumberedNickAttempts
        ? QString::number(refusals)
        : QString::number(kMaxNumberedNickAttempts) + QString(refusals - kMaxNumberedNickAttempts, u'_');
    // The suffix is what tells the retries apart: the asked nick gives way
    // to it, down to one character.
    const int limit = std::max(2, _nickLength);
    if (suffix.size() > limit - 1)
        suffix = suffix.right(limit - 1);
    return base.left(limit - suffix.size()) + suffix;
}

void IRCService::_abortRegistration(const QString& message)
{
    addSystemMessage(QStringLiteral("System"), message);
    if (_connection) {
        _connection->unsubscribe();
        // The server hears that we leave; closing the socket flushes the
        // QUIT first.
        trySendCommand(QStringLiteral("QUIT"));
        if (!_connection)
            return; // the failed write already ended the connection
        _connection->disconnect();
    }
    _onDisconnect(QStringLiteral("registration_failed"), message);
}

void IRCService::_handleAway(const IrcLine& p, bool away)
{
    const QString ownKey = _currentNick ? _currentNick->toLower() : QString();
    WhoisInfo* const cached = _currentNick ? _whoisCache.find(ownKey, _time.monotonicMs()) : nullptr;
    if (!away) {
        awayStatusListeners.fire(false, std::nullopt);
        if (cached) {
            const WhoisInfo updated = cached->copyWith({ .isAway = false });
            *cached = updated;
            whoisListeners.fire(updated);
        }
        return;
    }
    std::optional<QString> text;
    if (p.paramCount() > 1) {
        const QString rest = p.restFrom(1);
        if (!rest.isEmpty())
            text = rest;
    }
    if (!text && cached)
        text = cached->awayMessage();
    awayStatusListeners.fire(true, text);
    if (cached) {
        if (!text)
            text = cached->awayMessage();
        WhoisInfo::Changes changes;
        changes.isAway = true;
        changes.awayMessage = text;
        const WhoisInfo updated = cached->copyWith(changes);
        *cached = updated;
        whoisListeners.fire(updated);
    }
}
