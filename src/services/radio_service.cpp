/*
 * Opens a stream in a chain of timed steps and watches it once it is confirmed. playStation raises
 * _generation and runs _playStationWeb, which makes a new player, looks at its state after set
 * waits and ends in _confirm or _failStart. The steps carry the generation they began with, so a
 * stop, a pause or a newer start makes them end as cancelled. Two paths later restart a stream
 * through playStation: _scheduleReconnect when the player reports an end, and _noteStall with
 * _recoverNow when the periodic check finds no progress. Both use one timer and one stored action,
 * so at most one restart is pending.
 */
#include "services/radio_service.h"

#include "services/sound_service.h"
#include "utils/log_categories.h"
#include "utils/time_source.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

const QString kEmptySource = QStringLiteral("URL de la estación está vacía");
const QString kCancelled = QStringLiteral("Reproduccion cancelada");
const QString kStoppedAfterPlay
    = QStringLiteral("No se pudo iniciar la reproducción: la emisora dejó de sonar nada más empezar.");
const QString kNotPlayingPrefix = QStringLiteral("No se pudo iniciar la reproducción. Estado: ");
const QString kNotPlayingCause = QStringLiteral("No se pudo iniciar la reproducción después de varios intentos");
const QString kNoPlayer = StreamPlayer::kNoAudioOutputText;

// Restarting a playing station takes at least 1700 ms after its old player is dropped: 200 ms of
// pause, then looks 1000 ms and another 500 ms after the new player's play call ends.
constexpr qint64 kRestartPauseMs = 200;
constexpr qint64 kReleasePauseMs = 300;
constexpr qint64 kFirstLookMs = 1000;
constexpr qint64 kSecondLookMs = 500;
constexpr qint64 kResumeLookMs = 500;
constexpr qint64 kRetryPauseMs = 600;
constexpr int kMaxReconnects = 5;
constexpr int kGiveUpStall = 8;

// Playlist streams (HLS) keep playing on their own terms: no health watch,
// no pause of the player, no volume passed on.
bool isPlaylist(const RadioStation& station) { return station.source().contains(QLatin1String(".m3u8")); }

// Cancellation is recognised by its text alone, so the steps that end a start as overtaken must
// all use kCancelled; a different wording would be handled as a real failure and counted as a
// stall.
bool isCancellation(const std::optional<AsyncError>& error) { return error && error->message == kCancelled; }

} // namespace

RadioService::RadioService(TimeSource& time, SoundService& sounds, StreamPlayerFactory players, QObject* parent)
    : QObject(parent)
    , _time(time)
    , _sounds(sounds)
    , _players(std::move(players))
    , _reconnectTimer(time.createTimer())
    , _healthTimer(time.createTimer())
{
    // Both timers live as long as the service: a restart armed from inside
    // the timer's own callback only re-arms it.
    _reconnectTimer->setSingleShot(true);
    // The action is moved out before it runs because it calls playStation, whose _cancelRestart
    // clears _restartAction. Run in place, the function would be destroyed, with its captured
    // station, while still executing.
    _reconnectTimer->setCallback([this] {
        auto action = std::move(_restartAction);
        _restartAction = {};
        if (action)
            action();
    });
    _healthTimer->setSingleShot(false);
    _healthTimer->setCallback([this] { _checkHealth(); });
}

RadioService::~RadioService()
{
    // Raised before the player is stopped, so a start step called back by that stop finds itself
    // overtaken.
    ++_generation;
    _reconnectTimer->stop();
    _healthTimer->stop();
    // Unlike _dropPlayer this deletes at once, since a deferred deletion needs an event loop that
    // may no longer run. The signals are cut first so that stopping cannot call into a service
    // being destroyed.
    if (StreamPlayer* player = _player.release()) {
        disconnect(player, nullptr, this, nullptr);
        player->stop();
        player->release();
        delete player;
    }
}

// Does nothing to an existing player. A later start does not reuse the one made here:
// _playStationWeb drops it and opens a fresh one.
void RadioService::initialize(Done done)
{
    if (!_player && _players) {
        _player = _players();
        if (_player)
            _player->setVolume(_volume);
    }
    if (done)
        done(std::nullopt);
}

void RadioService::setVolume(double volume, Done done)
{
    // The clamped value is kept even when it is not passed on, for example 1.4 as 1.0, and the
    // next player made gets it.
    _volume = std::clamp(volume, 0.0, 1.0);
    if (_player && !(_currentStation && isPlaylist(*_currentStation)))
        _player->setVolume(_volume);
    if (done)
        done(std::nullopt);
}

// Makes up to two attempts, the second 600 ms after the first fails. An earlier start still in its
// waits is not stopped here: the raised generation ends it at its next check.
void RadioService::playStation(const RadioStation& station, Done done)
{
    // Calling an empty std::function throws, so a missing callback becomes one that does nothing;
    // the steps below call it unchecked.
    if (!done)
        done = [](std::optional<AsyncError>) {};
    _stopRequested = false;
    // A restart armed for the previous stream must not fire in the middle of this start.
    _cancelRestart();
    _reconnectAttempts = 0;
    _sounds.stopConnectionMusic();

    // Taken first: the stop below already counts as overtaking any start
    // still running.
    const quint64 generation = ++_generation;
    const bool reopen = _isPlaying && _currentStation.has_value();
    if (reopen) {
        _stopPlayback();
        // This stop is the start's own, not the user's: a restart that
        // fails must still count as a failed recovery.
        _stopRequested = false;
    }

    // The end of both attempts. A failure that arrives after a stop or newer start is reported as
    // a cancellation, so callers such as _recoverNow do not retry over it.
    auto finish = [this, generation, done](std::optional<AsyncError> error) {
        if (error) {
            done(_overtaken(generation) ? AsyncError::state(kCancelled) : *error);
            return;
        }
        _stopRequested = false;
        _startHealthWatch();
        done(std::nullopt);
    };
    auto run = [this, station, generation, done, finish] {
        _playStationWeb(station, generation, [this, station, generation, done, finish](std::optional<AsyncError> error) {
            if (!error || _overtaken(generation)) {
                finish(error);
                return;
            }
            WL_DEBUG(lcServices()) << "radio: start failed, trying once more: " << error->message;
            _waitThen(kRetryPauseMs, generation, done,
                      [this, station, generation, finish] { _playStationWeb(station, generation, finish); });
        });
    };
    if (reopen)
        _waitThen(kRestartPauseMs, generation, done, run);
    else
        run();
}

// Runs one attempt and calls done once it is decided. The lambdas hold the station by value, as
// they run long after the caller's reference may have gone.
void RadioService::_playStationWeb(const RadioStation& station, quint64 generation, Done done)
{
    if (_currentStation && _currentStation->source() == station.source() && _isPlaying) {
        done(std::nullopt);
        return;
    }
    auto open = [this, station, generation, done] {
        _player = _players ? _players() : nullptr;
        if (!_player) {
            _failStart(generation, AsyncError::state(kNoPlayer), done);
            return;
        }
        _player->setVolume(_volume);
        if (station.source().isEmpty()) {
            _failStart(generation, AsyncError::state(kEmptySource), done);
            return;
        }
        // A QPointer turns null when the player is deleted, so the late callbacks below can tell a
        // deleted player from one that was merely replaced.
        QPointer<StreamPlayer> player = _player.get();
        connect(player, &StreamPlayer::stateChanged, this, [this, player](StreamPlayer::State state) {
            if (player != _player.get())
                return;
            // Before _confirm sets _isPlaying, a Stopped state is left to the timed looks below;
            // only a confirmed stream is reconnected from here.
            if (state == StreamPlayer::State::Stopped && _isPlaying) {
                _isPlaying = false;
                _scheduleReconnect();
            }
        });
        connect(player, &StreamPlayer::logLine, this,
                [](const QString& line) { WL_DEBUG(lcServices()) << "radio player: " << line; });

        player->play(station.source(), [this, player, station, generation, done](std::optional<AsyncError> error) {
            // Disconnecting a dropped player silences its signals but not the callback given to
            // play, which can still arrive before the deferred deletion. Such a player is stopped
            // again here so that a late start does not leave it running.
            if (!player || player != _player.get() || _overtaken(generation)) {
                if (player && player != _player.get()) {
                    player->stop();
                    player->release();
                }
                done(AsyncError::state(kCancelled));
                return;
            }
            if (error) {
                _failStart(generation, *error, done);
                return;
            }
            // A finished play call does not yet prove that the stream sounds, so the state is
            // looked at twice: Stopped at the first look fails the attempt, and only Playing at
            // the second confirms it.
            _waitThen(kFirstLookMs, generation, done, [this, player, station, generation, done] {
                if (!player || player != _player.get()) {
                    done(AsyncError::state(kCancelled));
                    return;
                }
                const StreamPlayer::State first = player->state();
                connect(player, &StreamPlayer::completed, this, [this, player] {
                    if (player != _player.get())
                        return;
                    _isPlaying = false;
                    if (!_stopRequested)
                        _scheduleReconnect();
                });
                if (first == StreamPlayer::State::Stopped) {
                    // The player finds out what failed when it can.
                    player->explainFailure([this, generation, done](const QString& text) {
                        _failStart(generation, AsyncError::state(text.isEmpty() ? kStoppedAfterPlay : text), done);
                    });
                    return;
                }
                _waitThen(kSecondLookMs, generation, done, [this, player, station, generation, done] {
                    if (!player || player != _player.get()) {
                        done(AsyncError::state(kCancelled));
                        return;
                    }
                    const StreamPlayer::State second = player->state();
                    if (second == StreamPlayer::State::Playing) {
                        _confirm(station, generation, done);
                        return;
                    }
                    if (second == StreamPlayer::State::Completed) {
                        // Ended before it was confirmed: left as it was.
                        done(std::nullopt);
                        return;
                    }
                    // Holds the state seen at the second look, so the final message names what led
                    // to the resume, whatever the state has become afterwards.
                    const QString prefix = kNotPlayingPrefix + StreamPlayer::stateName(second) + QStringLiteral(", Error: ");
                    player->resume([this, player, station, generation, done, prefix](std::optional<AsyncError> error) {
                        if (!player || player != _player.get() || _overtaken(generation)) {
                            done(AsyncError::state(kCancelled));
                            return;
                        }
                        if (error) {
                            _failStart(generation, AsyncError::state(prefix + error->message), done);
                            return;
                        }
                        // The last chance of this attempt: a player that is still not Playing 500
                        // ms after a successful resume fails it.
                        _waitThen(kResumeLookMs, generation, done, [this, player, station, generation, done, prefix] {
                            if (player && player == _player.get() && player->state() == StreamPlayer::State::Playing)
                                _confirm(station, generation, done);
                            else
                                _failStart(generation, AsyncError::state(prefix + kNotPlayingCause), done);
                        });
                    });
                });
            });
        });
    };
    // A player may be left from initialize, a pause or a failed stream, and it gets 300 ms to let
    // go before the next opens. When playStation has already stopped a playing station there is
    // none, and opening follows directly.
    if (_player) {
        _dropPlayer();
        _waitThen(kReleasePauseMs, generation, done, open);
    } else {
        open();
    }
}

// Called straight from a _waitThen step, which has already ruled out an overtaken start, so the
// generation needs no second check.
void RadioService::_confirm(const RadioStation& station, quint64 generation, Done done)
{
    Q_UNUSED(generation);
    _currentStation = station;
    _isPlaying = true;
    done(std::nullopt);
}

// Clears the station and the player as well, so the second attempt begins from nothing. Callers
// that want to retry must hold their own copy of the station.
void RadioService::_failStart(quint64 generation, const AsyncError& error, Done done)
{
    if (_overtaken(generation)) {
        // The newer start or the stop owns the player and the state now.
        done(AsyncError::state(kCancelled));
        return;
    }
    _isPlaying = false;
    _currentStation.reset();
    _dropPlayer();
    done(error);
}

// Either done or next is called, not both. A step passed as next must therefore see to it that
// done is called in the end.
void RadioService::_waitThen(qint64 delayMs, quint64 generation, Done done, std::function<void()> next)
{
    _time.singleShot(delayMs, this, [this, generation, done = std::move(done), next = std::move(next)] {
        if (_overtaken(generation)) {
            done(AsyncError::state(kCancelled));
            return;
        }
        next();
    });
}

void RadioService::_dropPlayer()
{
    // Taken out before it is stopped, so that whatever its stop calls back
    // already sees it gone; deleted later, as this may run inside one of its
    // own callbacks.
    StreamPlayer* player = _player.release();
    if (!player)
        return;
    disconnect(player, nullptr, this, nullptr);
    player->stop();
    player->release();
    player->deleteLater();
}

// Keeps _currentStation and the player, unlike stop. Raising the generation also ends a start that
// is still waiting, and _stopRequested keeps a later end of the stream from arming a reconnect.
void RadioService::pause(Done done)
{
    ++_generation;
    _stopRequested = true;
    _stopHealthWatch();
    _cancelRestart();
    _reconnectAttempts = 0;
    if (!done)
        done = [](std::optional<AsyncError>) {};
    // The player of a playlist stream runs on; only the flag changes.
    if (_currentStation && isPlaylist(*_currentStation)) {
        _isPlaying = false;
        done(std::nullopt);
        return;
    }
    if (!_player) {
        _isPlaying = false;
        done(std::nullopt);
        return;
    }
    QPointer<StreamPlayer> player = _player.get();
    // A failed pause is logged and leaves _isPlaying as it was, but the caller still gets no
    // error.
    player->pause([this, done](std::optional<AsyncError> error) {
        if (!error)
            _isPlaying = false;
        else
            WL_DEBUG(lcServices()) << "radio: pause failed: " << error->message;
        done(std::nullopt);
    });
}

void RadioService::stop(Done done)
{
    ++_generation;
    _stopPlayback();
    if (done)
        done(std::nullopt);
}

// Does not raise _generation itself: playStation calls this after taking its own number, and
// another increase would cancel the very start that asked for the stop.
void RadioService::_stopPlayback()
{
    _stopRequested = true;
    _stopHealthWatch();
    _cancelRestart();
    _reconnectAttempts = 0;
    _dropPlayer();
    _isPlaying = false;
    _currentStation.reset();
}

// Ends in the same state as stop, so a later playStation still works.
void RadioService::dispose(Done done)
{
    ++_generation;
    _stopRequested = true;
    _cancelRestart();
    _reconnectAttempts = 0;
    _stopPlayback();
    if (done)
        done(std::nullopt);
}

// Without a confirmed station, or after a stop or pause, there is nothing to bring back. Otherwise
// the delay is 3000 ms times the attempt number, so 3000 ms for the first.
void RadioService::_scheduleReconnect()
{
    if (!_currentStation || _stopRequested)
        return;
    if (_reconnectAttempts >= kMaxReconnects) {
        _reconnectAttempts = 0;
        return;
    }
    const int n = ++_reconnectAttempts;
    // Copied because playStation may clear _currentStation before the new player opens.
    const RadioStation station = *_currentStation;
    _armRestart(3000 * n, [this, station] {
        if (_stopRequested)
            return;
        playStation(station, [this](std::optional<AsyncError> error) {
            if (isCancellation(error))
                return; // a stop or a newer start took over
            _stopRequested = false;
            if (error)
                WL_DEBUG(lcServices()) << "radio: reconnect failed: " << error->message;
        });
    });
}

// Replaces any restart already armed. A delay of 0 still goes through the timer, so the action
// does not run inside the caller.
void RadioService::_armRestart(qint64 delayMs, std::function<void()> action)
{
    _reconnectTimer->stop();
    _restartAction = std::move(action);
    _reconnectDelayMs = delayMs;
    _reconnectTimer->start(delayMs);
}

void RadioService::_cancelRestart()
{
    _reconnectTimer->stop();
    _restartAction = {};
}

// The old position is forgotten so that a new player's first reading is not compared with the
// previous player's. The period is read here, so a changed one applies from the next start of the
// watch.
void RadioService::_startHealthWatch()
{
    _stopHealthWatch();
    _lastPositionMs.reset();
    _frozenChecks = 0;
    _healthTimer->start(_healthPeriodMs);
}

void RadioService::_stopHealthWatch()
{
    _healthTimer->stop();
    _frozenChecks = 0;
}

// Compares the position with that of the previous check. With the 8000 ms period, a stream frozen
// from the start gives its first reading at 8 s, gets a resume at 16 s and is noted as stalled at
// 24 s.
void RadioService::_checkHealth()
{
    if (_stopRequested || !_isPlaying || !_currentStation || isPlaylist(*_currentStation))
        return;
    const RadioStation station = *_currentStation;
    if (!_player) {
        _noteStall(station, QStringLiteral("player nulo"));
        return;
    }
    StreamPlayer* player = _player.get();
    const StreamPlayer::State state = player->state();
    if (state == StreamPlayer::State::Stopped || state == StreamPlayer::State::Completed) {
        _noteStall(station, QStringLiteral("estado ") + StreamPlayer::stateName(state));
        return;
    }
    const std::optional<qint64> position = player->positionMs();
    // Checked again after the calls into the player, in case one of them led to a stop or a
    // replacement.
    if (!_isPlaying || _stopRequested || _player.get() != player)
        return;
    if (!position) {
        _noteStall(station, QStringLiteral("posición no disponible"));
        return;
    }
    const std::optional<qint64> previous = _lastPositionMs;
    _lastPositionMs = position;
    // A first reading has nothing to be compared with and only serves the next check.
    if (!previous)
        return;
    // Positions are whole milliseconds, so a change of 1 already passes the 0.2 threshold.
    // Movement in a state other than Playing does not count as healthy.
    if (std::abs(double(*position - *previous)) > 0.2 && state == StreamPlayer::State::Playing) {
        _markStreamHealthy();
        return;
    }
    // The first frozen check only nudges the player; a restart follows if the next one finds no
    // progress either.
    if (_frozenChecks == 0) {
        _frozenChecks = 1;
        player->resume([](std::optional<AsyncError>) {});
        return;
    }
    _noteStall(station, QStringLiteral("posición congelada en %1ms (estado %2)").arg(*position).arg(StreamPlayer::stateName(state)));
}

// The one place that clears _stallCount. Starting a station does not, so streams that open and
// freeze again keep adding up until a check sees real movement.
void RadioService::_markStreamHealthy()
{
    _frozenChecks = 0;
    _stallCount = 0;
    _reconnectAttempts = 0;
}

// Stalls 1 to 7 arm a recovery after 0, 8000, 12000, 16000, 20000, 24000 and 28000 ms; the eighth
// stops the watch and arms nothing.
void RadioService::_noteStall(const RadioStation& station, const QString& reason)
{
    WL_DEBUG(lcServices()) << "radio: stall: " << reason;
    // While a restart is pending, further checks find the same trouble; counting them would use up
    // the attempts before the recovery has run.
    if (_reconnectTimer->isActive())
        return;
    _frozenChecks = 0;
    _lastPositionMs.reset();
    const int n = ++_stallCount;
    if (n < kGiveUpStall) {
        _armRestart(n == 1 ? 0 : 4000 * n, [this, station] {
            if (!_stopRequested)
                _recoverNow(station);
        });
        return;
    }
    _stopHealthWatch();
    _cancelRestart();
}

// A failed recovery counts as another stall, which arms the next, longer wait. The station is
// passed along because the failed start has cleared _currentStation.
void RadioService::_recoverNow(const RadioStation& station)
{
    playStation(station, [this, station](std::optional<AsyncError> error) {
        if (!error) {
            _startHealthWatch();
            return;
        }
        if (isCancellation(error))
            return; // a stop or a newer start took over
        if (!_stopRequested)
            _noteStall(station, QStringLiteral("recuperación fallida"));
    });
}

bool RadioService::isPlaying() const { return _isPlaying; }
const std::optional<RadioStation>& RadioService::currentStation() const { return _currentStation; }
double RadioService::volume() const { return _volume; }
bool RadioService::hasPlayer() const { return _player != nullptr; }

// The stored delay outlives the timer's firing or cancelling, so it is given only while the timer
// is active.
std::optional<qint64> RadioService::pendingRestartDelayMs() const
{
    if (!_reconnectTimer->isActive())
        return std::nullopt;
    return _reconnectDelayMs;
}
