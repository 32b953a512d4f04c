#pragma once

// A conference backend whose rooms do what the test says: each connect,
// leave, microphone and camera request waits until the test answers it (or
// answers at once when the test said so), and the test raises room events
// and sets the participants.

#include "platform/conference_backend.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ScriptedConferenceRoom final : public ConferenceRoom {
    Q_OBJECT
public:
    explicit ScriptedConferenceRoom(ConferenceRoomOptions options)
        : options(std::move(options))
    {
    }

    ConferenceRoomOptions options;
    QString serverName; // name() once connected
    ConnectionState state = ConnectionState::Disconnected;
    std::optional<ConferenceParticipantInfo> local;
    QList<ConferenceParticipantInfo> remotes;

    // What was asked, in order.
    QUrl connectedTo;
    QString token;
    int connectRequests = 0;
    int disconnectRequests = 0;
    QList<bool> microphoneRequests;
    QList<bool> cameraRequests;

    // Answers waiting for the test; answered at once when the matching
    // `auto…` flag is set.
    Result pendingConnect;
    bool autoConnect = true; // with autoConnectOk
    bool autoConnectOk = true;
    bool autoDevicesOk = true;

    QString name() const override { return state == ConnectionState::Connected ? serverName : QString(); }
    ConnectionState connectionState() const override { return state; }
    std::optional<ConferenceParticipantInfo> localParticipant() const override { return local; }
    QList<ConferenceParticipantInfo> remoteParticipants() const override { return remotes; }

    void connectTo(const QUrl& serverUrl, const QString& tok, Result done) override
    {
        ++connectRequests;
        connectedTo = serverUrl;
        token = tok;
        state = ConnectionState::Connecting;
        pendingConnect = std::move(done);
        if (autoConnect)
            answerConnect(autoConnectOk);
    }
    // Ends the waiting connect.
    void answerConnect(bool ok)
    {
        state = ok ? ConnectionState::Connected : ConnectionState::Disconnected;
        if (ok && !local)
            local = ConferenceParticipantInfo { QStringLiteral("me"), {}, true, true, false };
        if (ok && serverName.isEmpty())
            serverName = options.roomName;
        if (Result done = std::exchange(pendingConnect, {}))
            done(ok, ok ? QString() : QStringLiteral("scripted failure"));
    }
    void disconnectRoom(std::function<void()> done) override
    {
        ++disconnectRequests;
        emit disconnectAsked();
        state = ConnectionState::Disconnected;
        if (done)
            done();
    }
    void setMicrophoneEnabled(bool on, Result done) override
    {
        microphoneRequests << on;
        if (done)
            done(autoDevicesOk, {});
    }
    void setCameraEnabled(bool on, Result done) override
    {
        cameraRequests << on;
        if (done)
            done(autoDevicesOk, {});
    }
    // The server closed the room.
    void dropConnection()
    {
        state = ConnectionState::Disconnected;
        emit roomEvent(ConferenceEvent { ConferenceEvent::Kind::Disconnected, {} });
    }
    void raise(ConferenceEvent::Kind kind, const QString& identity = {}) { emit roomEvent(ConferenceEvent { kind, identity }); }

signals:
    // Each disconnectRoom request, as it comes (the room may be deleted
    // soon after it).
    void disconnectAsked();
};

class ScriptedConferenceBackend final : public ConferenceBackend {
    Q_OBJECT
public:
    using ConferenceBackend::ConferenceBackend;

    // Every room made, in order; the last is the current one.
    QList<QPointer<ScriptedConferenceRoom>> rooms;
    QList<ConferenceRoomOptions> created;
    bool failCreate = false;
    // Applied to each new room before it is handed out.
    std::function<void(ScriptedConferenceRoom&)> setUp;

    ScriptedConferenceRoom* last() const { return rooms.isEmpty() ? nullptr : rooms.last().data(); }

    std::unique_ptr<ConferenceRoom> createRoom(const ConferenceRoomOptions& options) override
    {
        created << options;
        if (failCreate)
            return nullptr;
        auto room = std::make_unique<ScriptedConferenceRoom>(options);
        if (setUp)
            setUp(*room);
        rooms << room.get();
        return room;
    }
};
