/*
 * Runs the life of one call page on top of the call client: connect, set the microphone, follow
 * the room, leave. Answers from the client arrive through callbacks, which check flags such as
 * `_finished`, `_shown` and `_attempt` before touching the page, because it may have left, closed
 * or retried meanwhile. State changes inside the call end in `_rebuild`, which reads the tiles
 * anew from the room and emits `changed`. `_finished` means that the call has been left and
 * `_shown` that the page is still up; neither flag ever goes back.
 */
#include "screens/calls/page/call_page_state.h"

#include "screens/calls/call_client.h"

#include <QQuickItem>
#include <QVariantMap>

std::function<void(const QString& room)> onCallFinished;

// Qt drops the queued join if the page is deleted before the event loop turns. The client is kept
// by reference and used even in the destructor, so it must outlive the page.
CallPageState::CallPageState(CallClient& client, Options options, QObject* parent)
    : QObject(parent)
    , _client(client)
    , _options(std::move(options))
    , _tiles(new CallTileModel(this))
{
    // The page is on screen before it starts to connect.
    QMetaObject::invokeMethod(this, &CallPageState::join, Qt::QueuedConnection);
}

CallPageState::~CallPageState()
{
    _disposePage();
    finishCall(false);
}

QString CallPageState::title() const
{
    return (_options.audioOnly ? QStringLiteral("Canal de voz") : QStringLiteral("Videollamada"))
        + QStringLiteral(" · ") + _options.room;
}

CallPageState::Body CallPageState::body() const
{
    // The order matters: the tile list is also empty while connecting and after a failure, so the
    // row count means an empty room only once both are ruled out.
    if (_connecting)
        return Body::Connecting;
    if (_error)
        return Body::Failed;
    return _tiles->rowCount() == 0 ? Body::Empty : Body::Participants;
}

QString CallPageState::micCaption() const { return _micOn ? QStringLiteral("Silenciar") : QStringLiteral("Activar"); }

QString CallPageState::camCaption() const { return _camOn ? QStringLiteral("Parar video") : QStringLiteral("Video"); }

QQuickItem* CallPageState::videoSurface() const
{
    ConferenceBackend* backend = _client.backend();
    return backend ? backend->videoSurface() : nullptr;
}

void CallPageState::join()
{
    if (!_shown || _finished)
        return;
    _connecting = true;
    _error.reset();
    _rebuild();
    // Retrying while attempt 1 still runs makes this 2, so the answer to 1 no longer matches and
    // is ignored.
    const int attempt = ++_attempt;
    _client.connectToRoom(_options.room, _options.identity, _options.isOwner, this, [this, attempt](bool ok) {
        if (_finished) {
            // Left while this attempt ran: an attempt that got in after the
            // leave must not stay in the room unseen.
            ConferenceRoom* room = _client.room();
            // The client may hold a different room by now, so it is told to leave only if its room
            // still bears this page's name.
            if (ok && room && room->name() == _options.room)
                _client.disconnectFromRoom(nullptr, {});
            return;
        }
        if (!_shown || attempt != _attempt)
            return;
        if (!ok) {
            _connecting = false;
            const QString why = _client.lastFailure();
            _error = why.isEmpty() ? kConnectFailedText : kConnectFailedText + QStringLiteral(": ") + why;
            _rebuild();
            return;
        }
        ConferenceRoom* room = _client.room();
        if (!room) {
            _connecting = false;
            _error = kNoRoomText;
            _rebuild();
            return;
        }
        // A retry must not leave two connections behind, or each event would be handled twice.
        QObject::disconnect(_events);
        _events = connect(room, &ConferenceRoom::roomEvent, this, &CallPageState::_onRoomEvent);
        _eventsRoom = room;
        if (_options.viewerOnly) {
            _connecting = false;
            _rebuild();
            return;
        }
        const bool on = !_client.defaultMute();
        const QPointer<CallPageState> self(this);
        // The page stays in Connecting until the microphone has answered, so the first caption
        // shown already reflects the outcome. A failed switch still opens the page, with `_micOn`
        // unchanged.
        room->setMicrophoneEnabled(on, [self, on, attempt](bool switched, const QString&) {
            if (!self || !self->_shown || self->_finished || attempt != self->_attempt)
                return;
            if (switched)
                self->_micOn = on;
            self->_connecting = false;
            self->_rebuild();
        });
    });
}

void CallPageState::toggleMic()
{
    if (_options.viewerOnly || _finished)
        return;
    ConferenceRoom* room = _client.room();
    if (!room || !room->localParticipant())
        return;
    const bool next = !_micOn;
    const QPointer<CallPageState> self(this);
    // `_micOn` flips only after the room confirms, so a refused switch leaves the button and its
    // caption as they were.
    room->setMicrophoneEnabled(next, [self, next](bool ok, const QString&) {
        if (!ok || !self || !self->_shown)
            return;
        self->_micOn = next;
        self->_rebuild();
    });
}

void CallPageState::toggleCam()
{
    if (_options.audioOnly || _finished)
        return;
    ConferenceRoom* room = _client.room();
    if (!room || !room->localParticipant())
        return;
    const bool next = !_camOn;
    const QPointer<CallPageState> self(this);
    room->setCameraEnabled(next, [self, next](bool ok, const QString&) {
        if (!ok || !self || !self->_shown)
            return;
        self->_camOn = next;
        self->_rebuild();
    });
}

void CallPageState::_onRoomEvent(const ConferenceEvent& event)
{
    if (!_shown || _finished)
        return;
    switch (event.kind) {
    case ConferenceEvent::Kind::ParticipantConnected:
    case ConferenceEvent::Kind::ParticipantDisconnected:
    case ConferenceEvent::Kind::TrackMuted:
    case ConferenceEvent::Kind::TrackUnmuted:
    case ConferenceEvent::Kind::TrackSubscribed:
    case ConferenceEvent::Kind::TrackUnsubscribed:
    case ConferenceEvent::Kind::LocalTrackPublished:
    case ConferenceEvent::Kind::LocalTrackUnpublished:
        _rebuild();
        break;
    case ConferenceEvent::Kind::Disconnected:
        finishCall(true);
        break;
    case ConferenceEvent::Kind::Other:
        break;
    }
}

void CallPageState::finishCall(bool pop)
{
    if (_finished)
        return;
    // Set before the leave begins, so that later calls, from the destructor or a second button
    // press, neither leave nor run the hook again.
    _finished = true;
    QObject::disconnect(_events);
    _eventsRoom.clear();
    const QString room = _options.room;
    const QPointer<CallPageState> self(this);
    // Without a context: the leave and the hook run also when the page is
    // already gone.
    _client.disconnectFromRoom(nullptr, [self, room, pop] {
        // The hook is copied, so it may replace the global while it runs. It may also destroy the
        // page, hence `self` is tested only afterwards.
        if (const auto hook = onCallFinished)
            hook(room);
        if (pop && self && self->_shown) {
            self->_disposePage();
            emit self->closeRequested();
        }
    });
}

void CallPageState::close()
{
    if (!_shown)
        return;
    // Lowering `_shown` first means that the answer to an earlier `leave` finds the page gone and
    // does not emit `closeRequested` a second time.
    _disposePage();
    finishCall(false);
    emit closeRequested();
}

void CallPageState::placeVideos(const QVariantList& placements)
{
    ConferenceBackend* backend = _client.backend();
    if (!_shown || !backend)
        return;
    QList<ConferenceVideoPlacement> out;
    for (const QVariant& entry : placements) {
        const QVariantMap map = entry.toMap();
        // Absent keys become an empty identity or 0: an entry with only identity "ana", width 160
        // and height 90 lands at 0,0.
        out << ConferenceVideoPlacement { map.value(QStringLiteral("identity")).toString(),
                                          QRectF(map.value(QStringLiteral("x")).toReal(),
                                                 map.value(QStringLiteral("y")).toReal(),
                                                 map.value(QStringLiteral("width")).toReal(),
                                                 map.value(QStringLiteral("height")).toReal()) };
    }
    backend->placeVideos(out);
}

void CallPageState::_rebuild()
{
    QList<CallTileModel::Tile> tiles;
    if (ConferenceRoom* room = _client.room(); room && !_connecting && !_error) {
        const bool videoShown = !_options.audioOnly && videoSurface();
        if (const auto local = room->localParticipant())
            tiles << CallTileModel::tileFor(*local, videoShown);
        for (const ConferenceParticipantInfo& remote : room->remoteParticipants())
            tiles << CallTileModel::tileFor(remote, videoShown);
    }
    _tiles->setTiles(tiles);
    emit changed();
}

void CallPageState::_disposePage()
{
    if (!_shown)
        return;
    _shown = false;
    if (ConferenceBackend* backend = _client.backend()) {
        backend->placeVideos({});
        if (QQuickItem* surface = backend->videoSurface()) {
            // The surface comes from the backend, so it is taken out of the page's scene instead
            // of being deleted with it.
            surface->setVisible(false);
            surface->setParentItem(nullptr);
        }
    }
}
