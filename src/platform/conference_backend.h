#pragma once

// The media side of a call: one room of the conferencing host, its
// participants and the own microphone and camera. LiveKitService drives it
// and the call page reads the room it holds. The real backend runs the
// conferencing client in a long-lived web page
// (platform/webengine_conference_backend.h); tests script one
// (tests/support/scripted_conference_backend.h).

#include "app_export.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QQuickItem;

// One participant as the call page draws it.
struct ConferenceParticipantInfo {
    QString identity; // the IRC nick
    QString name;     // the client's display name; often empty
    bool isLocal = false;
    // No microphone publication, or the first one muted.
    bool muted = true;
    // At least one video publication whose track is present.
    bool hasVideo = false;
    bool operator==(const ConferenceParticipantInfo&) const = default;
};

// What happened in a room.
struct ConferenceEvent {
    enum class Kind {
        ParticipantConnected,
        ParticipantDisconnected,
        TrackMuted,
        TrackUnmuted,
        TrackSubscribed,
        TrackUnsubscribed,
        LocalTrackPublished,
        LocalTrackUnpublished,
        Disconnected, // the room's connection ended (server, network, leave)
        Other,
    };
    Kind kind = Kind::Other;
    QString identity; // the participant of a participant or track event
    bool operator==(const ConferenceEvent&) const = default;
};

// Where one participant's video goes on the call page, in the video
// surface's own coordinates.
struct ConferenceVideoPlacement {
    QString identity;
    QRectF rect;
    bool operator==(const ConferenceVideoPlacement&) const = default;
};

// How a room is made: its name and the shared key every participant of the
// room derives (the deployment's call key prefix followed by the room
// name, UTF-8). The other client settings are fixed by the backend.
struct ConferenceRoomOptions {
    QString roomName;
    QByteArray e2eeKey;
};

class APP_EXPORT ConferenceRoom : public QObject {
    Q_OBJECT
public:
    enum class ConnectionState {
        Disconnected,
        Connecting,
        Connected,
        Reconnecting
    };

    // (ok, error text for the debug log)
    using Result = std::function<void(bool ok, const QString& error)>;

    using QObject::QObject;

    // The name the server gave the room; "" before it is known.
    virtual QString name() const = 0;
    virtual ConnectionState connectionState() const = 0;
    virtual std::optional<ConferenceParticipantInfo> localParticipant() const = 0;
    // In the room's order.
    virtual QList<ConferenceParticipantInfo> remoteParticipants() const = 0;

    // Connects to the signalling address with the token; `done` runs once.
    virtual void connectTo(const QUrl& serverUrl, const QString& token, Result done) = 0;
    // Leaves the room; `done` runs once, also when there was nothing to leave.
    virtual void disconnectRoom(std::function<void()> done) = 0;
    virtual void setMicrophoneEnabled(bool on, Result done) = 0;
    virtual void setCameraEnabled(bool on, Result done) = 0;

signals:
    void roomEvent(const ConferenceEvent& event);
};

class APP_EXPORT ConferenceBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // A new room object, not connected yet. Null when the backend cannot
    // make one (its client failed to load).
    virtual std::unique_ptr<ConferenceRoom> createRoom(const ConferenceRoomOptions& options) = 0;

    // The item that shows the current room's video, or null when the
    // backend shows none. The call page parents it under its tiles while it
    // is open and tells it where each participant's video goes; nothing is
    // drawn for a participant without a placement.
    virtual QQuickItem* videoSurface() { return nullptr; }
    virtual void placeVideos(const QList<ConferenceVideoPlacement>& placements) { Q_UNUSED(placements); }
};
