/*
 * Keeps a local copy of the server's voice rooms and of this client's membership, both changed
 * through asynchronous HTTP requests. Actions go out through _post, which turns each outcome into
 * a JSON object or an empty answer with a reason in _lastError. After an accepted create, join,
 * role change or delete, the list is fetched silently, then the change is announced once and the
 * caller's callback runs last. Requests belong to _requests rather than to the caller's context,
 * so the state is updated even when the asker has gone. dispose() drops that object and the
 * timers, whose callbacks hold `this`.
 */
#include "services/voice_channel_service.h"

#include "config/deployment_settings.h"
#include "services/network_http.h"
#include "utils/ordered_json.h"
#include "utils/time_source.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QUrl>
#include <QUrlQuery>

#include <utility>

namespace {

// `done` made to run only while `context` lives (always without one), and
// harmless when empty.
template <typename... Args>
std::function<void(Args...)> guarded(QObject* context, std::function<void(Args...)> done)
{
    // Calling an empty std::function throws, so returning a callable here lets the operations run
    // `finish` without testing it.
    if (!done)
        return [](Args...) {};
    if (!context)
        return done;
    // QPointer becomes null when its object is destroyed, and it is tested at the time of the
    // call, not when the request is sent.
    return [alive = QPointer<QObject>(context), done = std::move(done)](Args... args) {
        if (alive)
            done(args...);
    };
}

QUrl endpoint(const QUrlQuery& query = {})
{
    QUrl url(deployment().webHost() + VoiceChannelService::kPath);
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

// The list answer's rooms; none when the answer is not a list or any room
// in it is malformed (the whole answer is refused then).
std::optional<QList<VoiceRoom>> readRooms(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue rooms = document.object().value(QStringLiteral("rooms"));
    // A missing "rooms" key gives an undefined value, which is refused here too. An empty array is
    // a good answer: it yields an empty list, which replaces the old one, whereas nullopt leaves
    // the old one in place.
    if (!rooms.isArray())
        return std::nullopt;
    QList<VoiceRoom> out;
    for (const QJsonValue& entry : rooms.toArray()) {
        // Entries that are not objects are passed over; an object that VoiceRoom::fromJson rejects
        // refuses the answer as a whole.
        if (!entry.isObject())
            continue;
        std::optional<VoiceRoom> room = VoiceRoom::fromJson(entry.toObject());
        if (!room)
            return std::nullopt;
        out.append(std::move(*room));
    }
    return out;
}

// The comparison is strict about type: only a JSON true counts, so {"ok": 1}, {"ok": "true"} and a
// missing key are refusals, as is an empty answer.
bool isOk(const std::optional<QJsonObject>& answer)
{
    return answer && answer->value(QStringLiteral("ok")) == QJsonValue(true);
}

// The role assumed when an accepted join does not name one as a string in "myRole".
QString defaultRole(const VoiceRoom& room)
{
    return room.isStream() ? QStringLiteral("viewer") : QStringLiteral("voice");
}

} // namespace

// _requests is an object of its own, so that dispose() can abandon the requests while the service
// itself still exists.
VoiceChannelService::VoiceChannelService(TimeSource& time, QObject* parent)
    : QObject(parent)
    , _time(time)
    , _requests(std::make_unique<QObject>())
{
}

// Running dispose() first stops the timers and drops the requests while the members their
// callbacks use are still there.
VoiceChannelService::~VoiceChannelService() { dispose(); }

void VoiceChannelService::_notify()
{
    if (!_disposed)
        emit changed();
}

// `done` carries no result: it runs after a failed fetch as well as after a good one. The actions
// rely on this, since they must answer their caller even when the list could not be refreshed.
void VoiceChannelService::refreshRooms(bool unnotified, QObject* context, Done done)
{
    Done finish = guarded(context, std::move(done));
    // _requests is already null after dispose(), so nothing can be sent and `done` runs before
    // this call returns.
    if (_disposed) {
        finish();
        return;
    }
    NetworkHttp::Request request;
    request.url = endpoint(QUrlQuery { { QStringLiteral("action"), QStringLiteral("list") } });
    request.timeoutMs = kTimeoutMs;
    request.maxBytes = kMaxBytes;
    NetworkHttp::instance().send(request, _requests.get(), [this, unnotified, finish](const NetworkHttp::Response& response) {
        // An answer that comes after the end is dropped.
        if (_disposed)
            return;
        if (response.isOk()) {
            // Only a list that was read in full touches the state; otherwise the rooms and the
            // last reason stay as they were.
            if (std::optional<QList<VoiceRoom>> rooms = readRooms(response.body)) {
                _rooms = std::move(*rooms);
                _lastError.reset();
                if (!unnotified)
                    _notify();
            }
        }
        finish();
    });
}

// The order of the tests matters, because the single codes must be caught before the ranges that
// contain them: 501 gets the unsupported-action text before `>= 500` is tried, and 429 gets its
// own before `>= 400`. Of the rest, 503 reads as unavailable, 418 as refused, and 302, being below
// 400, as an invalid answer followed by " (error 302)".
QString VoiceChannelService::statusText(int status)
{
    QString what;
    if (status == 401 || status == 403)
        what = QStringLiteral("El servidor de salas de voz no lo permite");
    else if (status == 404)
        what = QStringLiteral("El servidor de salas de voz no tiene ese servicio");
    else if (status == 405 || status == 501)
        what = QStringLiteral("El servidor de salas de voz no admite esta acción");
    else if (status == 429)
        what = QStringLiteral("El servidor de salas de voz recibe demasiadas peticiones; prueba más tarde");
    else if (status >= 500)
        what = QStringLiteral("El servidor de salas de voz no está disponible ahora");
    else if (status >= 400)
        what = kRefusedText;
    else
        what = kBadAnswerText;
    return what + QStringLiteral(" (error %1)").arg(status);
}

// Sends one action and hands `done` the decoded object, or nothing when there was no usable one. A
// refusal is still handed over as an object, so callers must test isOk() and not merely whether an
// answer is present.
void VoiceChannelService::_post(const OrderedJson& body, PostDone done)
{
    if (_disposed)
        return;
    // A reason is this action's own, never one left by an earlier one.
    _lastError.reset();
    NetworkHttp::Request request;
    request.method = "POST";
    request.url = endpoint();
    request.headers = { { "Content-Type", "application/json" } };
    request.body = body.toJson();
    request.timeoutMs = kTimeoutMs;
    request.maxBytes = kMaxBytes;
    NetworkHttp::instance().send(request, _requests.get(), [this, done = std::move(done)](const NetworkHttp::Response& response) {
        std::optional<QJsonObject> answer;
        switch (response.outcome) {
        case NetworkHttp::Outcome::Answered:
            // The body is read only for a 2xx status. With any other status the answer stays
            // empty, so a request for a password is recognised only inside a 2xx answer.
            if (response.status >= 200 && response.status <= 299) {
                QJsonParseError error;
                const QJsonDocument document = QJsonDocument::fromJson(response.body, &error);
                if (error.error == QJsonParseError::NoError && document.isObject()) {
                    answer = document.object();
                    // A refusal (other than the ask for a password, which
                    // the join answers itself) is the action's reason.
                    if (answer->value(QStringLiteral("ok")) != QJsonValue(true)
                        && answer->value(QStringLiteral("error")) != QJsonValue(kPasswordRequired))
                        _lastError = kRefusedText;
                } else {
                    _lastError = kBadAnswerText;
                }
            } else {
                _lastError = statusText(response.status);
            }
            break;
        case NetworkHttp::Outcome::TimedOut:
            _lastError = kTimedOutText;
            break;
        case NetworkHttp::Outcome::TooLarge:
            _lastError = kTooLargeText;
            break;
        case NetworkHttp::Outcome::Refused:
            _lastError = kBadAddressText;
            break;
        case NetworkHttp::Outcome::Failed:
            _lastError = kNoConnectionText;
            break;
        }
        // Runs for every outcome and after _lastError is settled, so the callback can read the
        // reason.
        done(answer);
    });
}

// The room is not taken from the answer to "create" but looked up in the list fetched afterwards,
// by name and owner.
void VoiceChannelService::createRoom(const QString& mode, const QString& name, const QString& nick,
                                     const QString& password, QObject* context, RoomDone done)
{
    RoomDone finish = guarded(context, std::move(done));
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("action"), "create");
    body.insert(QStringLiteral("name"), name);
    body.insert(QStringLiteral("mode"), mode);
    body.insert(QStringLiteral("nick"), nick);
    if (!password.isEmpty())
        body.insert(QStringLiteral("password"), password);
    // The ids listed before the request are copied, so that polling in the meantime cannot change
    // what counts as new.
    QStringList known;
    for (const VoiceRoom& room : _rooms)
        known << room.id;
    _post(body, [this, name, nick, known, finish](const std::optional<QJsonObject>& answer) {
        if (!isOk(answer)) {
            finish(std::nullopt);
            return;
        }
        // The fetch is silent because _notify() follows in the callback, which announces once even
        // if the fetch failed. It needs no context, as `finish` already carries the guard.
        refreshRooms(true, nullptr, [this, name, nick, known, finish] {
            _notify();
            // The room of that name, ours first. The list may hold rooms of
            // the same name by others, and rooms by others around it: when
            // the server gave the room another name, it is the one of ours
            // that was not there before; never somebody else's room.
            const auto ours = [&](const VoiceRoom& room) { return room.owner.compare(nick, Qt::CaseInsensitive) == 0; };
            // Both point into _rooms, so the chosen room is copied into the answer before the
            // caller's code runs and may cause the list to change.
            const VoiceRoom* named = nullptr;
            const VoiceRoom* fresh = nullptr;
            for (const VoiceRoom& room : _rooms) {
                // A later room of ours replaces an earlier namesake: if "Sala" by Bob is listed
                // before "Sala" by ana and the nick is "Ana", Bob's is held first, then ana's
                // takes its place and ends the search.
                if (room.name == name && (ours(room) || !named)) {
                    if (ours(room)) {
                        named = &room;
                        break;
                    }
                    named = &room;
                }
                // Serves when the name finds nothing: with r1 known, and r1 and r2 both ours in
                // the new list, r2 is the new room.
                if (!fresh && ours(room) && !known.contains(room.id))
                    fresh = &room;
            }
            if (!named)
                named = fresh;
            if (!named)
                _lastError = kNotListedText;
            finish(named ? std::optional<VoiceRoom>(*named) : std::nullopt);
        });
    });
}

void VoiceChannelService::joinRoom(const VoiceRoom& room, const QString& nick, const QString& password,
                                   const QString& role, QObject* context, RoleDone done)
{
    RoleDone finish = guarded(context, std::move(done));
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("action"), "join");
    body.insert(QStringLiteral("room"), room.id);
    body.insert(QStringLiteral("nick"), nick);
    if (!role.isEmpty())
        body.insert(QStringLiteral("role"), role);
    if (!password.isEmpty())
        body.insert(QStringLiteral("password"), password);
    _post(body, [this, room, nick, finish](const std::optional<QJsonObject>& answer) {
        if (!isOk(answer)) {
            // Tells a wanted password, which the caller can ask for before trying again, from
            // other failures, which answer none.
            const bool passwordRequired
                = answer && answer->value(QStringLiteral("error")) == QJsonValue(kPasswordRequired);
            finish(passwordRequired ? std::optional<QString>(kPasswordRequired) : std::nullopt);
            return;
        }
        // The membership is set before the list is fetched, so it holds even when that fetch
        // fails.
        _currentRoomId = room.id;
        const QJsonValue given = answer->value(QStringLiteral("myRole"));
        _myRole = given.isString() ? given.toString() : defaultRole(room);
        _startHeartbeat(nick);
        refreshRooms(true, nullptr, [this, finish] {
            _notify();
            finish(_myRole);
        });
    });
}

void VoiceChannelService::_startHeartbeat(const QString& nick)
{
    // Joining again replaces the timer instead of adding a second, and the new one sends the new
    // nick.
    _stopHeartbeat();
    if (_disposed)
        return;
    _heartbeatTimer = _time.createTimer();
    _heartbeatTimer->setSingleShot(false);
    _heartbeatTimer->setCallback([this, nick] { _sendHeartbeat(nick); });
    _heartbeatTimer->start(kHeartbeatIntervalMs);
}

void VoiceChannelService::_stopHeartbeat()
{
    if (_heartbeatTimer)
        _heartbeatTimer->stop();
    _heartbeatTimer.reset();
}

// The nick is fixed when the timer starts, but the room is read at each tick, so a heartbeat names
// the room that is current then.
void VoiceChannelService::_sendHeartbeat(const QString& nick)
{
    if (!_currentRoomId)
        return;
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("action"), "heartbeat");
    body.insert(QStringLiteral("room"), *_currentRoomId);
    body.insert(QStringLiteral("nick"), nick);
    _post(body, [](const std::optional<QJsonObject>&) {});
}

void VoiceChannelService::changeRole(bool promote, const QString& nick, const VoiceRoom& room,
                                     const QString& target, QObject* context, RoleDone done)
{
    RoleDone finish = guarded(context, std::move(done));
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("action"), promote ? "promote" : "demote");
    body.insert(QStringLiteral("room"), room.id);
    body.insert(QStringLiteral("nick"), nick);
    body.insert(QStringLiteral("target"), target);
    _post(body, [this, promote, nick, target, finish](const std::optional<QJsonObject>& answer) {
        if (!isOk(answer)) {
            finish(std::nullopt);
            return;
        }
        // The own role changes only when the target is the own nick, ignoring case: promoting
        // "ana" as "Ana" gives "streamer", demoting gives "viewer". For another target the answer
        // is the role already held.
        refreshRooms(true, nullptr, [this, promote, nick, target, finish] {
            if (target.compare(nick, Qt::CaseInsensitive) == 0)
                _myRole = promote ? QStringLiteral("streamer") : QStringLiteral("viewer");
            _notify();
            finish(_myRole);
        });
    });
}

void VoiceChannelService::deleteRoom(const VoiceRoom& room, const QString& nick, QObject* context, FlagDone done)
{
    FlagDone finish = guarded(context, std::move(done));
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("action"), "delete");
    body.insert(QStringLiteral("room"), room.id);
    body.insert(QStringLiteral("nick"), nick);
    _post(body, [this, id = room.id, finish](const std::optional<QJsonObject>& answer) {
        if (!isOk(answer)) {
            finish(false);
            return;
        }
        // Compared when the answer arrives, not when the delete was sent: if another room was
        // joined meanwhile, that membership and its heartbeat stay. An empty current room never
        // matches.
        if (_currentRoomId == id) {
            _currentRoomId.reset();
            _myRole = QStringLiteral("voice");
            _stopHeartbeat();
        }
        refreshRooms(true, nullptr, [this, finish] {
            _notify();
            finish(true);
        });
    });
}

void VoiceChannelService::leaveRoom(const QString& nick, QObject* context, Done done)
{
    Done finish = guarded(context, std::move(done));
    _stopHeartbeat();
    // Takes the id for the message below and clears the member in one step, so listeners of
    // changed() already see no current room.
    const std::optional<QString> room = std::exchange(_currentRoomId, std::nullopt);
    _myRole = QStringLiteral("voice");
    // The membership is gone here, whatever the server answers: the views
    // hear it at once rather than after the round trip.
    _notify();
    if (!room || _disposed) {
        finish();
        return;
    }
    OrderedJson body = OrderedJson::object();
    body.insert(QStringLiteral("action"), "leave");
    body.insert(QStringLiteral("room"), *room);
    body.insert(QStringLiteral("nick"), nick);
    // The answer is ignored, since the local state was settled before sending.
    _post(body, [finish](const std::optional<QJsonObject>&) { finish(); });
}

void VoiceChannelService::startPolling()
{
    if (_disposed)
        return;
    // Calling again while polling keeps the timer and its rhythm, but still fetches the list at
    // once below.
    if (!_pollTimer) {
        _pollTimer = _time.createTimer();
        _pollTimer->setSingleShot(false);
        _pollTimer->setCallback([this] { refreshRooms(); });
        _pollTimer->start(kPollIntervalMs);
    }
    refreshRooms();
}

void VoiceChannelService::stopPolling()
{
    if (_pollTimer)
        _pollTimer->stop();
    // The timer's presence is what isPolling() reports, so it must be dropped and not just
    // stopped.
    _pollTimer.reset();
}

void VoiceChannelService::dispose()
{
    if (_disposed)
        return;
    // Set first, so that a second call, such as the destructor's after an explicit one, returns
    // early. The rooms, current room and role keep their last values.
    _disposed = true;
    stopPolling();
    _stopHeartbeat();
    // Abandons every request under way: none of their answers is applied.
    _requests.reset();
}
