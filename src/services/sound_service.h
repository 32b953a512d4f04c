#pragma once

#include "app_export.h"

#include <QObject>

// The program's sounds. Every caller goes through this one interface; the
// stand-in below plays nothing until the sound backend is built. Every call
// returns at once and never fails towards the caller: a sound that cannot
// be played is simply not heard.
class APP_EXPORT SoundService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The connection jingle once, then the ambient loop.
    virtual void playConnectionMusic() = 0;
    // The mention sound asset ("cuack").
    virtual void playMentionCuack() = 0;
    // The platform's alert and click sounds.
    virtual void playSystemAlert() = 0;
    virtual void playSystemClick() = 0;
};

// Plays nothing; counts the requests so tests can see them.
class APP_EXPORT SilentSoundService final : public SoundService {
    Q_OBJECT
public:
    using SoundService::SoundService;

    void playConnectionMusic() override { ++_connectionMusicRequests; }
    void playMentionCuack() override { ++_mentionCuackRequests; }
    void playSystemAlert() override { ++_systemAlertRequests; }
    void playSystemClick() override { ++_systemClickRequests; }

    int connectionMusicRequests() const { return _connectionMusicRequests; }
    int mentionCuackRequests() const { return _mentionCuackRequests; }
    int systemAlertRequests() const { return _systemAlertRequests; }
    int systemClickRequests() const { return _systemClickRequests; }

private:
    int _connectionMusicRequests = 0;
    int _mentionCuackRequests = 0;
    int _systemAlertRequests = 0;
    int _systemClickRequests = 0;
};
