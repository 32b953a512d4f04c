#pragma once

#include "app_export.h"
#include "models/radio_station.h"
#include "platform/stream_player.h"
#include "utils/async.h"

#include <QObject>

#include <optional>

class SoundService;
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

private:
    TimeSource& _time;
    SoundService& _sounds;
    StreamPlayerFactory _players;
    std::unique_ptr<StreamPlayer> _player;
    std::optional<RadioStation> _currentStation;
    bool _isPlaying = false;
    double _volume = 0.85;
};
