#pragma once

#include "app_export.h"
#include "utils/async.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The audio player operations the radio needs for one network stream.
// MediaStreamPlayer plays over Qt Multimedia; tests script a fake one.
//
// A player plays at most one source in its life: the radio makes a new one
// for every start and drops it after stop() and release().
class APP_EXPORT StreamPlayer : public QObject {
    Q_OBJECT
public:
    enum class State {
        Stopped,
        Playing,
        Paused,
        // The stream came to its end (the server closed it).
        Completed,
    };
    Q_ENUM(State)

    using QObject::QObject;

    // The text of a start without any audio output: not the station's fault.
    static inline const QString kNoAudioOutputText = QStringLiteral("No hay ninguna salida de audio disponible.");

    // 0.0 to 1.0.
    virtual void setVolume(double volume) = 0;
    // Opens `url` and starts playing it. `done` runs once: without an error
    // when the player has taken the stream (it may still be buffering),
    // else with the text to show. A player that cannot reach the stream
    // must end `done` with an error rather than never.
    virtual void play(const QString& url, Done done) = 0;
    // Neither fails; both may be called on a player that never played.
    virtual void stop() = 0;
    // Gives the platform's resources back; the player plays no more.
    virtual void release() = 0;
    virtual void pause(Done done) = 0;
    // Plays on from a pause or a stall.
    virtual void resume(Done done) = 0;

    // Why the stream stopped on its own or did not open, as the text to
    // show ("No se pudo iniciar la reproducción: …"), told once, later on
    // the event loop or at once; empty when the player cannot tell.
    virtual void explainFailure(std::function<void(const QString& text)> told) { told(QString()); }

    virtual State state() const = 0;
    // Playback position in milliseconds, none when the player cannot tell.
    virtual std::optional<qint64> positionMs() const = 0;

    // "stopped", "playing", "paused", "completed": for diagnostics and for
    // the error texts of a start that does not play.
    static QString stateName(State state)
    {
        switch (state) {
        case State::Stopped:
            return QStringLiteral("stopped");
        case State::Playing:
            return QStringLiteral("playing");
        case State::Paused:
            return QStringLiteral("paused");
        case State::Completed:
            return QStringLiteral("completed");
        }
        return {};
    }

signals:
    void stateChanged(StreamPlayer::State state);
    // The end of the stream: emitted once per end, after stateChanged(Completed).
    void completed();
    // Diagnostic lines.
    void logLine(const QString& line);
};

using StreamPlayerFactory = std::function<std::unique_ptr<StreamPlayer>()>;
