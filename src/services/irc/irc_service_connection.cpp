// Connect with failover, registration lines, capability negotiation, the
// registration wait and the nick-service identification.

#include "services/irc/irc_service.h"

#include "config/deployment_settings.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

#include <QRegularExpression>

// Opens one IRC session at a time and takes it as far as the registration lines. connect() drops
// the old link, resets the session state and tries the requested host; _failover follows only when
// no bouncer password was given. Once a link opens, _connectAfterOpen subscribes to its lines,
// sends CAP LS and perhaps PASS, and _connectRegister sends NICK and USER. _connectFinish then
// answers the callers queued in _connectWaiters. Success means those lines were handed over, not
// that the server accepted them: waitForRegistration tells that.
void IRCService::connect(const QString& host, const QString& nick, quint16 port, bool useTls,
                         std::optional<QString> zncPassword, Done done)
{
    if (_connectInFlight) {
        // One connect at a time: a second caller ends as the running one ends.
        _connectWaiters.push_back(std::move(done));
        return;
    }
    _connectInFlight = true;
    _connectWaiters.clear();
    _connectWaiters.push_back(std::move(done));
    _userDisconnected = false;
    // A reconnect still pending from an earlier loss must not fire into the middle of this
    // connect.
    _cancelReconnectTimer();

    // The old link has to go before _connectStart, which overwrites _connection and resets the
    // state that belonged to it.
    _retireConnection();
    _connectStart(host, nick, port, useTls, zncPassword);

    // Stays fixed through failover while _connectedHost moves on, so _connectAfterOpen can tell
    // whether the link reached the host the bouncer password was given for.
    _requestedHost = host;
    _connectedHost = host;
    _openConnection(host, port, useTls, [this, host, zncPassword](std::optional<AsyncError> error) {
        if (!error) {
            _connectAfterOpen(zncPassword);
            return;
        }
        // A bouncer session exists only on the bouncer: another server would
        // be a different session under the same name, so its failure is the
        // connect's failure.
        if (zncPassword && !zncPassword->isEmpty()) {
            _connectFinish(error);
            return;
        }
        _failover(host);
    });
}

void IRCService::_retireConnection()
{
    if (!_connection)
        return;
    // Emptying _connection first means that code run by the steps below no longer finds the old
    // link.
    IRCConnectionPtr old = std::move(_connection);
    // Its slice will not end: what the lines taken so far changed is told now.
    _endIntakeBatch();
    _isConnected = false;
    _isRegistered = false;
    _clearCapState();
    _currentServer.reset();
    // Unsubscribing comes before disconnecting, so that this deliberate close does not reach
    // onDone and get reported to _onDisconnect as a lost stream.
    old->unsubscribe();
    old->disconnect();
    // The deleter defers destruction to the event loop.
}

void IRCService::_connectStart(const QString& host, const QString& nick, quint16 port, bool useTls,
                               std::optional<QString>)
{
    _storedHost = host;
    _storedPort = port;
    _storedUseTls = useTls;
    _currentServer = host;
    const QString trimmed = nick.trimmed();
    _currentNick = trimmed;
    _sessionNickname = trimmed;
    _requestedNick = trimmed;
    _nickAttempts = 0;
    // The previous server may have changed these two through NICKLEN and CHANTYPES. The next one
    // may announce neither, so they go back to the defaults.
    _nickLength = kDefaultNickLength;
    _chanTypes = irc::kDefaultChanTypes.toString();
    _nickChangeWanted.reset();
    _nickChangeAskedIn.reset();
    _erroneousNickCount = 0;
    _zncUsername.reset();
    _isRegistered = false;
    _clearCapState();
    // Each connect needs its own completer: one completed by an earlier session would answer
    // waitForRegistration at once.
    _registrationCompleter = Completer();
    _lastServerActivityAt = _time.monotonicMs();
    _connection = IRCConnectionFactory::create(_time);
}

// Tries two more servers in turn, each through _openConnection and so up to twice: first a sibling
// over TLS, then the network host on the plain port. With the two tries on the requested host, a
// connect gives up after six failed opens.
void IRCService::_failover(const QString& host)
{
    const DeploymentSettings& d = deployment();
    // A failed alder host leads to birch; birch, or a host that is neither, leads to alder. The
    // server that has just failed is therefore not picked again, unless both settings name the
    // same host.
    const QString target = host == d.alderServerHost() ? d.birchServerHost() : d.alderServerHost();
    _connection = IRCConnectionFactory::create(_time);
    _currentServer = target;
    _connectedHost = target;
    _openConnection(target, kTlsPort, true, [this, target](std::optional<AsyncError> error) {
        if (!error) {
            // The stored trio changes only once the link is open. Until then it describes the
            // earlier target, and _connectionIsTls relies on that difference.
            _storedHost = target;
            _storedPort = kTlsPort;
            _storedUseTls = true;
            _connectAfterOpen(std::nullopt);
            return;
        }
        const QString last = deployment().networkIrcHost();
        _connection = IRCConnectionFactory::create(_time);
        _currentServer = last;
        _connectedHost = last;
        _openConnection(last, kPlainPort, false, [this, last](std::optional<AsyncError> error) {
            if (error) {
                _connectFinish(error);
                return;
            }
            _storedHost = last;
            _storedPort = kPlainPort;
            // On this last resort _connectionIsTls turns false, so identifyNick will refuse to
            // send the nick password.
            _storedUseTls = false;
            _connectAfterOpen(std::nullopt);
        });
    });
}

void IRCService::_openConnection(const QString& host, quint16 port, bool useTls, Done done)
{
    _openAttempt(host, port, useTls, 1, std::move(done));
}

// Makes at most two tries: a first failure schedules attempt 2 after a pause, a second one hands
// its error to done. Each retry gets a new connection object, since the failed one has been
// disconnected.
void IRCService::_openAttempt(const QString& host, quint16 port, bool useTls, int attempt, Done done)
{
    if (!_connection)
        _connection = IRCConnectionFactory::create(_time);
    _connection->connect(host, port, useTls, [this, host, port, useTls, attempt, done](std::optional<AsyncError> error) {
        if (!error) {
            done(std::nullopt);
            return;
        }
        if (_connection)
            _connection->disconnect();
        if (attempt >= 2) {
            _connection.reset();
            done(error);
            return;
        }
        _time.singleShot(kReconnectAttemptPauseMs, this, [this, host, port, useTls, done] {
            _connection = IRCConnectionFactory::create(_time);
            _openAttempt(host, port, useTls, 2, done);
        });
    });
}

void IRCService::_subscribeLines()
{
    IRCConnection::Subscription s;
    s.onLine = [this](const QString& line) {
        // Does nothing while a batch is open, so the first line of a slice fixes the clock
        // readings for the rest of it, until onSliceEnd closes the batch.
        _beginIntakeBatch();
        // handleIncomingData guards its parsing itself, but the sink and the debug listeners run
        // before that guard. What they throw is stopped here.
        try {
            handleIncomingData(line);
        } catch (...) {
            WL_DEBUG(lcIrc) << "❌ [IRCService] Error en handleIncomingData";
        }
    };
    s.onSliceEnd = [this] { _endIntakeBatch(); };
    s.onError = [this](const AsyncError&) { _onDisconnect(QStringLiteral("stream_error")); };
    s.onDone = [this] { _onDisconnect(QStringLiteral("stream_done")); };
    _connection->subscribe(std::move(s));
}

// Both halves matter: during failover _connectedHost already names the new server while
// _storedUseTls still belongs to the old one. The mismatch of hosts then gives false instead of a
// stale true.
bool IRCService::_connectionIsTls() const
{
    return _storedUseTls && _storedHost == _connectedHost;
}

void IRCService::_connectAfterOpen(std::optional<QString> zncPassword)
{
    if (!_connection) {
        _connectFinish(AsyncError::state(QStringLiteral("No conectado al servidor")));
        return;
    }
    _subscribeLines();

    // Capability start.
    _capNegotiating = true;
    _capLsReceived = false;
    _offeredCaps.clear();
    _enabledCaps.clear();
    sendCommand(QStringLiteral("CAP LS 302"));
    _capLsTimer = _time.createTimer();
    _capLsTimer->setSingleShot(true);
    // A server without CAP support may never answer, so the wait only clears the flag. A late LS
    // is still handled, as _handleCapMessage sets the flag again.
    _capLsTimer->setCallback([this] {
        if (_capNegotiating && !_capLsReceived)
            _capNegotiating = false;
    });
    _capLsTimer->start(kCapLsWaitMs);

    if (zncPassword && !zncPassword->isEmpty()) {
        // The user name is the part before the first colon: "ana:pw" gives "ana". A password may
        // itself contain colons, as the whole string goes into PASS.
        const int colon = zncPassword->indexOf(QLatin1Char(':'));
        const QString user = colon < 0 ? *zncPassword : zncPassword->left(colon);
        // The bouncer credential goes only to the host it was given for, and
        // only over TLS.
        if (_connectedHost == _requestedHost && _connectionIsTls()) {
            _zncUsername = user;
            _bouncerCredential = std::make_pair(_connectedHost, *zncPassword);
            sendCommand(QStringLiteral("PASS ") + *zncPassword);
            QPointer<IRCService> self(this);
            _time.singleShot(kBouncerPassPauseMs, this, [this] { _connectRegister(); });
            return;
        }
        // The connect goes on without PASS. _zncUsername is still empty from _connectStart, so the
        // requested nick is used.
        addSystemMessage(QStringLiteral("System"),
                         QStringLiteral("⚠️ No se envió la contraseña del bouncer: la conexión con %1 no es la del bouncer o no está cifrada.")
                             .arg(_connectedHost));
    }
    _connectRegister();
}

void IRCService::_connectRegister()
{
    // The link may have dropped during the pause after PASS, so it is checked again before
    // anything is sent.
    if (!hasActiveConnection()) {
        _connectFinish(AsyncError::state(QStringLiteral("No conectado al servidor")));
        return;
    }
    if (_zncUsername && !_zncUsername->isEmpty()) {
        _currentNick = *_zncUsername;
        _sessionNickname = *_zncUsername;
    }
    const QString nick = _currentNick.value_or(QString());
    sendCommand(QStringLiteral("NICK ") + nick);

    // The ident keeps only ASCII letters in lower case, 3 to 8 of them. "Ana_99" gives "ana",
    // "Al7" leaves two letters and becomes "murmur", and "Christopher" is cut to "christop".
    QString ident;
    for (const QChar c : nick) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))
            ident.append(c.toLower());
    }
    if (ident.size() < 3)
        ident = QStringLiteral("murmur");
    else if (ident.size() > 8)
        ident.truncate(8);
    sendCommand(QStringLiteral("USER ") + ident + QStringLiteral(" 0 * :") + nick + QStringLiteral(" - Murmurline"));

    // Set before the listeners fire, so they already see a connected service. _isRegistered stays
    // false at this point.
    _isConnected = true;
    _startConnectionTimers();
    try {
        connectionListeners.fire();
    } catch (const AsyncException& e) {
        _connectFinish(e.error);
        return;
    } catch (const std::exception& e) {
        _connectFinish(AsyncError::state(QString::fromUtf8(e.what())));
        return;
    } catch (...) {
        _connectFinish(AsyncError::state(QStringLiteral("Error en un listener de conexión")));
        return;
    }
    _connectFinish(std::nullopt);
}

// Ends the running connect and gives all its waiters the same result.
void IRCService::_connectFinish(std::optional<AsyncError> error)
{
    if (error)
        _isConnected = false;
    _connectInFlight = false;
    // The flag is down and the list moved out before the first call, so a waiter may start a new
    // connect() at once without disturbing this loop.
    auto waiters = std::move(_connectWaiters);
    _connectWaiters.clear();
    for (auto& w : waiters)
        if (w)
            w(error);
}

void IRCService::_clearCapState()
{
    _capNegotiating = false;
    _offeredCaps.clear();
    _enabledCaps.clear();
    // Dropping the timer keeps an LS wait of the old link from ending the negotiation of the next
    // one.
    _capLsTimer.reset();
    _capLsReceived = false;
}

QStringList IRCService::_extractCapListFromLine(const QString& line)
{
    QStringList out;
    // Names normally follow " :", as in ":srv CAP * LS :sasl away-notify". Without it, as in ":srv
    // CAP ana ACK sasl", they start at the fifth word, index 4.
    const int colon = line.indexOf(QLatin1String(" :"));
    if (colon >= 0) {
        const QString rest = line.mid(colon + 2).trimmed();
        for (const QString& piece : rest.split(QLatin1Char(' '))) {
            const QString t = piece.trimmed();
            if (!t.isEmpty() && t != QLatin1String("*"))
                out << t;
        }
        return out;
    }
    const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 4; i < parts.size(); ++i)
        out << parts[i];
    return out;
}

void IRCService::_handleCapMessage(const QStringList& words, const QString& line)
{
    if (words.size() < 2)
        return;
    const QString sub = words[1].toUpper();
    // Registration stays on hold at the server until this is sent, so an LS with nothing to ask
    // for, an ACK and a NAK all end here.
    auto capEnd = [this] {
        sendCommand(QStringLiteral("CAP END"));
        _capNegotiating = false;
    };
    if (sub == QLatin1String("LS")) {
        _capNegotiating = true;
        _capLsReceived = true;
        if (_capLsTimer)
            _capLsTimer->stop();
        // A "*" after LS announces more lines. ":srv CAP * LS * :a b" only adds to _offeredCaps;
        // the closing ":srv CAP * LS :c" goes on to the request with a, b and c known.
        static const QRegularExpression continuation(QStringLiteral(" CAP \\S+ LS \\* "));
        const bool more = continuation.match(line).hasMatch();
        for (const QString& token : _extractCapListFromLine(line)) {
            const int eq = token.indexOf(QLatin1Char('='));
            // "sasl=PLAIN" is stored as name "sasl" with value "PLAIN"; a bare name is stored
            // without a value.
            if (eq > 0)
                _offeredCaps[token.left(eq)] = token.mid(eq + 1);
            else
                _offeredCaps[token] = std::nullopt;
        }
        if (more)
            return;
        QStringList wanted;
        // Only offered names are requested, because a server accepts or refuses a REQ line as a
        // whole and one unknown name would cost the others.
        for (const QString& name : capabilityWishList())
            if (_offeredCaps.count(name))
                wanted << name;
        if (!wanted.isEmpty()) {
            sendCommand(QStringLiteral("CAP REQ :") + wanted.join(QLatin1Char(' ')));
            return;
        }
        capEnd();
    } else if (sub == QLatin1String("REQ")) {
        sendCommand(QStringLiteral("CAP ACK :") + (words.size() >= 3 ? words.mid(2).join(QLatin1Char(' ')) : QString()));
    } else if (sub == QLatin1String("ACK")) {
        for (const QString& token : _extractCapListFromLine(line))
            _enabledCaps.insert(token);
        capEnd();
    } else if (sub == QLatin1String("NAK")) {
        capEnd();
    } else if (sub == QLatin1String("DEL")) {
        for (const QString& token : _extractCapListFromLine(line)) {
            _enabledCaps.remove(token);
            _offeredCaps.erase(token);
        }
    } else if (sub == QLatin1String("END")) {
        _capNegotiating = false;
        if (_capLsTimer)
            _capLsTimer->stop();
    }
}

// Answers at once with success when the session is registered or no connect has yet made a
// completer. Otherwise the completer and the timer race, and the first to act answers.
void IRCService::waitForRegistration(Done done, qint64 timeoutMs)
{
    if (_isRegistered || !_registrationCompleter) {
        done(std::nullopt);
        return;
    }
    // The waiter stays open after a time-out; this caller is answered once.
    auto answered = std::make_shared<bool>(false);
    auto timer = std::shared_ptr<Timer>(_time.createTimer());
    timer->setSingleShot(true);
    timer->setCallback([answered, done, timeoutMs] {
        if (*answered)
            return;
        *answered = true;
        done(AsyncError::timeout(QStringLiteral("El servidor no confirmó el registro IRC (001) a tiempo"), timeoutMs));
    });
    timer->start(timeoutMs);
    // The waiter holds the shared timer; without that capture it would be destroyed when this
    // method returns and the time-out would never come.
    _registrationCompleter->wait([answered, done, timer](std::optional<AsyncError> error) {
        timer->stop();
        if (*answered)
            return;
        *answered = true;
        done(error);
    },
                                 this);
}

void IRCService::_registrationFailed(const QString& reason)
{
    // Only the first outcome counts, so a failure reported after registration has completed
    // changes nothing.
    if (_registrationCompleter && !_registrationCompleter->isCompleted())
        _registrationCompleter->fail(AsyncError::state(reason));
}

bool IRCService::identifyWithSessionPassword()
{
    if (!_sessionIdentifyPassword || _sessionIdentifyPassword->isEmpty())
        return false;
    // identifyNick takes a reference and assigns this same member, so it is given a copy.
    const QString password = *_sessionIdentifyPassword;
    return identifyNick(password);
}

// True means the command was accepted for sending, not that the service recognised the password.
bool IRCService::identifyNick(const QString& password)
{
    if (!_currentNick || _currentNick->isEmpty())
        return false;
    const QString trimmed = password.trimmed();
    if (trimmed.isEmpty() || !isSafeCommandText(trimmed))
        return false;
    const QString service = deployment().nickServiceNick();
    const QString command = QStringLiteral("identify ") + trimmed;
    if (_serviceCommandTooLong(service, command)) {
        // Cut over two lines, the service would read part of the password.
        addSystemMessage(service,
                         QStringLiteral("⚠️ No se envió la identificación del nick: la contraseña es demasiado larga para una sola línea."));
        return false;
    }
    // Kept before the TLS check on purpose of order: a password held back on a plain link remains
    // available to identifyWithSessionPassword, while one that is too long is never remembered.
    _sessionIdentifyPassword = trimmed;
    if (!_connectionIsTls()) {
        // The password never crosses the network in the clear.
        addSystemMessage(service, QStringLiteral("⚠️ No se envió la identificación del nick: la conexión no está cifrada."));
        return false;
    }
    return trySendCommand(QStringLiteral("PRIVMSG ") + service + QStringLiteral(" :") + command);
}
