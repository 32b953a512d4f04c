// Registration and own-state numerics: 001, 433/432, 305/306.

#include "services/irc/irc_service.h"

#include "config/debug_config.h"
#include "services/irc/irc_line_parser.h"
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
    debugConsole("✅ [IRC] Welcome message received (001) - connected as ", nick, " to ",
                 _currentServer.value_or(QString()));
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
    // Keeping the connection alive in the background is a no-op on the desktop.

    // The network's main channel is joined once per session, unless the user
    // left it.
    if (_hasAutoJoinedOrbelnet || _userPartedChannels.contains(kMainChannel) || !_currentNick)
        return;
    if (_isListedInChannelUsers(kMainChannel)) {
        _hasAutoJoinedOrbelnet = true;
        return;
    }
    _hasAutoJoinedOrbelnet = true;
    _time.singleShot(kMainChannelJoinDelayMs, this, [this] {
        if (!_currentNick || _currentNick->isEmpty())
            return;
        if (_isListedInChannelUsers(kMainChannel) || !_isConnected || !_hasActiveConnection()
            || _userPartedChannels.contains(kMainChannel))
            return;
        _sendCommand(QStringLiteral("JOIN ") + kMainChannel);
        if (!channel(kMainChannel))
            _storeChannel(IRCChannel(kMainChannel));
    });
}

void IRCService::_handleNickInUse(const IrcLine& p, bool erroneous)
{
    debugConsole("⚠️ [IRCService] Error 433 recibido - Nickname in use: ", _currentNick.value_or(QString()));
    debugConsole("⚠️ [IRCService] Línea completa: ", p.line());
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
        // A nick change refused during the session: pick the next nick.
        QString next;
        if (_zncUsername && !_zncUsername->isEmpty()) {
            next = *_zncUsername;
        } else if (_requestedNick && _nickAttempts < kMaxNumberedNickAttempts) {
            ++_nickAttempts;
            next = *_requestedNick + QString::number(_nickAttempts);
        } else {
            next = *_currentNick + QLatin1Char('_');
        }
        _currentNick = next;
        _sessionNickname = next;
        _sendCommand(QStringLiteral("NICK ") + next);
        nickChangeListeners.fire(next);
        return;
    }
    // Registration must end instead of cycling through nicks until the
    // time-out: after the numbered retries, or a second erroneous nick, fail.
    if (erroneous && ++_erroneousNickCount > 1) {
        _abortRegistration(QStringLiteral("El servidor rechazó el nick «%1»: no es un nick válido.").arg(*_currentNick));
        return;
    }
    QString next;
    if (_zncUsername && !_zncUsername->isEmpty()) {
        if (++_nickAttempts > kMaxNumberedNickAttempts) {
            _abortRegistration(QStringLiteral("El nick «%1» está en uso.").arg(*_zncUsername));
            return;
        }
        next = *_zncUsername;
    } else if (_requestedNick && !_requestedNick->isEmpty() && _nickAttempts < kMaxNumberedNickAttempts) {
        ++_nickAttempts;
        next = *_requestedNick + QString::number(_nickAttempts);
    } else {
        _abortRegistration(QStringLiteral("No hay un nick libre: «%1» y sus variantes numeradas están en uso.")
                               .arg(_requestedNick.value_or(*_currentNick)));
        return;
    }
    // The nick the user asked for stays the session's nick: the next
    // registration numbers from it again instead of from this retry.
    _currentNick = next;
    _sendCommand(QStringLiteral("NICK ") + next);
    nickChangeListeners.fire(next);
}

void IRCService::_abortRegistration(const QString& message)
{
    addSystemMessage(QStringLiteral("System"), message);
    if (_connection) {
        _connection->unsubscribe();
        // The server hears that we leave; closing the socket flushes the
        // QUIT first.
        _trySendCommand(QStringLiteral("QUIT"));
        if (!_connection)
            return; // the failed write already ended the connection
        _connection->disconnect();
    }
    _onDisconnect(QStringLiteral("registration_failed"), message);
}

void IRCService::_handleAway(const IrcLine& p, bool away)
{
    const QString ownKey = _currentNick ? _currentNick->toLower() : QString();
    const auto cached = _currentNick ? _whoisCache.find(ownKey) : _whoisCache.end();
    if (!away) {
        awayStatusListeners.fire(false, std::nullopt);
        if (cached != _whoisCache.end()) {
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
    if (!text && cached != _whoisCache.end())
        text = cached->awayMessage();
    awayStatusListeners.fire(true, text);
    if (cached != _whoisCache.end()) {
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
