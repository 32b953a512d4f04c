#include "services/radio_service.h"

#include "services/sound_service.h"
#include "utils/time_source.h"

RadioService::RadioService(TimeSource& time, SoundService& sounds, StreamPlayerFactory players, QObject* parent)
    : QObject(parent)
    , _time(time)
    , _sounds(sounds)
    , _players(std::move(players))
{
}

RadioService::~RadioService() = default;

void RadioService::initialize(Done done)
{
    if (!_player && _players)
        _player = _players();
    if (done)
        done(std::nullopt);
}

void RadioService::setVolume(double volume, Done done)
{
    _volume = std::clamp(volume, 0.0, 1.0);
    if (done)
        done(std::nullopt);
}

void RadioService::playStation(const RadioStation& station, Done done)
{
    Q_UNUSED(station);
    _sounds.stopConnectionMusic();
    if (done)
        done(AsyncError::state(QStringLiteral("Reproduccion cancelada")));
}

void RadioService::pause(Done done)
{
    _isPlaying = false;
    if (done)
        done(std::nullopt);
}

void RadioService::stop(Done done)
{
    _player.reset();
    _isPlaying = false;
    _currentStation.reset();
    if (done)
        done(std::nullopt);
}

void RadioService::dispose(Done done)
{
    stop(std::move(done));
}

bool RadioService::isPlaying() const { return _isPlaying; }
const std::optional<RadioStation>& RadioService::currentStation() const { return _currentStation; }
double RadioService::volume() const { return _volume; }
bool RadioService::hasPlayer() const { return _player != nullptr; }
