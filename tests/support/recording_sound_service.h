#pragma once

#include "services/sound_service.h"

// Plays nothing; counts the requests so tests can see them. Put in a test
// scope's place of the program's sounds with ProviderScope::install.
class RecordingSoundService final : public SoundService {
public:
    void playConnectionMusic() override { ++_connectionMusicRequests; }
    void stopConnectionMusic() override { ++_stopConnectionMusicRequests; }
    void playMentionCuack() override { ++_mentionCuackRequests; }
    void playSystemAlert() override { ++_systemAlertRequests; }
    void playSystemClick() override { ++_systemClickRequests; }

    int connectionMusicRequests() const { return _connectionMusicRequests; }
    int stopConnectionMusicRequests() const { return _stopConnectionMusicRequests; }
    int mentionCuackRequests() const { return _mentionCuackRequests; }
    int systemAlertRequests() const { return _systemAlertRequests; }
    int systemClickRequests() const { return _systemClickRequests; }

private:
    int _connectionMusicRequests = 0;
    int _stopConnectionMusicRequests = 0;
    int _mentionCuackRequests = 0;
    int _systemAlertRequests = 0;
    int _systemClickRequests = 0;
};
