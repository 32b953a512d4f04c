#pragma once

#include "app_export.h"
#include "models/radio_station.h"
#include "platform/stream_player.h"
#include "utils/async.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class SoundService;
class Timer;
class TimeSource;

// The process's one player of internet radio streams: opens a station's
// stream, counts it as playing only once the player really plays, and keeps
// it alive on its own (restarts a stream that ends, recovers one whose
// position stops moving, with a growing back-off that gives up).
//
// It reports nothing to the radio state: the views that call it mirror
// each call's outcome there themselves.
class APP_EXPORT RadioService : public QObject {
    Q_OBJECT
public:
    RadioService(TimeSource& time, SoundService& sounds, StreamPlayerFactory players, QObject* parent = nullptr);
    ~RadioService() override;

    // Prepares a player when there is none. Never fails.
    void initialize(Done done = {});
    // 0.0 to 1.0, applied to the player unless the station is a playlist
    // stream (".m3u8").
    void setVolume(double volume, Done done = {});
    // Ends with no error once the station plays (or the start ended
    // without confirming), else with the Spanish text the views show.
    void playStation(const RadioStation& station, Done done = {});
    // Never fail.
    void pause(Done done = {});
    void stop(Done done = {});
    void dispose(Done done = {});

    bool isPlaying() const;
    const std::optional<RadioStation>& currentStation() const;
    double volume() const;
    bool hasPlayer() const;

    // For tests: the delay the armed automatic restart (reconnect or
    // recovery) was given, none while none is armed.
    std::optional<qint64> pendingRestartDelayMs() const;
    // For tests on real time: a shorter health watch period than the 8 s.
    void setHealthPeriodMsForTesting(qint64 ms) { _healthPeriodMs = ms; }

private:
    void _stopPlayback();
    void _playStationWeb(const RadioStation& station, quint64 generation, Done done);
    void _confirm(const RadioStation& station, quint64 generation, Done done);
    void _failStart(quint64 generation, const AsyncError& error, Done done);
    void _dropPlayer();
    void _scheduleReconnect();
    void _armRestart(qint64 delayMs, std::function<void()> action);
    void _cancelRestart();
    void _startHealthWatch();
    void _stopHealthWatch();
    void _checkHealth();
    void _markStreamHealthy();
    void _noteStall(const RadioStation& station, const QString& reason);
    void _recoverNow(const RadioStation& station);
    // After `delayMs`, runs `next` if no stop, pause or newer start came
    // in meanwhile, else ends `done` with the cancellation.
    void _waitThen(qint64 delayMs, quint64 generation, Done done, std::function<void()> next);
    bool _overtaken(quint64 generation) const { return generation != _generation; }

    TimeSource& _time;
    SoundService& _sounds;
    StreamPlayerFactory _players;
    std::unique_ptr<StreamPlayer> _player;
    std::optional<RadioStation> _currentStation;
    bool _isPlaying = false;
    double _volume = 0.85;
    bool _stopRequested = false;
    // Raised by every start, stop, pause and dispose: a start that finds it
    // changed at one of its waits was overtaken and ends there.
    quint64 _generation = 0;
    std::unique_ptr<Timer> _reconnectTimer;
    std::function<void()> _restartAction;
    qint64 _reconnectDelayMs = 0;
    int _reconnectAttempts = 0;
    std::unique_ptr<Timer> _healthTimer;
    qint64 _healthPeriodMs = 8000;
    std::optional<qint64> _lastPositionMs;
    int _frozenChecks = 0;
    int _stallCount = 0;
};
