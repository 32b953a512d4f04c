#pragma once

#include "services/sound_service.h"

#include <QStringList>

// Plays nothing; counts the requests so tests can see them. Put in a test
// scope's place of the program's sounds with ProviderScope::install.
class RecordingSoundService final : public SoundService {
public:
    void playConnectionMusic() override { ++_connectionMusicRequests; }
    void stopConnectionMusic() override { ++_stopConnectionMusicRequests; }
    void playMentionCuack() override { ++_mentionCuackRequests; }
    void playSystemAlert() override { ++_systemAlertRequests; }
    void playSystemClick() override { ++_systemClickRequests; }
    void playOnce(const QString& asset, double) override { _oneShotRequests << asset; }

    int connectionMusicRequests() const { return _connectionMusicRequests; }
    int stopConnectionMusicRequests() const { return _stopConnectionMusicRequests; }
    int mentionCuackRequests() const { return _mentionCuackRequests; }
    int systemAlertRequests() const { return _systemAlertRequests; }
    int systemClickRequests() const { return _systemClickRequests; }
    // The assets of the one-shot plays, oldest first.
    const QStringList& oneShotRequests() const { return _oneShotRequests; }

private:
    int _connectionMusicRequests = 0;
    int _stopConnectionMusicRequests = 0;
    int _mentionCuackRequests = 0;
    int _systemAlertRequests = 0;
    int _systemClickRequests = 0;
    QStringList _oneShotRequests;
};
