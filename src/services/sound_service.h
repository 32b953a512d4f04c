#pragma once

#include "app_export.h"

#include <QObject>

// The program's sounds. Every caller goes through this one interface; the
// stand-in below plays nothing until the sound backend is built.
class APP_EXPORT SoundService : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The connection jingle once, then the ambient loop. Returns at once;
    // never fails towards the caller.
    virtual void playConnectionMusic() = 0;
};

// Plays nothing; counts the requests so tests can see them.
class APP_EXPORT SilentSoundService final : public SoundService {
    Q_OBJECT
public:
    using SoundService::SoundService;

    void playConnectionMusic() override { ++_connectionMusicRequests; }
    int connectionMusicRequests() const { return _connectionMusicRequests; }

private:
    int _connectionMusicRequests = 0;
};
