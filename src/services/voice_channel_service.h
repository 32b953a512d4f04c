#pragma once

#include "app_export.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// Voice and stream rooms: the room list kept fresh while a chat screen is
// shown, and the room this client is in.
class APP_EXPORT VoiceChannelService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Refreshes the room list now and then periodically; a running refresh
    // is kept.
    virtual void startPolling() = 0;
    virtual void stopPolling() = 0;
    // The room this client is in; none while in no room.
    virtual std::optional<QString> joinedRoom() const = 0;
    // Leaves the joined room under `nick`; not waited for.
    virtual void leaveRoom(const QString& nick) = 0;
};

// Joins no room and polls nothing; counts the requests so tests can see
// them.
class APP_EXPORT UnavailableVoiceChannelService final : public VoiceChannelService {
    Q_OBJECT
public:
    using VoiceChannelService::VoiceChannelService;

    void startPolling() override { ++_startPollingRequests; }
    void stopPolling() override { ++_stopPollingRequests; }
    std::optional<QString> joinedRoom() const override { return _room; }
    void leaveRoom(const QString& nick) override
    {
        _leftAs << nick;
        _room.reset();
    }

    int startPollingRequests() const { return _startPollingRequests; }
    int stopPollingRequests() const { return _stopPollingRequests; }
    // The nicks leaveRoom was called with, in order.
    const QStringList& leftAs() const { return _leftAs; }
    // Tests put the client in a room.
    void setJoinedRoom(const std::optional<QString>& room) { _room = room; }

private:
    int _startPollingRequests = 0;
    int _stopPollingRequests = 0;
    QStringList _leftAs;
    std::optional<QString> _room;
};
