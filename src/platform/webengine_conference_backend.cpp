/*
 * Runs encrypted conference calls in a web page and presents them to the program as rooms. The
 * backend owns one page object; each room registers there under its id, sends requests out as
 * bridge signals and gets the answers back as bridge calls routed by id. The page loads at the
 * first connect, since the signalling origin is written into its HTML, and connects wait in
 * `_onReady` until the page reports ready. `_generation` numbers the loads, so late ready reports
 * and rooms made in an earlier load are recognised. Losing the page ends what its rooms have
 * pending.
 */
#include "platform/webengine_conference_backend.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QOpenGLContext>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QRegularExpression>
#include <QUrl>

#include <utility>

// Exported by QtGui and used by the web engine; declared in QtGui's private
// headers only.
void qt_gl_set_global_share_context(QOpenGLContext* context);

// The third argument leaves debug lines off by default: the page's plain messages go out as debug
// and stay hidden, its warnings and errors show.
Q_LOGGING_CATEGORY(lcConferencePage, "wyrmlight.conference", QtInfoMsg)

namespace {

// A page message without the call tokens it may quote (a signalling address
// carries one in its query; a token is a signed three-part text).
QString withoutTokens(QString message)
{
    static const QRegularExpression query(QStringLiteral(R"(access_token=[^&\s'"]*)"));
    static const QRegularExpression jwt(QStringLiteral(R"(eyJ[A-Za-z0-9_-]*\.[A-Za-z0-9_-]+\.[A-Za-z0-9_-]*)"));
    message.replace(query, QStringLiteral("access_token=…"));
    message.replace(jwt, QStringLiteral("…"));
    return message;
}

// Once per process, before the web engine first loads. The engine takes its
// OpenGL contexts from the application's global share context, which Qt
// makes only when the application is created with shared contexts: that
// costs the start-up an OpenGL context before the window maps, for every
// start, calls or not. Without one the engine would crash; so, unless the
// application shares contexts, it gets a context of its own made now and
// Chromium composites the page in software (nothing of its output is then
// handed over as a GL texture).
void prepareWebEngineProcess()
{
    static bool prepared = false;
    if (prepared || QOpenGLContext::globalShareContext())
        return;
    prepared = true;
    // Owned by the application object and destroyed with it; the connection below then clears the
    // global pointer, which would otherwise dangle.
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
    QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
    // Set before the engine loads, since it reads the variable at its start. Flags given from
    // outside are kept and the new one is put after them with a blank.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--disable-gpu"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + (flags.isEmpty() ? "" : " ") + "--disable-gpu");
}

// Qt 6.4's web engine QML module, while it registers its types, warns that
// three of its own value types cannot be QML types. Nothing here uses them
// and nothing can be done about it here, so exactly these three lines are
// dropped while the module loads; everything else is passed on.
QtMessageHandler g_previousHandler = nullptr;

void withoutModuleRegistrationNoise(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static const QRegularExpression noise(QStringLiteral(
        R"(^QWebEngine(CertificateError|FullScreenRequest|LoadingInfo) is neither a QObject, nor default- and copy-constructible\. You should not use it as a QML type\.$)"));
    if (type == QtWarningMsg && noise.match(message).hasMatch())
        return;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
    else
        qt_message_output(type, context, message);
}

// What a failed connect reports when the page cannot run the client.
const QString kPageUnavailable = QStringLiteral("No se pudo cargar el cliente de llamadas");
const QString kNoPage = QStringLiteral("El cliente de llamadas no está disponible");
const QString kBadAddress = QStringLiteral("La dirección de la sala no es válida");
const QString kNoKey = QStringLiteral("La sala no tiene clave de cifrado");
const QString kNoEncryption = QStringLiteral("El cliente de llamadas no puede cifrar la llamada");
const QString kOtherAddress = QStringLiteral("Ya hay otra llamada en otra dirección");
const QString kBusy = QStringLiteral("Ya se está conectando a la sala");
const QString kNoAnswer = QStringLiteral("El cliente de llamadas no respondió");
const QString kNoRoom = QStringLiteral("No hay sala");
const QString kLeftBeforeConnecting = QStringLiteral("Se salió de la sala antes de conectar");

ConferenceRoom::ConnectionState stateFrom(const QString& text)
{
    if (text == QLatin1String("connected"))
        return ConferenceRoom::ConnectionState::Connected;
    if (text == QLatin1String("connecting"))
        return ConferenceRoom::ConnectionState::Connecting;
    if (text == QLatin1String("reconnecting"))
        return ConferenceRoom::ConnectionState::Reconnecting;
    return ConferenceRoom::ConnectionState::Disconnected;
}

ConferenceParticipantInfo participantFrom(const QVariantMap& map)
{
    ConferenceParticipantInfo info;
    info.identity = map.value(QStringLiteral("identity")).toString();
    info.name = map.value(QStringLiteral("name")).toString();
    info.isLocal = map.value(QStringLiteral("isLocal")).toBool();
    // A missing entry reads as muted, so the program does not show an open microphone the page
    // never reported.
    info.muted = map.value(QStringLiteral("muted"), true).toBool();
    info.hasVideo = map.value(QStringLiteral("hasVideo")).toBool();
    return info;
}

ConferenceEvent::Kind eventKindFrom(const QString& kind)
{
    using K = ConferenceEvent::Kind;
    static const QHash<QString, K> kinds {
        { QStringLiteral("participantConnected"), K::ParticipantConnected },
        { QStringLiteral("participantDisconnected"), K::ParticipantDisconnected },
        { QStringLiteral("trackMuted"), K::TrackMuted },
        { QStringLiteral("trackUnmuted"), K::TrackUnmuted },
        { QStringLiteral("trackSubscribed"), K::TrackSubscribed },
        { QStringLiteral("trackUnsubscribed"), K::TrackUnsubscribed },
        { QStringLiteral("localTrackPublished"), K::LocalTrackPublished },
        { QStringLiteral("localTrackUnpublished"), K::LocalTrackUnpublished },
        { QStringLiteral("disconnected"), K::Disconnected },
    };
    return kinds.value(kind, K::Other);
}

// The origin a page may open connections to for a signalling address: the
// address's own scheme, host and port, and the same host over HTTP(S) (the
// client asks it why a connection was refused). Empty for anything but a
// plain ws or wss address.
QString connectSourcesFor(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("ws") && scheme != QLatin1String("wss")) || url.host().isEmpty()
        || !url.userInfo().isEmpty())
        return {};
    const bool secure = scheme == QLatin1String("wss");
    // The port is written out even when it is the default: a wss address without one gives port
    // 443 for both the wss and the https entry, a ws address 80.
    const int port = url.port(secure ? 443 : 80);
    // The host as a URL spells it (IPv6 in brackets, IDN in ACE form): it
    // cannot close the attribute or add a directive.
    const QString host = QString::fromLatin1(QUrl::toAce(url.host()));
    if (host.isEmpty())
        return {};
    const QString authority = (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host)
        + QLatin1Char(':') + QString::number(port);
    return QStringLiteral("%1://%2 %3://%2").arg(scheme, authority, secure ? QStringLiteral("https") : QStringLiteral("http"));
}

} // namespace

namespace detail {

ConferencePageBridge::ConferencePageBridge(ConferencePage& page)
    : _page(page)
{
}

void ConferencePageBridge::pageReady(const QVariantMap& info) { _page.onReady(info); }
void ConferencePageBridge::roomUpdated(int id, const QVariantMap& snapshot) { _page.onRoomUpdated(id, snapshot); }
void ConferencePageBridge::roomEvent(int id, const QString& kind, const QString& identity) { _page.onRoomEvent(id, kind, identity); }
void ConferencePageBridge::connectFinished(int id, bool ok, const QString& error) { _page.onConnectFinished(id, ok, error); }
void ConferencePageBridge::disconnectFinished(int id) { _page.onDisconnectFinished(id); }
void ConferencePageBridge::deviceFinished(int id, int request, bool ok, const QString& error)
{
    _page.onDeviceFinished(id, request, ok, error);
}

ConferencePage::ConferencePage(Settings settings, QObject* parent)
    : QObject(parent)
    , _settings(std::move(settings))
    , _bridge(*this)
{
    // Covers a page that loads but never reports ready: the time-out fails it, and with it the
    // connects waiting for it.
    _readyTimer.setSingleShot(true);
    connect(&_readyTimer, &QTimer::timeout, this, [this] { _fail(QStringLiteral("the page did not start")); });
}

ConferencePage::~ConferencePage()
{
    // The view goes before the engine that made it, without telling.
    if (_view)
        _view->disconnect(this);
    delete _view.data();
}

bool ConferencePage::_filesPresent() const
{
    for (const char* file : { "conference.html", "conference.js", "e2ee-worker.js", "ConferenceView.qml" }) {
        if (!QFile::exists(_settings.folder + QLatin1Char('/') + QLatin1String(file)))
            return false;
    }
    return true;
}

void ConferencePage::addRoom(WebEngineConferenceRoom* room) { _rooms.insert(room->id(), room); }

void ConferencePage::removeRoom(int id)
{
    // Taken out first: whatever the page still reports for this id then finds no room. Only a
    // ready page has anything to release.
    _rooms.remove(id);
    if (_state == State::Ready)
        emit _bridge.releaseRequested(id);
}

WebEngineConferenceRoom* ConferencePage::_room(int id) const { return _rooms.value(id).data(); }

void ConferencePage::start()
{
    // Only makes the view; unless that fails, the state stays Down until a connect loads the page
    // with its origin.
    if (_state == State::Down)
        _createView();
}

// Makes the engine and the view once; later loads reuse them. Each failure goes through `_fail`,
// so a caller that gets false has only to return.
bool ConferencePage::_createView()
{
    if (_view)
        return true;
    if (!_filesPresent()) {
        _fail(QStringLiteral("the page's files are missing"));
        return false;
    }
    // Has to come before the component, whose loading brings in the web engine.
    prepareWebEngineProcess();
    _engine = std::make_unique<QQmlEngine>();
    // The handler is process-wide, so it is swapped only while the component is loaded and
    // created, and put back before the result is looked at.
    g_previousHandler = qInstallMessageHandler(withoutModuleRegistrationNoise);
    QQmlComponent component(_engine.get(), QUrl(QStringLiteral("qrc") + _settings.folder + QStringLiteral("/ConferenceView.qml")));
    QObject* object = component.create();
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
    _view = qobject_cast<QQuickItem*>(object);
    if (!_view) {
        delete object;
        _fail(component.errorString());
        return false;
    }
    // The bridge must be known to the view before `loadHtml`, or the page would find nothing to
    // report to.
    QMetaObject::invokeMethod(_view, "publish", Q_ARG(QVariant, QStringLiteral("bridge")),
                              Q_ARG(QVariant, QVariant::fromValue<QObject*>(&_bridge)));
    // The view's own signals are QML signals, reached by name.
    connect(_view, SIGNAL(pageFailed(QString)), this, SLOT(onViewFailed(QString)));
    connect(_view, SIGNAL(consoleMessage(int, QString)), this, SLOT(onConsoleMessage(int, QString)));
    return true;
}

void ConferencePage::onViewFailed(const QString& reason) { _fail(reason); }

void ConferencePage::onConsoleMessage(int level, const QString& message)
{
    // The view's levels: information, warning, error.
    if (level >= 2)
        qCWarning(lcConferencePage).noquote() << withoutTokens(message);
    else if (level == 1)
        qCInfo(lcConferencePage).noquote() << withoutTokens(message);
    else
        qCDebug(lcConferencePage).noquote() << withoutTokens(message);
}

void ConferencePage::_load(const QString& connectOrigin)
{
    if (!_filesPresent()) {
        _fail(QStringLiteral("the page's files are missing"));
        return;
    }
    QFile htmlFile(_settings.folder + QStringLiteral("/conference.html"));
    if (!htmlFile.open(QIODevice::ReadOnly)) {
        _fail(QStringLiteral("the page cannot be read"));
        return;
    }
    QString html = QString::fromUtf8(htmlFile.readAll());
    html.replace(QStringLiteral("@CONNECT_SRC@"), connectOrigin);
    // The number this load will have: with `_generation` at 4 the page is given 5, the counter
    // moves to 5 below, and only a report carrying 5 is accepted by `onReady`. The counter moves
    // after `_createView`, so a failed view uses up no number.
    html.replace(QStringLiteral("@LOAD@"), QString::number(_generation + 1));

    if (!_createView())
        return;
    // The state, the number and the timer are in place before the HTML is handed over, so that a
    // quick report finds the page Loading under its new number.
    _state = State::Loading;
    _origin = connectOrigin;
    ++_generation;
    _e2eeSupported = false;
    _readyTimer.start(_settings.readyTimeoutMs);
    QMetaObject::invokeMethod(_view, "loadHtml", Q_ARG(QString, html),
                              Q_ARG(QUrl, QUrl(QStringLiteral("qrc") + _settings.folder + QLatin1Char('/'))));
}

void ConferencePage::_fail(const QString& reason)
{
    qCWarning(lcConferencePage).noquote() << "the conference page is down:" << withoutTokens(reason);
    _readyTimer.stop();
    // Set before the rooms are told: a callback that connects again then sees Failed and starts a
    // new load.
    _state = State::Failed;
    _onReady.clear();
    // A copy, because the callbacks run below may add or remove rooms; the guarded pointers turn
    // null for one deleted on the way.
    const auto rooms = _rooms;
    for (const auto& room : rooms) {
        if (room)
            room->pageLost(kPageUnavailable);
    }
}

void ConferencePage::_whenReady(std::function<void()> work)
{
    // Runs at once or waits in order. Waiting work is not certain to run: `_fail` and a load for
    // another origin clear the list.
    if (_state == State::Ready)
        work();
    else
        _onReady << std::move(work);
}

void ConferencePage::onReady(const QVariantMap& info)
{
    // A report of an earlier load of the page comes too late.
    if (_state != State::Loading || info.value(QStringLiteral("load")).toInt() != _generation)
        return;
    _readyTimer.stop();
    _state = State::Ready;
    _e2eeSupported = info.value(QStringLiteral("e2eeSupported")).toBool();
    // A fresh page knows no layout, so the last one is sent again, ahead of the waiting connects.
    if (!_placements.isEmpty())
        emit _bridge.placeVideosRequested(_placements);
    // Emptied before it runs, so work queued by one of these calls is kept and the loop walks a
    // list that does not change.
    const auto work = std::exchange(_onReady, {});
    for (const auto& w : work)
        w();
}

void ConferencePage::_ensureCreated(WebEngineConferenceRoom* room)
{
    // Equal numbers mean the page of this load has the room already. After a reload they differ,
    // and the room is made again with its key before the connect is sent.
    if (room->createdIn == _generation)
        return;
    room->createdIn = _generation;
    emit _bridge.createRoomRequested(room->id(), QString::fromLatin1(room->key().toBase64()));
}

// Refuses what cannot work, loads a page when there is none for this origin, and leaves the rest
// to run when the page is ready. Each refusal goes through `finishConnect`, which answers the
// Result that `connectTo` stored beforehand.
void ConferencePage::connectRoom(WebEngineConferenceRoom* room, const QUrl& url, const QString& token)
{
    const QString sources = connectSourcesFor(url);
    if (sources.isEmpty()) {
        room->finishConnect(false, kBadAddress);
        return;
    }
    // No key, no call: a room without one is turned away before any page is loaded for it.
    if (room->key().isEmpty()) {
        room->finishConnect(false, kNoKey);
        return;
    }
    // A failed page is otherwise loaded again on the next connect; with its files gone that would
    // only fail again.
    if (_state == State::Failed && !_filesPresent()) {
        room->finishConnect(false, kPageUnavailable);
        return;
    }
    if (_state == State::Down || _state == State::Failed || _origin != sources) {
        // A page allows one signalling origin; another one needs a fresh
        // page, which would end the rooms live on this one.
        for (const auto& other : std::as_const(_rooms)) {
            // Connecting counts as live here, since the work of such a room may sit in the list
            // cleared below. Returning right after `finishConnect` matters too: it runs the
            // caller's code, which may change `_rooms`.
            if (other && other != room && other->connectionState() != ConferenceRoom::ConnectionState::Disconnected) {
                room->finishConnect(false, kOtherAddress);
                return;
            }
        }
        _onReady.clear();
        _load(sources);
        if (_state == State::Failed)
            return; // the room heard it already
    }
    const QPointer<WebEngineConferenceRoom> guarded(room);
    // `disconnectRoom` raises the number: taken at 3 and found at 4, the work does nothing, as the
    // room was answered when it left.
    const int attempt = room->connectAttempt;
    _whenReady([this, guarded, attempt, url, token] {
        // A room left while the page was loading stays out.
        if (!guarded || guarded->connectAttempt != attempt)
            return;
        if (!_e2eeSupported) {
            guarded->finishConnect(false, kNoEncryption);
            return;
        }
        _ensureCreated(guarded);
        // From here on leaving is the page's business: `disconnectRoom` no longer drops the
        // connect itself.
        guarded->connectSent = true;
        emit _bridge.connectRequested(guarded->id(), url.toString(QUrl::FullyEncoded), token);
    });
}

void ConferencePage::disconnectRoom(int id)
{
    if (_state != State::Ready) {
        if (auto* room = _room(id))
            room->finishDisconnect();
        return;
    }
    emit _bridge.disconnectRequested(id);
}

void ConferencePage::requestDevice(int id, int request, const QString& device, bool on)
{
    auto* room = _room(id);
    // A room not made in the current load is unknown to the page, as when it has not got as far as
    // connecting.
    if (_state != State::Ready || !room || room->createdIn != _generation) {
        if (room)
            room->finishDevice(request, false, kNoRoom);
        return;
    }
    emit _bridge.deviceRequested(id, request, device, on);
}

void ConferencePage::placeVideos(const QVariantList& placements)
{
    // Kept even when the page is not ready; `onReady` sends the latest.
    _placements = placements;
    if (_state == State::Ready)
        emit _bridge.placeVideosRequested(placements);
}

void ConferencePage::onRoomUpdated(int id, const QVariantMap& snapshot)
{
    // A report may outlive its room; an id no longer registered is passed over, here and in the
    // handlers below.
    if (auto* room = _room(id))
        room->applySnapshot(snapshot);
}

void ConferencePage::onRoomEvent(int id, const QString& kind, const QString& identity)
{
    if (auto* room = _room(id))
        room->raise(kind, identity);
}

void ConferencePage::onConnectFinished(int id, bool ok, const QString& error)
{
    if (auto* room = _room(id))
        room->finishConnect(ok, error);
}

void ConferencePage::onDisconnectFinished(int id)
{
    if (auto* room = _room(id))
        room->finishDisconnect();
}

void ConferencePage::onDeviceFinished(int id, int request, bool ok, const QString& error)
{
    if (auto* room = _room(id))
        room->finishDevice(request, ok, error);
}

} // namespace detail

// --- Rooms ---------------------------------------------------------------

WebEngineConferenceRoom::WebEngineConferenceRoom(detail::ConferencePage& page, int id, ConferenceRoomOptions options)
    : _page(&page)
    , _id(id)
    , _options(std::move(options))
{
    _connectTimer.setSingleShot(true);
    connect(&_connectTimer, &QTimer::timeout, this, [this] { finishConnect(false, kNoAnswer); });
    _page->addRoom(this);
}

WebEngineConferenceRoom::~WebEngineConferenceRoom()
{
    if (_page)
        _page->removeRoom(_id);
}

void WebEngineConferenceRoom::connectTo(const QUrl& serverUrl, const QString& token, Result done)
{
    if (_pendingConnect) {
        if (done)
            done(false, kBusy);
        return;
    }
    // Stored before the page is asked, since a refusal can come back inside that call. An empty
    // `done` becomes a no-op so that `_pendingConnect` still marks a connect in flight.
    _pendingConnect = done ? std::move(done) : Result([](bool, const QString&) {});
    _state = ConnectionState::Connecting;
    // The time runs from here, so it takes in the loading of the page as well as the join.
    _connectTimer.start(kConnectAnswerMs);
    if (_page)
        _page->connectRoom(this, serverUrl, token);
    else
        finishConnect(false, kPageUnavailable);
}

// The common end of a connect, reached by an answer, a refusal, the time-out, an early leave or a
// lost page.
void WebEngineConferenceRoom::finishConnect(bool ok, const QString& error)
{
    _connectTimer.stop();
    connectSent = false;
    if (!ok)
        _state = ConnectionState::Disconnected;
    else
        _state = ConnectionState::Connected;
    // Moved out before the call: the callback runs once and may start the next `connectTo` itself.
    if (Result done = std::exchange(_pendingConnect, {}))
        done(ok, ok ? QString() : error);
}

void WebEngineConferenceRoom::disconnectRoom(std::function<void()> done)
{
    // A connect that has not reached the page yet is dropped; one that has
    // ends as the client ends it.
    ++connectAttempt;
    if (_pendingConnect && !connectSent)
        finishConnect(false, kLeftBeforeConnecting);
    // Callers that come while a disconnect is under way wait in the list; the first one sends the
    // request and the others are answered together with it.
    _pendingDisconnects << (done ? std::move(done) : [] {});
    if (_pendingDisconnects.size() > 1)
        return;
    if (_page)
        _page->disconnectRoom(_id);
    else
        finishDisconnect();
}

void WebEngineConferenceRoom::finishDisconnect()
{
    _state = ConnectionState::Disconnected;
    _local.reset();
    _remotes.clear();
    // Taken out first, so a callback that disconnects again starts a new list. After a lost page
    // the list may be empty.
    const auto waiting = std::exchange(_pendingDisconnects, {});
    for (const auto& done : waiting)
        done();
}

void WebEngineConferenceRoom::setMicrophoneEnabled(bool on, Result done) { _requestDevice(QStringLiteral("microphone"), on, std::move(done)); }
void WebEngineConferenceRoom::setCameraEnabled(bool on, Result done) { _requestDevice(QStringLiteral("camera"), on, std::move(done)); }

void WebEngineConferenceRoom::_requestDevice(const QString& device, bool on, Result done)
{
    // The number ties the page's answer to its callback, so microphone and camera requests may
    // overlap. The callback is stored before the page is asked, because a refusal can come at
    // once.
    const int request = _nextRequest++;
    _pendingDevices.insert(request, done ? std::move(done) : Result([](bool, const QString&) {}));
    if (_page)
        _page->requestDevice(_id, request, device, on);
    else
        finishDevice(request, false, kNoRoom);
}

void WebEngineConferenceRoom::finishDevice(int request, bool ok, const QString& error)
{
    // `take` removes the entry, so an answer with an unknown or already used number finds an empty
    // Result and does nothing.
    if (Result done = _pendingDevices.take(request))
        done(ok, error);
}

// A snapshot replaces the participants as a whole; nothing from the one before is merged in, so a
// participant it leaves out is gone.
void WebEngineConferenceRoom::applySnapshot(const QVariantMap& snapshot)
{
    _name = snapshot.value(QStringLiteral("name")).toString();
    // A connect in flight keeps its state until the page answers it.
    if (!_pendingConnect)
        _state = stateFrom(snapshot.value(QStringLiteral("state")).toString());
    const QVariant local = snapshot.value(QStringLiteral("local"));
    if (local.canConvert<QVariantMap>() && !local.toMap().isEmpty())
        _local = participantFrom(local.toMap());
    else
        _local.reset();
    _remotes.clear();
    for (const QVariant& remote : snapshot.value(QStringLiteral("remotes")).toList())
        _remotes << participantFrom(remote.toMap());
}

void WebEngineConferenceRoom::raise(const QString& kind, const QString& identity)
{
    emit roomEvent(ConferenceEvent { eventKindFrom(kind), identity });
}

void WebEngineConferenceRoom::pageLost(const QString& reason)
{
    // Read first, as the steps below set the state to Disconnected.
    const bool wasLive = _state == ConnectionState::Connected || _state == ConnectionState::Reconnecting;
    // Marks the room as made in no load, so the next page gets it anew, and until then
    // `requestDevice` refuses it.
    createdIn = -1;
    if (_pendingConnect)
        finishConnect(false, reason);
    const auto devices = std::exchange(_pendingDevices, {});
    for (const auto& done : devices)
        done(false, reason);
    finishDisconnect();
    // Only a room that was in a call reports the end; one still connecting got its failed Result
    // instead.
    if (wasLive)
        emit roomEvent(ConferenceEvent { ConferenceEvent::Kind::Disconnected, {} });
}

// --- Backend -------------------------------------------------------------

WebEngineConferenceBackend::WebEngineConferenceBackend(QObject* parent)
    : WebEngineConferenceBackend(QString::fromLatin1(kPageFolder), kReadyTimeoutMs, parent)
{
}

WebEngineConferenceBackend::WebEngineConferenceBackend(QString pageFolder, int readyTimeoutMs, QObject* parent)
    : ConferenceBackend(parent)
    , _page(std::make_unique<detail::ConferencePage>(detail::ConferencePage::Settings { std::move(pageFolder), readyTimeoutMs }))
{
}

WebEngineConferenceBackend::~WebEngineConferenceBackend() = default;

std::unique_ptr<ConferenceRoom> WebEngineConferenceBackend::createRoom(const ConferenceRoomOptions& options)
{
    _page->start();
    // Ids count up and are not handed out again, so a late report for a deleted room cannot reach
    // a newer one.
    return std::make_unique<WebEngineConferenceRoom>(*_page, _nextRoomId++, options);
}

QQuickItem* WebEngineConferenceBackend::videoSurface() { return _page->view(); }

void WebEngineConferenceBackend::placeVideos(const QList<ConferenceVideoPlacement>& placements)
{
    QVariantList list;
    for (const auto& p : placements) {
        list << QVariantMap {
            { QStringLiteral("identity"), p.identity },
            { QStringLiteral("x"), p.rect.x() },
            { QStringLiteral("y"), p.rect.y() },
            { QStringLiteral("width"), p.rect.width() },
            { QStringLiteral("height"), p.rect.height() },
        };
    }
    _page->placeVideos(list);
}

bool WebEngineConferenceBackend::pageStarted() const { return _page->started(); }
