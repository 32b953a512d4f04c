/*
 * Joins and leaves conference rooms one at a time. A request becomes an Attempt in _attempts, and
 * the front one runs: leave the held room, fetch a token over HTTP, create the room, connect, then
 * _finish(), which answers the waiters and schedules the next. The steps are asynchronous, so
 * their callbacks check attempt->finished, which disconnectFromRoom() may have caused to be set in
 * between. configure() has to run first, since without a server URL an attempt fails at once.
 */
#include "services/livekit_service.h"

#include "config/deployment_settings.h"
#include "utils/log_categories.h"
#include "utils/ordered_json.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>
#include <utility>

// One connection attempt and everyone waiting for its outcome.
struct LiveKitService::Attempt {
    QString room;
    QString identity;
    bool isOwner = false;

    struct Waiter {
        QPointer<QObject> context;
        // Tells a waiter that gave no context from one whose context has been destroyed. The
        // QPointer is null in both cases, but only the second goes unanswered.
        bool hasContext = false;
        Connected done;
    };
    std::vector<Waiter> waiters;

    bool started = false;
    // Set once, by _finish(). Callbacks still holding the attempt read it to learn that its
    // outcome is already decided.
    bool finished = false;
    // The room was made and its connect has not answered yet.
    ConferenceRoom* connecting = nullptr;
};

LiveKitService::LiveKitService(ConferenceBackend* backend, QObject* parent)
    : VideoConferenceService(parent)
    , _backend(backend)
{
}

LiveKitService::~LiveKitService()
{
    // Cut before the members are destroyed, as a room going down with them could otherwise still
    // emit into _onRoomEvent().
    QObject::disconnect(_roomEventsCancel);
}

void LiveKitService::configure() { configure(deployment().conferenceHost()); }

QString LiveKitService::tokenStatusText(int status)
{
    // 501 has to be caught here, ahead of the >= 500 test, or a missing feature would read as a
    // passing outage like 503.
    if (status == 404 || status == 405 || status == 501)
        return QStringLiteral("el servidor de llamadas no ofrece la entrada a salas (error %1)").arg(status);
    if (status >= 500)
        return QStringLiteral("el servidor de llamadas no está disponible ahora (error %1)").arg(status);
    return QStringLiteral("el servidor de llamadas no dejó entrar (error %1)").arg(status);
}

void LiveKitService::configure(const QString& conferenceHost)
{
    // Cleared first, so a host rejected below leaves the service unconfigured and not pointing at
    // the previous server.
    _serverUrl.clear();
    _tokenUrl.clear();
    const QUrl host(conferenceHost, QUrl::StrictMode);
    if (!host.isValid() || host.host().isEmpty())
        return;
    QString signalling;
    if (host.scheme() == QLatin1String("https"))
        signalling = QStringLiteral("wss");
    else if (host.scheme() == QLatin1String("http"))
        signalling = QStringLiteral("ws");
    else
        return;
    _tokenUrl = QUrl(conferenceHost + QStringLiteral("/token"));
    QUrl server = host;
    // Only the scheme changes: https on port 8443 becomes wss on port 8443, with any path kept.
    server.setScheme(signalling);
    _serverUrl = server;
}

// --- connecting ----------------------------------------------------------------

void LiveKitService::connectToRoom(const QString& room, const QString& identity, bool isOwner, QObject* context,
                                   Connected done)
{
    const Attempt::Waiter waiter { context, context != nullptr, std::move(done) };
    // The room being joined (or queued to be joined): the same attempt.
    if (!_attempts.empty() && _attempts.back()->room == room) {
        // Only the last attempt is compared, which keeps the order of requests: with A running and
        // B queued, another request for A becomes a third attempt. A waiter added here shares the
        // first request's identity and isOwner; its own are not used.
        _attempts.back()->waiters.push_back(waiter);
        return;
    }
    // Already in that room.
    if (_attempts.empty() && isConnected() && _roomName == room) {
        // Being in the room counts only while no attempt is listed, because any attempt would
        // leave this room first.
        _deliver(context, [done = waiter.done] {
            if (done)
                done(true);
        });
        return;
    }
    auto attempt = std::make_shared<Attempt>();
    attempt->room = room;
    attempt->identity = identity;
    attempt->isOwner = isOwner;
    attempt->waiters.push_back(waiter);
    // Stays listed until it finishes, so the front attempt is the one running, or about to run,
    // and a size of 1 means nothing is ahead of this one.
    _attempts.push_back(attempt);
    // Another room's attempt under way: this one starts when it ends and
    // leaves that room first.
    if (_attempts.size() == 1)
        _doConnect(attempt);
}

void LiveKitService::joinConference(const QString& room, const QString& identity, QObject* context,
                                    std::function<void()> done)
{
    // The result is not passed on: done runs after a failed join as well.
    connectToRoom(room, identity, false, context, [done = std::move(done)](bool) {
        if (done)
            done();
    });
}

void LiveKitService::startChannelConference(const QString& channel, const QString& identity, QObject* context,
                                            std::function<void(const std::optional<QString>&)> done)
{
    // The time in the name gives each start its own room, so a second start in the same channel
    // does not join the first one's attempt unless both fall in the same millisecond.
    const QString room = channelConferenceRoom(channel, QDateTime::currentMSecsSinceEpoch());
    connectToRoom(room, identity, true, context, [room, done = std::move(done)](bool connected) {
        if (done)
            done(connected ? std::optional<QString>(room) : std::nullopt);
    });
}

void LiveKitService::_doConnect(const std::shared_ptr<Attempt>& attempt)
{
    attempt->started = true;
    if (!_serverUrl.isValid() || _serverUrl.isEmpty()) {
        _finish(attempt, false, kNoHostText);
        return;
    }
    // Every call is encrypted with a key only the deployment knows the
    // start of; without it there is no call rather than an open one.
    if (deployment().callKeyPrefix().isEmpty()) {
        WL_DEBUG(lcWeb()) << "❌ [LiveKit] Connection error: no call key prefix is configured";
        _finish(attempt, false, kNoKeyText);
        return;
    }
    const auto requestToken = [this, attempt] {
        // Leaving the old room can take a while, and the attempt may have been given up by then;
        // no token is requested for it.
        if (attempt->finished)
            return;
        _requestToken(attempt->room, attempt->identity, attempt->isOwner,
                      [this, attempt](const std::optional<QString>& token, const QString& failure) {
                          if (attempt->finished)
                              return; // left meanwhile
                          // kPasswordRequired arrives in the token's place after a 403, so it has
                          // to be sorted out before the value is used to connect.
                          if (!token || *token == kPasswordRequired) {
                              _finish(attempt, false, token ? kPasswordText : failure);
                              return;
                          }
                          _joinWithToken(attempt, *token);
                      });
    };
    // A room still held (another call, or one that did not connect) goes
    // first.
    if (_room)
        _leaveRoom(requestToken);
    else
        requestToken();
}

// Posts the room, identity and role as JSON and reports through done: a token, the
// kPasswordRequired marker, or no token plus a failure text. Without a token URL, done runs before
// this method returns.
void LiveKitService::_requestToken(const QString& room, const QString& identity, bool isOwner,
                                   std::function<void(const std::optional<QString>&, const QString&)> done)
{
    if (_tokenUrl.isEmpty()) {
        done(std::nullopt, kNoHostText);
        return;
    }
    NetworkHttp::Request request;
    request.method = "POST";
    request.url = _tokenUrl;
    request.headers = { { "Content-Type", "application/json" } };
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("room"), room);
    body.insert(QStringLiteral("identity"), identity);
    body.insert(QStringLiteral("isOwner"), isOwner);
    request.body = body.toJson();
    request.timeoutMs = kTokenTimeoutMs;

    NetworkHttp::Done answer = [this, done = std::move(done)](const NetworkHttp::Response& r) {
        if (!r.isAnswered()) {
            WL_DEBUG(lcWeb()) << "❌ [LiveKit] Error getting token: " << r.error;
            done(std::nullopt, r.outcome == NetworkHttp::Outcome::TimedOut ? kTokenTimedOutText : kTokenUnreachableText);
            return;
        }
        // Tested before the general status check, which would turn it into an ordinary failure
        // text and lose the password case.
        if (r.status == 403) {
            done(kPasswordRequired, QString());
            return;
        }
        if (r.status != 200) {
            done(std::nullopt, tokenStatusText(r.status));
            return;
        }
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(r.body, &error);
        // False for text that does not parse and also for valid JSON such as an array; the log
        // line tells the two apart.
        if (!doc.isObject()) {
            WL_DEBUG(lcWeb()) << "❌ [LiveKit] Error getting token: "
                              << (error.error != QJsonParseError::NoError ? error.errorString()
                                                                          : QStringLiteral("the answer is no object"));
            done(std::nullopt, kBadTokenText);
            return;
        }
        const QJsonObject json = doc.object();
        const QJsonValue mute = json.value(QStringLiteral("defaultMute"));
        // Only a JSON true mutes: a missing field, 1 or "true" gives false. Assigned on each JSON
        // object answer, so an earlier room's setting does not linger.
        _defaultMute = mute.isBool() && mute.toBool();
        // A missing token or one that is not a string also comes out empty, so the one test below
        // covers all three cases.
        const QString token = json.value(QStringLiteral("token")).toString();
        if (token.isEmpty())
            done(std::nullopt, kBadTokenText);
        else
            done(token, QString());
    };
    // When set, the requester takes the place of the network and gets the same answer callback, so
    // the checks above apply either way.
    if (_tokenRequester)
        _tokenRequester(request, this, std::move(answer));
    else
        NetworkHttp::instance().send(request, this, std::move(answer));
}

void LiveKitService::_joinWithToken(const std::shared_ptr<Attempt>& attempt, const QString& token)
{
    // The key is the configured prefix followed by the room name. Clients must build it
    // identically to understand each other, so a change to either part shuts out those still using
    // the old form.
    const ConferenceRoomOptions options { attempt->room, (deployment().callKeyPrefix() + attempt->room).toUtf8() };
    std::unique_ptr<ConferenceRoom> made = _backend ? _backend->createRoom(options) : nullptr;
    if (!made) {
        WL_DEBUG(lcWeb()) << "❌ [LiveKit] Connection error: the conferencing client made no room";
        _finish(attempt, false, kNoMediaText);
        return;
    }
    _room = std::move(made);
    _roomName = attempt->room;
    // Stays empty until the connect succeeds, so leaving a room that never connected removes no
    // own user.
    _ownIdentity.clear();
    ConferenceRoom* room = _room.get();
    // Subscribed before connecting: participants already there are
    // announced while the connect runs.
    _roomEventsCancel = connect(room, &ConferenceRoom::roomEvent, this,
                                [this, room](const ConferenceEvent& event) { _onRoomEvent(room, event); });
    // Has to be set before connectTo(), whose callback clears it; disconnectFromRoom() compares it
    // with _room to recognise a room still connecting.
    attempt->connecting = room;
    QPointer<LiveKitService> self(this);
    room->connectTo(_serverUrl, token, [self, attempt, room](bool ok, const QString& error) {
        if (!self)
            return;
        attempt->connecting = nullptr;
        if (attempt->finished) {
            // Left while connecting: the room was handed over to be dropped.
            self->_dropAbandonedRoom(room);
            return;
        }
        if (!ok) {
            // The room stays held until the next attempt or a leave.
            WL_DEBUG(lcWeb()) << "❌ [LiveKit] Connection error: " << error;
            self->_finish(attempt, false, kConnectText);
            return;
        }
        // Recorded before the signal goes out, so a listener already finds the joined state. If a
        // listener disconnects in reply, that finishes the attempt, and the _finish() below
        // returns without effect.
        self->_ownIdentity = attempt->identity;
        self->addUserToVideo(attempt->identity, attempt->room);
        self->_conferences.insert(attempt->room);
        emit self->conferenceConnected(attempt->room);
        self->_finish(attempt, true);
    });
}

// Every attempt ends here, and the first call decides: later ones return at once. Waiters are
// answered through _deliver(), so their callbacks cannot change _attempts while this method is
// still working on it.
void LiveKitService::_finish(const std::shared_ptr<Attempt>& attempt, bool connected, const QString& failure)
{
    if (attempt->finished)
        return;
    attempt->finished = true;
    _lastFailure = connected ? QString() : failure;
    const auto it = std::find(_attempts.begin(), _attempts.end(), attempt);
    if (it != _attempts.end())
        _attempts.erase(it);
    for (Attempt::Waiter& w : attempt->waiters) {
        if (w.hasContext && !w.context)
            continue;
        _deliver(w.hasContext ? w.context.data() : nullptr, [done = std::move(w.done), connected] {
            if (done)
                done(connected);
        });
    }
    attempt->waiters.clear();
    // The next room's attempt, if one waits.
    if (!_attempts.empty() && !_attempts.front()->started) {
        const std::shared_ptr<Attempt> next = _attempts.front();
        // Started from a later turn, so a run of attempts that fail at once does not nest
        // _doConnect() calls. The flags are read again because a disconnect may have finished this
        // one in between.
        QTimer::singleShot(0, this, [this, next] {
            if (!next->finished && !next->started)
                _doConnect(next);
        });
    }
}

// --- leaving ---------------------------------------------------------------------

void LiveKitService::disconnectFromRoom(QObject* context, std::function<void()> done)
{
    // Every attempt under way or waiting ends unconnected. A room still
    // connecting is asked to leave now and dropped once its connect
    // answers (a connect that succeeds meanwhile is left at once).
    std::vector<std::shared_ptr<Attempt>> attempts;
    // Emptied before the loop, so _finish() finds no successor and none of the waiting attempts
    // gets started.
    attempts.swap(_attempts);
    for (const std::shared_ptr<Attempt>& attempt : attempts) {
        if (attempt->connecting && _room.get() == attempt->connecting) {
            // Events are cut before the room is set aside, so people announced by its unfinished
            // connect are no longer added.
            QObject::disconnect(_roomEventsCancel);
            _roomName.clear();
            _ownIdentity.clear();
            ConferenceRoom* room = _room.get();
            // Kept alive because its connect callback is still to come and hands the raw pointer
            // to _dropAbandonedRoom(). With _room now empty, _leaveRoom() below answers at once
            // and does not wait for this room.
            _abandonedRooms.push_back(std::move(_room));
            room->disconnectRoom({});
        }
        _finish(attempt, false);
    }
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    _leaveRoom([this, guard, hasContext, done = std::move(done)] {
        // Tested here as well as in _deliver(): a destroyed context would be passed on as null,
        // which there means no context was given, and done would run.
        if (!done || (hasContext && !guard))
            return;
        _deliver(guard.data(), done);
    });
}

// Runs when the connect of a room given up by disconnectFromRoom() answers, whether it succeeded
// or failed. A room not in the list is left alone.
void LiveKitService::_dropAbandonedRoom(ConferenceRoom* room)
{
    const auto it = std::find_if(_abandonedRooms.begin(), _abandonedRooms.end(),
                                 [room](const std::unique_ptr<ConferenceRoom>& r) { return r.get() == room; });
    if (it == _abandonedRooms.end())
        return;
    // Moved out before the erase, which would otherwise delete the room on the spot.
    std::unique_ptr<ConferenceRoom> dropped = std::move(*it);
    _abandonedRooms.erase(it);
    // It may have connected before it heard the leave.
    if (dropped->connectionState() != ConferenceRoom::ConnectionState::Disconnected)
        dropped->disconnectRoom({});
    // Deleted later, because this runs inside the room's own connect callback and the object is
    // still in use up the call stack.
    dropped.release()->deleteLater();
}

// Calls done directly, not through _deliver(): before returning when no room is held, otherwise
// from the room's disconnect callback. The room stays in _room until that callback, so
// isConnected() follows its real state meanwhile.
void LiveKitService::_leaveRoom(std::function<void()> done)
{
    if (!_room) {
        if (done)
            done();
        return;
    }
    // The identity is emptied in the same step, so a second leave before the room answers does not
    // remove the user twice.
    if (!_ownIdentity.isEmpty())
        removeUserFromVideo(std::exchange(_ownIdentity, QString()));
    ConferenceRoom* room = _room.get();
    QPointer<LiveKitService> self(this);
    room->disconnectRoom([self, room, done = std::move(done)] {
        if (!self)
            return;
        // Events that came while leaving were still counted; none after.
        if (self->_room.get() == room) {
            // Reached only while _room is still this room: a late second answer must not drop a
            // newer room that has taken its place.
            QObject::disconnect(self->_roomEventsCancel);
            self->_roomName.clear();
            self->_room.release()->deleteLater();
        }
        if (done)
            done();
    });
}

void LiveKitService::_onRoomEvent(ConferenceRoom* room, const ConferenceEvent& event)
{
    // Handles the other participants' comings and goings; the own identity is added when the
    // connect succeeds and removed in _leaveRoom().
    switch (event.kind) {
    case ConferenceEvent::Kind::ParticipantConnected:
        addUserToVideo(event.identity, room->name());
        break;
    case ConferenceEvent::Kind::ParticipantDisconnected:
        removeUserFromVideo(event.identity);
        break;
    default:
        break;
    }
}

// Runs the callback from a zero timer, never inside the caller's stack. A context destroyed before
// then cancels it, a null context does not, and destroying the service cancels whatever is
// pending.
void LiveKitService::_deliver(QObject* context, std::function<void()> callback)
{
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    QTimer::singleShot(0, this, [guard, hasContext, callback = std::move(callback)] {
        if (hasContext && !guard)
            return;
        callback();
    });
}

// --- state -----------------------------------------------------------------------

bool LiveKitService::isConnected() const
{
    // Holding a room is not enough, since one whose connect failed stays in _room until the next
    // attempt or a leave.
    return _room && _room->connectionState() == ConferenceRoom::ConnectionState::Connected;
}

std::optional<ConferenceParticipantInfo> LiveKitService::localParticipant() const
{
    return _room ? _room->localParticipant() : std::nullopt;
}

namespace {
const QString kChannelRoomPrefix = QStringLiteral("channel_");

QString channelRoomName(const QString& channel)
{
    // Removes every '#', not just the leading one: "#a#b" becomes "ab".
    return QString(channel).remove(QLatin1Char('#'));
}
} // namespace

QString LiveKitService::channelConferenceRoom(const QString& channel, qint64 msSinceEpoch)
{
    // For example, "#Ayuda" at 1700000000000 gives "channel_Ayuda_1700000000000".
    // isChannelConferenceRoom() takes this form apart again, so the two have to change together.
    return kChannelRoomPrefix + channelRoomName(channel) + QLatin1Char('_') + QString::number(msSinceEpoch);
}

bool LiveKitService::isChannelConferenceRoom(const QString& room, const QString& channel)
{
    if (!room.startsWith(kChannelRoomPrefix))
        return false;
    const QStringView rest = QStringView(room).mid(kChannelRoomPrefix.size());
    // The last underscore is the one before the time, as a channel name may hold some itself:
    // "my_room_1700" is cut at 7, leaving "my_room". A cut of -1 (no underscore) or 0 (no name) is
    // refused below.
    const qsizetype cut = rest.lastIndexOf(u'_');
    const QString name = channelRoomName(channel);
    return cut > 0 && !name.isEmpty() && rest.left(cut).compare(name, Qt::CaseInsensitive) == 0;
}
