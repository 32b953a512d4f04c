/*
 * Stands in for the real call client so that call pages can run without a network or media. A
 * connect or join notes the request, makes a room on the scripted backend and reports back through
 * the event loop, as leaving and starting a conference do, so callers meet the same asynchronous
 * order as in a real call. The current room sits in one slot, and a room that is replaced or left
 * moves to a list that keeps it alive. A connection answer is compared with that slot, which is
 * how an attempt abandoned halfway ends as a failure.
 */
#pragma once

// A call client over a scripted conference backend, for the call page and
// the call flows: one room at a time, connected and left as the backend's
// rooms are scripted, and a record of what was asked.

#include "screens/calls/call_client.h"
#include "scripted_conference_backend.h"

#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

// A backend that shows video: its surface and the placements it was given.
class SurfaceBackend final : public ConferenceBackend {
    Q_OBJECT
public:
    using ConferenceBackend::ConferenceBackend;
    QQuickItem surface;
    // One entry for each call, oldest first; an empty list is recorded too, so the last entry
    // shows whether the videos were cleared.
    QList<QList<ConferenceVideoPlacement>> placements;
    // Makes no rooms: the client takes them from its scripted backend even while this one is
    // handed out for video.
    std::unique_ptr<ConferenceRoom> createRoom(const ConferenceRoomOptions&) override { return nullptr; }
    QQuickItem* videoSurface() override { return &surface; }
    void placeVideos(const QList<ConferenceVideoPlacement>& p) override { placements << p; }
};

class ScriptedCallClient final : public CallClient {
    Q_OBJECT
public:
    // Declared before the rooms and therefore destroyed after them, since members go in reverse
    // order.
    ScriptedConferenceBackend scripted;
    SurfaceBackend withSurface;
    bool showsVideo = false;
    bool mutedByDefault = false;
    // Connects but holds no room afterwards.
    bool loseRoom = false;
    // What startChannelConference answers: a room name, or none.
    std::optional<QString> conferenceRoom = QStringLiteral("channel_sala_1700000000000");
    // "connect <room> <identity> <owner>", "join …", "start …", "leave".
    QStringList asked;
    // Why a connect failed, as the client tells it.
    QString failure;
    QString lastFailure() const override { return failure; }

    void connectToRoom(const QString& room, const QString& identity, bool isOwner, QObject* context,
                       std::function<void(bool)> done) override
    {
        asked << QStringLiteral("connect %1 %2 %3").arg(room, identity, isOwner ? "owner" : "guest");
        _connect(room, context, std::move(done));
    }
    void joinConference(const QString& room, const QString& identity, QObject* context,
                        std::function<void()> done) override
    {
        asked << QStringLiteral("join %1 %2").arg(room, identity);
        // The result is dropped, so done runs after a failed connection as well; callers have to
        // look at room() to tell.
        _connect(room, context, [done = std::move(done)](bool) {
            if (done)
                done();
        });
    }
    void startChannelConference(const QString& channel, const QString& identity, QObject* context,
                                std::function<void(const std::optional<QString>&)> done) override
    {
        asked << QStringLiteral("start %1 %2").arg(channel, identity);
        // Copied now, so changing conferenceRoom before the queued answer runs does not alter it.
        const std::optional<QString> room = conferenceRoom;
        _later(context, [done = std::move(done), room] { done(room); });
    }
    void disconnectFromRoom(QObject* context, std::function<void()> done) override
    {
        asked << QStringLiteral("leave");
        if (_room) {
            _room->disconnectRoom({});
            // The room is kept rather than destroyed, so pointers held by a test or a pending
            // connect answer stay valid. Emptying the slot also marks that attempt as abandoned.
            _left.push_back(std::move(_room));
        }
        _later(context, [done = std::move(done)] {
            if (done)
                done();
        });
    }
    ConferenceRoom* room() const override { return loseRoom ? nullptr : _room.get(); }
    bool defaultMute() const override { return mutedByDefault; }
    ConferenceBackend* backend() const override
    {
        // The method is const but callers need a mutable backend, and the two branches need one
        // common pointer type, hence the casts. The flag is read at each call.
        return showsVideo ? static_cast<ConferenceBackend*>(const_cast<SurfaceBackend*>(&withSurface))
                          : static_cast<ConferenceBackend*>(const_cast<ScriptedConferenceBackend*>(&scripted));
    }
    // The last room the backend made, unlike room(), which is null after leaving.
    ScriptedConferenceRoom* current() const { return scripted.last(); }

private:
    void _later(QObject* context, std::function<void()> step)
    {
        const QPointer<QObject> guard(context);
        // Remembers whether a context was given at all. A null guard alone could mean either no
        // context, where the step must run, or one destroyed since, where it must not.
        const bool guarded = context != nullptr;
        // Queued on the client, so the step never runs inside the call that asked for it and is
        // dropped if the client is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [guard, guarded, step = std::move(step)] {
                if (guarded && !guard)
                    return;
                step();
            },
            Qt::QueuedConnection);
    }
    void _connect(const QString& room, QObject* context, std::function<void(bool)> done)
    {
        if (_room)
            _left.push_back(std::move(_room));
        // The key differs by room: "sala" gives the bytes "ksala".
        _room = scripted.createRoom(ConferenceRoomOptions { room, QByteArray("k") + room.toUtf8() });
        if (!_room) {
            _later(context, [done = std::move(done)] { done(false); });
            return;
        }
        ConferenceRoom* made = _room.get();
        const QPointer<ScriptedCallClient> self(this);
        made->connectTo(QUrl(QStringLiteral("wss://conference.test")), QStringLiteral("token"),
                        [self, made, context = QPointer<QObject>(context), guarded = context != nullptr,
                         done = std::move(done)](bool ok, const QString&) mutable {
                            if (!self)
                                return;
                            // Left while connecting: the attempt ends
                            // disconnected.
                            if (self->_room.get() != made) {
                                // Only an attempt that got in has a connection to end. Either way
                                // the caller is then told false.
                                if (ok)
                                    made->disconnectRoom({});
                                ok = false;
                            }
                            if (guarded && !context)
                                return;
                            // Queued once more, so done runs after the caller has returned even if
                            // the room answers at once.
                            self->_later(context.data(), [done = std::move(done), ok] { done(ok); });
                        });
    }

    std::unique_ptr<ConferenceRoom> _room;
    // Rooms replaced or left, held until the client itself is destroyed.
    std::vector<std::unique_ptr<ConferenceRoom>> _left;
};
