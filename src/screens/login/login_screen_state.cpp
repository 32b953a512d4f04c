/*
 * Drives the login form from its first values to a registered connection. start() loads
 * preferences and the channel directory and may schedule an automatic connect; manual and
 * automatic attempts meet in _connect(), which validates the form and builds the Run that
 * _startRun() turns into a ConnectSequence request. The sequence's signals lead back to
 * _afterRegistration() or _failRun(). _connectInFlight bars a second attempt and must be cleared
 * on each way out. A sequence already running at construction is followed instead, with _following
 * in place of _run.
 */
#include "screens/login/login_screen_state.h"

#include "screens/login/nick_registration.h"

#include "config/deployment_settings.h"
#include "config/tls_trust.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/avatar_providers.h"
#include "providers/composer_preference_providers.h"
#include "providers/connect_sequence_provider.h"
#include "providers/irc_provider.h"
#include "providers/notification_settings_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "providers/server_profile_providers.h"
#include "providers/stand_in_providers.h"
#include "services/irc/irc_service.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <exception>

namespace {

// A continuation that does nothing once its owner is gone.
template <typename F>
auto whileAlive(QObject* owner, F f)
{
    // The owner is checked when the call arrives, not when it is made: a keyring answer can come
    // after the screen is gone, and `f` may hold its raw pointer.
    return [owner = QPointer<QObject>(owner), f = std::move(f)](auto&&... args) mutable {
        if (owner)
            f(std::forward<decltype(args)>(args)...);
    };
}

bool isAllowedNickChar(QChar c)
{
    // Plain ASCII comparisons, because QChar::isLetter() would accept ñ and accented letters. An
    // emoji outside the basic plane arrives as two surrogates, and both are refused.
    const char16_t u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
        return true;
    return QStringView(u"_-[]\\`^{}|").contains(c);
}

} // namespace

// --- construction --------------------------------------------------------------

LoginScreenState::LoginScreenState(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
    , _irc(scope.read(ircServiceProvider))
    , _sequence(scope.read(connectSequenceProvider))
    , _random(QRandomGenerator::securelySeeded())
{
    // Comes first, so that a followed sequence can then overwrite the random nick and server
    // chosen here.
    _init();
    connect(&_sequence, &ConnectSequence::stepChanged, this, &LoginScreenState::_onSequenceStep);
    // _run means this screen started the sequence and has to finish the login; _following means
    // another part did and only the display is left to update. With neither set, the outcome is
    // not this screen's and is ignored.
    connect(&_sequence, &ConnectSequence::succeeded, this, [this] {
        if (_run)
            _afterRegistration();
        else if (_following)
            _followedSucceeded();
    });
    connect(&_sequence, &ConnectSequence::failed, this, [this](const AsyncError& error) {
        if (_run || _following)
            _failRun(error);
    });
    // Steps already passed are not signalled again, so a running sequence is picked up from its
    // present state.
    if (_sequence.running())
        _followRunningSequence();
}

LoginScreenState::~LoginScreenState()
{
    if (_nickChangeListener)
        _irc.removeNickChangeListener(*_nickChangeListener);
    if (_probe)
        _probe->abort();
}

void LoginScreenState::_init()
{
    _host = deployment().alderServerHost();
    _scope.read(nickIdentifyModalAllowedProvider).set(false);
    connect(&_scope.read(simpleModeProvider), &NotifierBase::changed, this, &LoginScreenState::simpleModeChanged);
    // bounded(90000) gives 0 to 89999, so the number has five digits at both ends: 10000 and
    // 99999.
    _nick = kGuestNickPrefix + QString::number(10000 + _random.bounded(90000));
    if (!_selectedProfile) {
        QList<ServerProfile> offered = ServerProfile::activeProfiles();
        // A profile on the bouncer port would make _connect() ask for ZNC credentials, so none is
        // picked at random. If no other profile is left, the host set above stays.
        offered.removeIf([](const ServerProfile& p) { return p.port() == kBouncerPort; });
        if (!offered.isEmpty()) {
            _selectedProfile = offered.at(int(_random.bounded(quint32(offered.size()))));
            _updateServerFields(*_selectedProfile);
        }
    }
}

// --- fields ------------------------------------------------------------------------

bool LoginScreenState::simpleMode() const
{
    return _scope.read(simpleModeProvider).state();
}

void LoginScreenState::toggleSimpleMode()
{
    _scope.read(simpleModeProvider).toggle();
}

void LoginScreenState::setHost(const QString& text)
{
    if (text == _host)
        return;
    _setHostText(text);
    // Only edits through the public setters start a probe here. Code that fills host and port
    // together uses the _set...Text() methods and then probes once, not once per field.
    _checkServerStatus();
}

void LoginScreenState::setPort(const QString& text)
{
    if (text == _port)
        return;
    _setPortText(text);
    _checkServerStatus();
}

void LoginScreenState::setNick(const QString& text) { _setNickText(text); }
void LoginScreenState::setChannel(const QString& text) { _setChannelText(text); }
void LoginScreenState::setPassword(const QString& text) { _setPasswordText(text); }

void LoginScreenState::_setHostText(const QString& text)
{
    if (text == _host)
        return;
    _host = text;
    emit hostChanged();
}

void LoginScreenState::_setPortText(const QString& text)
{
    if (text == _port)
        return;
    _port = text;
    emit portChanged();
}

void LoginScreenState::_setNickText(const QString& text)
{
    if (text == _nick)
        return;
    _nick = text;
    emit nickChanged();
}

void LoginScreenState::_setChannelText(const QString& text)
{
    if (text == _channel)
        return;
    _channel = text;
    emit channelChanged();
}

void LoginScreenState::_setPasswordText(const QString& text)
{
    if (text == _password)
        return;
    _password = text;
    emit passwordChanged();
}

void LoginScreenState::_updateServerFields(const ServerProfile& profile)
{
    _setHostText(profile.host());
    _setPortText(QString::number(profile.port()));
}

QString LoginScreenState::mainButtonText() const
{
    return _selectedTab == 1 ? QStringLiteral("Conectar") : QStringLiteral("Entrar");
}

void LoginScreenState::selectTab(int index)
{
    // The third tab is an action, not a state: it opens the registration and leaves the selected
    // tab and the password as they were.
    if (index == 2) {
        showRegistrationModal();
        return;
    }
    if (index != 0 && index != 1)
        return;
    _selectedTab = index;
    // The registered tab turns remembering on and the guest tab turns it off. The guest tab also
    // empties the password, since _startRun() would otherwise send it along to identify.
    _rememberIdentify = index == 1;
    if (index == 0)
        _setPasswordText(QString());
    emit stateChanged();
}

void LoginScreenState::toggleObscurePassword()
{
    _obscurePassword = !_obscurePassword;
    emit stateChanged();
}

void LoginScreenState::setGender(const QString& letter)
{
    _gender = letter;
    emit stateChanged();
}

void LoginScreenState::setAutoReconnectEnabled(bool enabled)
{
    _autoReconnectEnabled = enabled;
    emit stateChanged();
    // A failed write is swallowed: the switch still holds for this session and is only lost for
    // the next one.
    try {
        _scope.preferences().setBool(kAutoReconnectEnabledKey, enabled);
    } catch (...) {
    }
}

void LoginScreenState::generateRandomNick()
{
    _setNickText(kGuestNickPrefix + QString::number(10000 + _random.bounded(90000)));
    emit stateChanged();
}

void LoginScreenState::_loadAppVersion()
{
    const QString version = QCoreApplication::applicationVersion().trimmed();
    if (version.isEmpty())
        return;
    _appVersion = QStringLiteral("v") + version;
    emit stateChanged();
}

// --- start step ------------------------------------------------------------------------

void LoginScreenState::start()
{
    // Repeated calls do nothing, so the preferences are not loaded again over what the user has
    // typed since.
    if (_started)
        return;
    _started = true;
    _loadAppVersion();
    loadChannels();
    // The keyring may answer later, so whatever depends on the preferences waits in this
    // continuation; the lines after the call can run before it.
    _loadLoginPrefs([this] {
        // _followedOnce stays true when the followed sequence ends, unlike _following, so a late
        // keyring answer still finds that the form belongs to that connection.
        if (_followedOnce) {
            // The stored nick and channel do not replace what is connected.
            _showFollowedRequest();
            _checkServerStatus();
            return;
        }
        _afterLoginPrefs();
    });
    // The followed sequence succeeded before start(); _followedSucceeded() kept the signal back
    // for this moment.
    if (_followedSuccessPending) {
        _followedSuccessPending = false;
        emit loginSucceeded(QString());
    }
}

void LoginScreenState::_afterLoginPrefs()
{
    CurrentServerProfileNotifier& profileEntry = _scope.read(currentServerProfileProvider);
    // Shown before the probe, so that the stored server is tested and not the random one from
    // _init().
    if (const std::optional<ServerProfile>& profile = profileEntry.state()) {
        _selectedProfile = *profile;
        _updateServerFields(*profile);
        emit stateChanged();
    }
    _checkServerStatus();

    auto& currentChannel = _scope.read(currentChannelProvider);
    auto& autoJoin = _scope.read(autoJoinChannelsProvider);
    // The default steps in only when there is neither a current channel nor a list to join. It
    // then also replaces the channel text that came from the preferences.
    if ((!currentChannel.state() || currentChannel.state()->isEmpty()) && autoJoin.state().isEmpty()) {
        currentChannel.set(kDefaultChannel);
        autoJoin.set({ kDefaultChannel });
        _setChannelText(kDefaultChannel);
    }

    // Read again, so that a default set just above counts here too.
    const std::optional<ServerProfile> profile = profileEntry.state();
    const QString channel = currentChannel.state().value_or(QString());
    const QString nickname = _scope.read(currentNicknameProvider).state().value_or(QString());
    const QStringList autoJoinList = autoJoin.state();
    // Without a current profile the form keeps its present values and nothing connects by itself.
    if (!profile)
        return;
    _selectedProfile = *profile;
    _updateServerFields(*profile);
    if (!channel.isEmpty())
        _setChannelText(channel);
    else if (!autoJoinList.isEmpty())
        _setChannelText(autoJoinList.first());
    if (!nickname.isEmpty())
        _setNickText(nickname);
    emit stateChanged();
    // An automatic connect needs a nick, somewhere to go, the user's switch on and no suppression.
    // The suppression is a stored false under kAutoReconnectKey, which _finishSuccess() turns back
    // to true.
    if (!nickname.isEmpty() && (!channel.isEmpty() || !autoJoinList.isEmpty()) && !_autoReconnectSuppressed
        && _autoReconnectEnabled)
        _scope.time().singleShot(kAutoConnectDelayMs, this, [this] { _autoConnect(); });
}

void LoginScreenState::_autoConnect()
{
    // The form may have been edited during the delay, so the fields are checked again; an emptied
    // one cancels the attempt without a message.
    if (_host.trimmed().isEmpty() || _nick.trimmed().isEmpty() || _channel.trimmed().isEmpty())
        return;
    _isAutoConnecting = true;
    _isConnecting = true;
    emit stateChanged();
    try {
        _connect();
    } catch (const std::exception& e) {
        _errorMessage = QStringLiteral("Error en auto-join: ") + QString::fromUtf8(e.what());
        _isConnecting = false;
        _isAutoConnecting = false;
        // If this stayed set after an exception, _connect() would turn away each later attempt as
        // already running.
        _connectInFlight = false;
        emit stateChanged();
    }
}

// --- login preferences ------------------------------------------------------------------

void LoginScreenState::_loadLoginPrefs(std::function<void()> done)
{
    std::optional<QString> lastNick;
    // An exception skips the remaining keys but keeps what was read so far. done() is called even
    // then, because start() goes on only through it.
    try {
        const PreferenceStore& prefs = _scope.preferences();
        lastNick = prefs.getString(kLastNickKey);
        const std::optional<QString> lastChannel = prefs.getString(kLastChannelKey);
        const std::optional<bool> remember = prefs.getBool(kRememberIdentifyKey);
        if (lastNick && !lastNick->trimmed().isEmpty())
            _setNickText(lastNick->trimmed());
        if (lastChannel && !lastChannel->trimmed().isEmpty()) {
            _setChannelText(irc::withChannelPrefix(lastChannel->trimmed(), _irc.chanTypes()));
        }
        if (remember)
            _rememberIdentify = *remember;
        if (const std::optional<bool> enabled = prefs.getBool(kAutoReconnectEnabledKey))
            _autoReconnectEnabled = *enabled;
        // Only a stored false suppresses. A missing value is an empty optional, which differs from
        // optional(false), so a first launch is not held back.
        _autoReconnectSuppressed = prefs.getBool(kAutoReconnectKey) == std::optional<bool>(false);
        // A missing or false value changes nothing here, so confirmBeforeConnect() will still ask.
        if (prefs.getBool(kAgeOver14Key) == std::optional<bool>(true))
            _ageConfirmed = true;
        if (prefs.getBool(kRulesAcceptedKey) == std::optional<bool>(true))
            _rulesAccepted = true;
    } catch (...) {
        emit stateChanged();
        done();
        return;
    }
    emit stateChanged();

    // The password is restored only for the nick it was remembered with.
    std::optional<QString> identifyNick;
    try {
        identifyNick = _scope.preferences().getString(kIdentifyNickKey);
    } catch (...) {
    }
    // Outer blanks are ignored but case counts: with "Luna" stored and "luna" as the last nick,
    // the keyring is not asked at all.
    const bool wantsPassword = _rememberIdentify && lastNick && !lastNick->trimmed().isEmpty() && identifyNick
        && identifyNick->trimmed() == lastNick->trimmed();
    if (!wantsPassword) {
        done();
        return;
    }
    // done() follows a found, missing or failed password alike: without one the field stays as it
    // is and the start goes on.
    _scope.secureStore().read(kIdentifyPasswordKey, whileAlive(this, [this, done](const SecureStore::Result& r) {
                                  if (r.ok && r.value && !r.value->isEmpty()) {
                                      _setPasswordText(*r.value);
                                      emit stateChanged();
                                  }
                                  done();
                              }));
}

void LoginScreenState::_saveLoginPrefs(const QString& nick, const QString& channel, bool remember,
                                       const std::optional<QString>& password, std::function<void(const QString&)> done)
{
    // Preference writes are best effort. Each path below reports through done() once, if the
    // screen still lives; its text is empty unless the password could not be stored.
    try {
        PreferenceStore& prefs = _scope.preferences();
        prefs.setString(kLastNickKey, nick.trimmed());
        if (!channel.trimmed().isEmpty())
            prefs.setString(kLastChannelKey, channel.trimmed());
        prefs.setBool(kRememberIdentifyKey, remember);
        // Without this nick _loadLoginPrefs() never asks for the password, so it is not restored
        // even if the keyring fails to remove it below.
        if (!remember)
            prefs.remove(kIdentifyNickKey);
    } catch (...) {
    }
    SecureStore& keyring = _scope.secureStore();
    if (remember && password && !password->isEmpty()) {
        // The nick is paired with the password only once the keyring holds
        // it; when the keyring fails, nothing is kept anywhere.
        const QString trimmedNick = nick.trimmed();
        keyring.write(kIdentifyPasswordKey, *password, whileAlive(this, [this, trimmedNick, done](const SecureStore::Result& r) {
                          if (!r.ok) {
                              done(SecureStore::unavailableMessage());
                              return;
                          }
                          try {
                              _scope.preferences().setString(kIdentifyNickKey, trimmedNick);
                          } catch (...) {
                          }
                          done(QString());
                      }));
        return;
    }
    if (!remember) {
        keyring.remove(kIdentifyPasswordKey, whileAlive(this, [done](const SecureStore::Result&) { done(QString()); }));
        return;
    }
    // Reached when remembering is on but no password was given; what the keyring already holds is
    // left alone.
    done(QString());
}

// --- channel directory ------------------------------------------------------------------

QList<ChannelInfo> LoginScreenState::fallbackChannels()
{
    return {
        { QStringLiteral("#global"), 0, QStringLiteral("Canal general de Orbelnet") },
        { QStringLiteral("#chat"), 0, QStringLiteral("Charla general") },
        { QStringLiteral("#ayuda"), 0, QStringLiteral("Ayuda y soporte") },
        { QStringLiteral("#musica"), 0, QStringLiteral("Música y recomendaciones") },
        { QStringLiteral("#gaming"), 0, QStringLiteral("Videojuegos") },
        { QStringLiteral("#programacion"), 0, QStringLiteral("Programación y tecnología") },
        { QStringLiteral("#arte"), 0, QStringLiteral("Arte y creatividad") },
        { QStringLiteral("#espanol"), 0, QStringLiteral("Habla hispana") },
    };
}

std::optional<QList<ChannelInfo>> LoginScreenState::parseDirectoryAnswer(int status, const QByteArray& body)
{
    // All or nothing: a wrong status, bad JSON, an empty array or one malformed entry rejects the
    // whole answer, and loadChannels() then shows the fallback list rather than half a directory.
    // An array holding only the two names skipped below is different: it gives an empty list, not
    // nullopt.
    if (status != 200)
        return std::nullopt;
    QJsonParseError error {};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue channels = doc.object().value(QStringLiteral("channels"));
    if (!channels.isArray() || channels.toArray().isEmpty())
        return std::nullopt;
    QList<ChannelInfo> out;
    for (const QJsonValue& v : channels.toArray()) {
        if (!v.isObject())
            return std::nullopt;
        std::optional<ChannelInfo> info = ChannelInfo::fromJson(v.toObject());
        if (!info)
            return std::nullopt;
        const QString name = info->name().toLower();
        if (name == QLatin1String("#opers") || name == QLatin1String("#services"))
            continue;
        out.append(*info);
    }
    // Stable, so channels with equal counts keep the order of the answer: users 5, 9, 5 become 9,
    // the first 5, the second 5.
    std::stable_sort(out.begin(), out.end(), [](const ChannelInfo& a, const ChannelInfo& b) { return a.users() > b.users(); });
    return out;
}

QNetworkAccessManager* LoginScreenState::_http()
{
    if (!_network)
        _network = new QNetworkAccessManager(this);
    return _network;
}

void LoginScreenState::_setChannels(QList<ChannelInfo> channels)
{
    _channels.setChannels(std::move(channels));
}

void LoginScreenState::loadChannels()
{
    // Fills the list at once, so the field has channels to offer while the request runs.
    _setChannels(fallbackChannels());
    QUrl url(deployment().channelDirectoryHost() + kDirectoryPath);
    QUrlQuery query;
    // The changing value makes the URL differ from request to request, so a cache keyed by URL
    // does not answer with an older list.
    query.addQueryItem(QStringLiteral("t"), QString::number(_scope.time().nowMs()));
    url.setQuery(query);
    QNetworkRequest request(url);
    if (url.scheme() == QLatin1String("https"))
        request.setSslConfiguration(trustedTlsConfiguration());
    QNetworkReply* reply = _http()->get(request);
    // A counter rather than a flag: if loadChannels() is called again before an answer, it returns
    // to 0 only when the last request has finished.
    ++_directoryRequests;
    emit stateChanged();
    QPointer<QNetworkReply> guard(reply);
    // abort() makes the reply finish with an error, so a time-out takes the same path below as any
    // other failure. The reply is also the timer's context, so the timer does not outlive it.
    _scope.time().singleShot(kDirectoryTimeoutMs, reply, [guard] {
        if (guard && guard->isRunning())
            guard->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        std::optional<QList<ChannelInfo>> parsed;
        if (reply->error() == QNetworkReply::NoError)
            parsed = parseDirectoryAnswer(status, reply->readAll());
        else
            WL_DEBUG(lcWeb) << "⚠️ [LoginScreen] Directorio de canales no disponible: " << reply->errorString();
        // A failure puts the fallback back even when an earlier request had filled the list.
        _setChannels(parsed ? std::move(*parsed) : fallbackChannels());
        --_directoryRequests;
        emit stateChanged();
    });
}

// --- reachability probe ---------------------------------------------------------------------

void LoginScreenState::_checkServerStatus()
{
    const QString host = _host.trimmed();
    if (host.isEmpty())
        return;
    // Unreadable port text becomes kDefaultPort here as in _connect(), so the probe tries the port
    // that a connect would use.
    const quint16 port = parsePort(_port);
    // One probe at a time: a newer field value makes the older probe moot.
    if (_probe) {
        _probe->abort();
        _probe->deleteLater();
    }
    ++_probesStarted;
    QAbstractSocket* socket = nullptr;
    qint64 timeoutMs = kProbePlainTimeoutMs;
    // Only the default port is tried with a TLS handshake; on another port, opening the TCP
    // connection is as far as the probe goes.
    if (port == kDefaultPort) {
        auto* tls = new QSslSocket(this);
        tls->setSslConfiguration(trustedTlsConfiguration());
        // Closed politely: what the handshake still has to write leaves first.
        connect(tls, &QSslSocket::encrypted, tls, [tls] { tls->disconnectFromHost(); });
        connect(tls, &QSslSocket::disconnected, tls, [tls] { tls->deleteLater(); });
        tls->connectToHostEncrypted(host, port);
        socket = tls;
        timeoutMs = kProbeTlsTimeoutMs;
    } else {
        auto* plain = new QTcpSocket(this);
        connect(plain, &QTcpSocket::connected, plain, [plain] {
            plain->abort();
            plain->deleteLater();
        });
        plain->connectToHost(host, port);
        socket = plain;
    }
    // Errors, like success and time-out, end in deleteLater(): these handlers run while the socket
    // is emitting, so it cannot be deleted on the spot. Asking for it more than once is allowed.
    connect(socket, &QAbstractSocket::errorOccurred, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    QPointer<QAbstractSocket> guard(socket);
    _scope.time().singleShot(timeoutMs, socket, [guard] {
        if (guard) {
            guard->abort();
            guard->deleteLater();
        }
    });
    _probe = socket;
}

// --- age and rules confirmation --------------------------------------------------------------

void LoginScreenState::confirmBeforeConnect()
{
    if (_ageConfirmed && _rulesAccepted) {
        _connect();
        return;
    }
    // The dialog ticks copies, so dismissing it leaves the real answers as they were.
    _confirmAge = _ageConfirmed;
    _confirmRules = _rulesAccepted;
    _confirmDialogOpen = true;
    emit stateChanged();
    emit confirmationRequested();
}

void LoginScreenState::quickConnect()
{
    if (_isConnecting)
        return;
    // Does what choosing the guest tab does, so no earlier password is sent. A nick or channel
    // already typed is kept; only blank ones are filled in.
    _selectedTab = 0;
    _rememberIdentify = false;
    _setPasswordText(QString());
    if (_nick.trimmed().isEmpty())
        _setNickText(kQuickGuestNickPrefix + QString::number(10000 + _random.bounded(90000)));
    if (_channel.trimmed().isEmpty())
        _setChannelText(kDefaultChannel);
    emit stateChanged();
    confirmBeforeConnect();
}

void LoginScreenState::setConfirmAgeChecked(bool checked)
{
    _confirmAge = checked;
    emit stateChanged();
}

void LoginScreenState::setConfirmRulesChecked(bool checked)
{
    _confirmRules = checked;
    emit stateChanged();
}

void LoginScreenState::finishConfirmation(bool accepted)
{
    if (!_confirmDialogOpen)
        return;
    _confirmDialogOpen = false;
    // The button's condition is asked again here, so an accept that arrives while it is disabled
    // counts as a refusal. A second answer finds the dialog closed and stops above.
    if (!accepted || !confirmButtonEnabled()) {
        emit stateChanged();
        return;
    }
    _ageConfirmed = true;
    _rulesAccepted = true;
    emit stateChanged();
    _connect();
}

// --- nick rules ---------------------------------------------------------------------------------

bool LoginScreenState::_nickHasInvalidCharacters(const QString& text)
{
    const QString trimmed = text.trimmed();
    return std::any_of(trimmed.cbegin(), trimmed.cend(), [](QChar c) { return !isAllowedNickChar(c); });
}

QString LoginScreenState::_sanitizeNick(const QString& text)
{
    QString nick = text.trimmed();
    // "luna__" becomes "luna", and so does "luna _", because the blank uncovered by the chop is
    // trimmed too. A nick made only of underscores ends empty, which _connect() refuses as a
    // missing field.
    while (nick.endsWith(u'_')) {
        nick.chop(1);
        nick = nick.trimmed();
    }
    // When called from _connect() this finds nothing to remove, since such characters were refused
    // just before.
    nick.removeIf([](QChar c) { return !isAllowedNickChar(c); });
    return nick;
}

quint16 LoginScreenState::parsePort(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok, 10);
    // "", "abc", "0" and "70000" all give kDefaultPort, while " 6667 " gives 6667. Checking the
    // range before the cast keeps a larger number from wrapping round in 16 bits.
    if (!ok || port < 1 || port > 65535)
        return kDefaultPort;
    return quint16(port);
}

QString LoginScreenState::normalizeEntryChannel(const QString& text, QStringView chanTypes)
{
    QString channel = text.trimmed();
    // ":#Chat" loses its colon and ends as "#chat". Lower case lets entryChannels() compare the
    // results with a plain ==.
    if (channel.startsWith(u':'))
        channel = channel.mid(1).trimmed();
    return irc::withChannelPrefix(irc::withSinglePrefix(channel, chanTypes), chanTypes).toLower();
}

LoginScreenState::EntryChannels LoginScreenState::entryChannels(const QString& channelText, const QStringList& handOver,
                                                                const std::optional<QString>& current)
{
    const QString channel = normalizeEntryChannel(channelText);
    const auto same = [&channel](const QString& other) { return normalizeEntryChannel(other) == channel; };
    // The hand-over list is used only if the typed channel is the current one or is in the list.
    // With the list #global, #chat and #global as current, typing "#Chat" joins both and keeps
    // #global current; typing "#arte" joins #arte alone.
    const bool currentNamed = current && !current->isEmpty() && same(*current);
    if (!handOver.isEmpty() && (currentNamed || std::any_of(handOver.begin(), handOver.end(), same)))
        return { handOver, current && !current->isEmpty() ? *current : handOver.first() };
    return { { channel }, channel };
}

QString LoginScreenState::failureMessageForDescription(const QString& description)
{
    // The first match wins over the whole text: a description with both "SSL" and "Connection
    // refused" gives the message about host and port.
    if (description.contains(QLatin1String("SocketException")) || description.contains(QLatin1String("Connection refused")))
        return QStringLiteral("No se pudo conectar al servidor. Verifica el host y puerto.");
    if (description.contains(QLatin1String("TimeoutException")) || description.contains(QLatin1String("001")))
        return QStringLiteral("Tiempo de espera agotado. El servidor no completó el registro.");
    if (description.contains(QLatin1String("TlsException")) || description.contains(QLatin1String("SSL")))
        return QStringLiteral("Error SSL/TLS. Verifica que el servidor soporte conexiones seguras en el puerto 6697.");
    return QStringLiteral("Error de conexión: ") + description;
}

QString LoginScreenState::failureMessage(const AsyncError& error)
{
    // Unreachable or refused servers, time-outs and TLS failures are told
    // apart by the error's kind; anything else by its text.
    switch (error.kind) {
    // The word put in front is one that failureMessageForDescription() searches for. Without it,
    // an error whose own text lacks such words would get the general message.
    case AsyncError::Kind::Socket:
        return failureMessageForDescription(QStringLiteral("SocketException: ") + error.message);
    case AsyncError::Kind::Timeout:
        return failureMessageForDescription(QStringLiteral("TimeoutException: ") + error.message);
    case AsyncError::Kind::Tls:
        return failureMessageForDescription(QStringLiteral("TlsException: ") + error.message);
    case AsyncError::Kind::State:
        break;
    }
    return failureMessageForDescription(error.message);
}

QString LoginScreenState::stepLabel(int step)
{
    // Steps 3 and 4 are also set by this screen itself once registration is over, and _failRun()
    // stops at 4. Any other number reads as finished.
    switch (step) {
    case 0:
        return QStringLiteral("Abriendo conexión segura...");
    case 1:
        return QStringLiteral("Negociando capacidades...");
    case 2:
        return QStringLiteral("Registrando en la red...");
    case 3:
        return QStringLiteral("Entrando al canal...");
    case 4:
        return QStringLiteral("Preparando interfaz...");
    default:
        return QStringLiteral("Listo");
    }
}

// --- the connect sequence -------------------------------------------------------------------------

void LoginScreenState::_refuse(const QString& message, bool resetFlags)
{
    _errorMessage = message;
    if (resetFlags) {
        _isConnecting = false;
        _isAutoConnecting = false;
    }
    // Falls even when resetFlags is false, so the user can correct the form and try again.
    _connectInFlight = false;
    emit stateChanged();
}

void LoginScreenState::_connect()
{
    if (_connectInFlight) {
        WL_DEBUG(lcUi) << "⚠️ [LoginScreen] Conexión ya en curso";
        return;
    }
    // Raised before the checks. From here each return goes through _refuse(), waits for the ZNC
    // dialog or passes to _startRun(), and each of these has its own way of clearing it.
    _connectInFlight = true;
    // Checked here as well, since _autoConnect() comes straight to this method without the dialog.
    if (!_ageConfirmed) {
        _refuse(QStringLiteral("Debes confirmar que eres mayor de 14 años para continuar."));
        return;
    }
    if (!_rulesAccepted) {
        _refuse(QStringLiteral("Debes aceptar las reglas del canal/red para continuar."));
        return;
    }
    // Stored once both answers are given, so that later starts skip the dialog. If writing fails
    // the connect goes on, and the question may come back next time.
    try {
        _scope.preferences().setBool(kAgeOver14Key, true);
        _scope.preferences().setBool(kRulesAcceptedKey, true);
    } catch (...) {
    }
    if (_selectedTab == 1 && _password.trimmed().isEmpty()) {
        _refuse(QStringLiteral("Introduce tu contraseña para conectar como usuario registrado."));
        return;
    }
    Run run;
    run.host = _host.trimmed();
    run.port = parsePort(_port);
    // Refused with a message instead of being dropped by _sanitizeNick(), which would connect the
    // user under a nick other than the one typed.
    if (_nickHasInvalidCharacters(_nick)) {
        _refuse(QStringLiteral("El nick no puede contener ñ, acentos, emojis ni otros caracteres especiales. Solo se "
                               "permiten letras (a-z, A-Z), números y los caracteres _ - [ ] \\ ` ^ { } |"));
        return;
    }
    run.nick = _sanitizeNick(_nick);
    run.channelText = _channel.trimmed();
    // Also after an automatic connect: the form comes back with the message.
    if (run.host.isEmpty() || run.nick.isEmpty() || run.channelText.isEmpty()) {
        _refuse(QStringLiteral("Por favor completa todos los campos"));
        return;
    }
    // A bouncer, known by its port or by "znc" in the host, needs a user and a password first. The
    // run waits in _zncPendingRun with _connectInFlight still raised, so no other connect starts
    // behind the dialog.
    if (run.port == kBouncerPort || run.host.contains(QLatin1String("znc"))) {
        _zncPendingRun = std::move(run);
        _zncDialogOpen = true;
        emit stateChanged();
        emit zncCredentialsRequested();
        return;
    }
    _startRun(std::move(run));
}

bool LoginScreenState::submitZncCredentials(const QString& user, const QString& password)
{
    if (!_zncDialogOpen || !_zncPendingRun)
        return false;
    const QString u = user.trimmed();
    const QString p = password.trimmed();
    // False leaves the dialog open and the run waiting, so the user can try again.
    if (u.isEmpty() || p.isEmpty())
        return false;
    // Taken out and cleared before starting, so a second submit has no run left to start.
    Run run = std::move(*_zncPendingRun);
    _zncPendingRun.reset();
    _zncDialogOpen = false;
    run.credential = u + u':' + p;
    _startRun(std::move(run));
    return true;
}

void LoginScreenState::cancelZncCredentials()
{
    if (!_zncDialogOpen)
        return;
    _zncDialogOpen = false;
    _zncPendingRun.reset();
    // The waiting run still held this flag; without clearing it here no later connect would get
    // through.
    _connectInFlight = false;
    // An automatic connect gives the form back.
    _isConnecting = false;
    _isAutoConnecting = false;
    emit stateChanged();
}

void LoginScreenState::_startRun(Run run)
{
    _isConnecting = true;
    _errorMessage.reset();
    _connectStep = 0;
    emit stateChanged();

    _nickChangeListener = _irc.addNickChangeListener(
        [this](const QString& nick) { _scope.read(currentNicknameProvider).set(nick); }, this);

    const QString password = _password.trimmed();
    const QStringList autoJoin = _scope.read(autoJoinChannelsProvider).state();
    ConnectSequence::Request request;
    request.host = run.host;
    request.port = run.port;
    request.nick = run.nick;
    request.credential = run.credential;
    request.identifyPassword = password;
    // The same function, and so the same rule, as in _afterRegistration(): what a recovery joins
    // agrees with the list kept for the next connect, as long as the providers do not change in
    // between.
    request.recoveryChannels
        = entryChannels(run.channelText, autoJoin, _scope.read(currentChannelProvider).state()).join;
    // identifyPassword serves this connect in any case; the copy for recovery is given only when
    // the user lets the password be remembered.
    if (_rememberIdentify && !password.isEmpty())
        request.recoveryPassword = password;
    request.noticeChannel = run.channelText;
    request.whenRegistered = [this](std::function<void()> proceed) {
        playConnectionMusicThen(_scope, this, std::move(proceed));
    };
    // Set before start(), because the signal handlers look at _run to know whose sequence it is,
    // and a signal raised during that call would otherwise be ignored.
    _run = std::move(run);
    if (!_sequence.start(std::move(request), this)) {
        // Another connect (a server switch's) holds the engine.
        WL_DEBUG(lcUi) << "⚠️ [LoginScreen] Conexión ya en curso";
        _run.reset();
        _isConnecting = false;
        _isAutoConnecting = false;
        _connectInFlight = false;
        emit stateChanged();
    }
}

void LoginScreenState::_onSequenceStep(int step)
{
    // The steps after registration are this screen's own.
    if ((!_run && !_following) || step >= ConnectSequence::kJoining)
        return;
    _connectStep = step;
    emit stateChanged();
}

void LoginScreenState::_failRun(const AsyncError& error)
{
    // Serves own and followed sequences alike, so both marks are cleared.
    _run.reset();
    _following = false;
    _errorMessage = failureMessage(error);
    _connectStep = 4;
    _connectInFlight = false;
    emit stateChanged();
    // The two connecting flags fall only after this delay, so the last step stays in view for a
    // moment before the form returns with its message.
    _scope.time().singleShot(kFailureSettleMs, this, [this] {
        _isConnecting = false;
        _isAutoConnecting = false;
        emit stateChanged();
    });
}

void LoginScreenState::_afterRegistration()
{
    try {
        // A copy, because _finishSuccess() resets _run and can run inside the _saveLoginPrefs()
        // call below when there is no keyring work to wait for.
        const Run run = *_run;
        const QString password = _password.trimmed();
        _scope.read(currentNicknameProvider).set(run.nick);
        if (!_gender.isEmpty()) {
            // "M" and "F" have their own symbols and any other letter gets the third. With no
            // letter chosen, the stored gender is not touched.
            const QString symbol = _gender == QLatin1String("M") ? QStringLiteral("♂")
                : _gender == QLatin1String("F")                  ? QStringLiteral("♀")
                                                                 : QStringLiteral("⚧");
            _scope.read(notificationSettingsProvider).setGender(symbol);
        }
        _scope.read(globalAvatarGifProvider).syncGifToServer(run.nick);

        const QString channel = normalizeEntryChannel(run.channelText);
        auto& current = _scope.read(currentChannelProvider);
        auto& autoJoin = _scope.read(autoJoinChannelsProvider);
        // Worked out before either provider is set: the choice depends on the channel and the list
        // as they were before this connect.
        const EntryChannels entry = entryChannels(run.channelText, autoJoin.state(), current.state());
        current.set(entry.current);
        // What was joined is the list of the next connect: a default or a
        // hand-over the user typed over is not joined later either.
        autoJoin.set(entry.join);
        _connectStep = 3;
        emit stateChanged();

        // The login ends in _finishSuccess(), possibly only after the keyring answers. With
        // remembering off, this call also asks the keyring to remove a password kept earlier.
        _saveLoginPrefs(run.nick, channel, _rememberIdentify,
                        _rememberIdentify ? std::optional<QString>(password) : std::nullopt,
                        [this](const QString& notice) { _finishSuccess(notice); });
    } catch (const std::exception& e) {
        // Reported through the sequence rather than to _failRun() directly, so that it ends like
        // any other failure of a connect.
        _sequence.fail(AsyncError::state(QString::fromUtf8(e.what())));
    } catch (...) {
        _sequence.fail(AsyncError::state(QStringLiteral("error desconocido")));
    }
}

// --- a sequence started elsewhere ---------------------------------------------------------------

void LoginScreenState::_followRunningSequence()
{
    _following = true;
    _followedOnce = true;
    // Needs a running sequence, which the constructor has checked; the request is dereferenced
    // without a test.
    _followed = *_sequence.request();
    // The copy serves only to fill the form. The callback belongs to whoever started the sequence,
    // so it is neither kept nor called from here.
    _followed->whenRegistered = nullptr;
    if (const std::optional<ServerProfile>& profile = _scope.read(currentServerProfileProvider).state())
        _selectedProfile = *profile;
    _showFollowedRequest();
    _isConnecting = true;
    _isAutoConnecting = true;
    // Raised although this screen started nothing, so that _connect() turns away a second attempt
    // until the followed one ends.
    _connectInFlight = true;
    _connectStep = _sequence.step();
    emit stateChanged();
}

void LoginScreenState::_showFollowedRequest()
{
    // These setters start no probe; start() runs one itself after showing the request.
    _setHostText(_followed->host);
    _setPortText(QString::number(_followed->port));
    _setNickText(_followed->nick);
    _setChannelText(_followed->noticeChannel);
    emit stateChanged();
}

void LoginScreenState::_followedSucceeded()
{
    // Unlike _afterRegistration(), this saves no preferences and sets no channel or nick: it only
    // moves the display on and asks for the chat screen.
    _following = false;
    _connectStep = 3;
    emit stateChanged();
    _connectInFlight = false;
    _connectStep = 4;
    emit stateChanged();
    // Before the first frame, the chat screen would replace a screen still
    // coming in: it is asked for once this one is shown.
    if (_started)
        emit loginSucceeded(QString());
    else
        _followedSuccessPending = true;
}

void LoginScreenState::_finishSuccess(const QString& notice)
{
    try {
        // Lifts the suppression read by _loadLoginPrefs(), so after a login that worked the next
        // start may connect by itself.
        _scope.preferences().setBool(kAutoReconnectKey, true);
    } catch (...) {
    }
    _run.reset();
    _connectInFlight = false;
    // A notice does not stop the login: it is shown as the message and also travels with
    // loginSucceeded().
    if (!notice.isEmpty())
        _errorMessage = notice;
    _connectStep = 4;
    emit stateChanged();
    emit loginSucceeded(notice);
}

bool LoginScreenState::registrationBusy() const
{
    return _registration && _registration->busy();
}

void LoginScreenState::showRegistrationModal()
{
    if (_registrationSession)
        return;
    // Stands for one opening of the dialog. The answer and the closing timer use it as their
    // context, which ties them to this opening and not to a later one.
    _registrationSession = new QObject(this);
    _registrationError.clear();
    _registrationSuccess.clear();
    emit stateChanged();
    emit registrationRequested();
}

void LoginScreenState::registerNick(const QString& nick, const QString& password, const QString& email)
{
    if (!_registrationSession || registrationBusy())
        return;
    _registrationSuccess.clear();
    // An empty text means no objection. Otherwise nothing is submitted and the dialog stays open
    // with the reason.
    _registrationError = NickRegistration::check(nick, password, email);
    if (!_registrationError.isEmpty()) {
        emit stateChanged();
        return;
    }
    if (!_registration) {
        _registration = new NickRegistration(_scope.time(), this);
        // registrationBusy() reads the service object, so its changes are passed on as changes of
        // this screen.
        connect(_registration, &NickRegistration::busyChanged, this, &LoginScreenState::stateChanged);
    }
    QObject* session = _registrationSession;
    // Captured by value: the form gets the nick that was submitted, whatever has been typed before
    // the answer comes.
    const QString registered = nick.trimmed();
    _registration->submit(nick, password, email, session,
                          [this, session, registered](const NickRegistration::Result& result) {
                              if (!result.success) {
                                  _registrationError = result.message;
                                  emit stateChanged();
                                  return;
                              }
                              _registrationSuccess = result.message;
                              _setNickText(registered);
                              emit stateChanged();
                              // If the user closes the dialog first, the timer goes with the
                              // session and cannot close one opened afterwards.
                              _scope.time().singleShot(NickRegistration::kCloseAfterSuccessMs, session,
                                                       [this] { closeRegistration(); });
                          });
    emit stateChanged();
}

void LoginScreenState::closeRegistration()
{
    if (!_registrationSession)
        return;
    // Deleted at once rather than later, so that the old session's timer is gone before a new
    // dialog can open.
    delete _registrationSession;
    _registrationSession = nullptr;
    emit stateChanged();
}

void LoginScreenState::showThemeSelector()
{
    emit themeSelectorRequested();
}
