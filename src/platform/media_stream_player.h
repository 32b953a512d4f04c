#pragma once

#include "app_export.h"
#include "platform/stream_player.h"

#include <QPointer>

#include <functional>

class QAudioOutput;
class QMediaPlayer;
class TimeSource;

// A network stream over Qt Multimedia (GStreamer on Linux).
//
// Cheap to make: the media player is only built by the first play(). It is
// never asked to play without an audio output (Qt would crash there); such a
// play fails with "No hay ninguna salida de audio disponible.". Only http and
// https addresses are opened.
//
// The backend reports the server closing a stream as "stopped" followed by
// "end of media"; the pair is reported as one Completed, so one end of
// stream makes one reconnect.
class APP_EXPORT MediaStreamPlayer final : public StreamPlayer {
    Q_OBJECT
public:
    // Whether the machine has an audio output right now.
    using OutputCheck = std::function<bool()>;

    // `hasAudioOutput`: empty for the system's list of outputs.
    explicit MediaStreamPlayer(TimeSource& time, OutputCheck hasAudioOutput = {}, QObject* parent = nullptr);
    ~MediaStreamPlayer() override;

    // A stream that neither loads nor fails within this time fails.
    static constexpr qint64 kOpenTimeoutMs = 15'000;
    // How long a stop the player did not ask for waits for the end of media
    // that may follow it.
    static constexpr qint64 kEndGraceMs = 300;

    void setVolume(double volume) override;
    void play(const QString& url, Done done) override;
    void stop() override;
    void release() override;
    void pause(Done done) override;
    void resume(Done done) override;
    State state() const override;
    std::optional<qint64> positionMs() const override;

private:
    bool hasAudioOutput() const;
    void ensurePlayer();
    void finishOpening(std::optional<AsyncError> error);
    void onPlaybackStateChanged();
    void onMediaStatusChanged();
    void onError(const QString& text);
    void setState(State state);
    void ended();

    TimeSource& _time;
    OutputCheck _hasAudioOutput;
    QPointer<QMediaPlayer> _player;
    QPointer<QAudioOutput> _output;
    double _volume = 1.0;
    State _state = State::Stopped;
    Done _opening;
    // Raised by every play, stop and release: late time-outs and grace
    // checks of an earlier one are ignored.
    quint64 _round = 0;
    bool _ownStop = false;
    bool _released = false;
};
