#pragma once

#include "manual_time_source.h"
#include "platform/stream_player.h"

#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

// A stream player whose every answer the test sets: what play() ends with,
// the state it leaves, whether resume() works, whether the position is
// known. The position runs with the manual clock while the player plays,
// until freeze().
class FakeStreamPlayer final : public StreamPlayer {
public:
    struct Script {
        std::optional<QString> playError;
        // play() ends only when the test calls finishPlay().
        bool holdPlay = false;
        State afterPlay = State::Playing;
        std::optional<QString> resumeError;
        State afterResume = State::Playing;
        bool positionKnown = true;
    };

    FakeStreamPlayer(ManualTimeSource& clock, Script script)
        : _clock(clock)
        , _script(std::move(script))
    {
    }

    void setVolume(double volume) override { _volume = volume; }
    void play(const QString& url, Done done) override
    {
        _url = url;
        ++_plays;
        _heldPlay = std::move(done);
        if (!_script.holdPlay)
            finishPlay();
    }
    void finishPlay()
    {
        Done done = std::move(_heldPlay);
        _heldPlay = {};
        if (!done)
            return;
        if (_script.playError) {
            done(AsyncError::state(*_script.playError));
            return;
        }
        enter(_script.afterPlay);
        done(std::nullopt);
    }
    void stop() override
    {
        ++_stops;
        enter(State::Stopped);
    }
    void release() override { ++_releases; }
    void pause(Done done) override
    {
        ++_pauses;
        enter(State::Paused);
        done(std::nullopt);
    }
    void resume(Done done) override
    {
        ++_resumes;
        if (_script.resumeError) {
            done(AsyncError::state(*_script.resumeError));
            return;
        }
        enter(_script.afterResume);
        done(std::nullopt);
    }
    State state() const override { return _state; }
    std::optional<qint64> positionMs() const override
    {
        if (!_script.positionKnown)
            return std::nullopt;
        if (_frozenAt)
            return _frozenAt;
        return _state == State::Playing ? _positionBase + (_clock.elapsedMs() - _playingSince) : _positionBase;
    }

    // What the platform may do on its own.
    void freeze() { _frozenAt = positionMs(); }
    void setPositionKnown(bool known) { _script.positionKnown = known; }
    // The player stops without telling anybody (a dead stream).
    void setStateSilently(State state) { _state = state; }
    // The server closed the stream.
    void endStream()
    {
        enter(State::Completed);
        emit completed();
    }

    QString url() const { return _url; }
    double volume() const { return _volume; }
    int plays() const { return _plays; }
    int stops() const { return _stops; }
    int releases() const { return _releases; }
    int pauses() const { return _pauses; }
    int resumes() const { return _resumes; }

private:
    void enter(State state)
    {
        if (state == State::Playing && _state != State::Playing)
            _playingSince = _clock.elapsedMs();
        else if (state != State::Playing && _state == State::Playing)
            _positionBase += _clock.elapsedMs() - _playingSince;
        if (_state == state)
            return;
        _state = state;
        emit stateChanged(state);
    }

    ManualTimeSource& _clock;
    Script _script;
    Done _heldPlay;
    State _state = State::Stopped;
    QString _url;
    double _volume = -1;
    qint64 _positionBase = 0;
    qint64 _playingSince = 0;
    std::optional<qint64> _frozenAt;
    int _plays = 0;
    int _stops = 0;
    int _releases = 0;
    int _pauses = 0;
    int _resumes = 0;
};

// Makes FakeStreamPlayers with the script of the moment and remembers each
// one and when (manual clock) it was made.
class FakeStreamPlayers {
public:
    explicit FakeStreamPlayers(ManualTimeSource& clock)
        : _clock(clock)
    {
    }

    FakeStreamPlayer::Script script;

    StreamPlayerFactory factory()
    {
        return [this] {
            auto player = std::make_unique<FakeStreamPlayer>(_clock, script);
            made.append(player.get());
            madeAtMs.append(_clock.elapsedMs());
            return player;
        };
    }

    FakeStreamPlayer* last() const { return made.isEmpty() ? nullptr : made.last().data(); }

    QList<QPointer<FakeStreamPlayer>> made;
    QList<qint64> madeAtMs;

private:
    ManualTimeSource& _clock;
};
