#pragma once

// The audio player the program's own short sounds go through: one player
// per sound, reused for every play. Each operation that can fail reports
// through its Done (an empty Done is allowed); the real player completes
// each at once, a test's player may hold them back.

#include "app_export.h"
#include "utils/async.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAudioOutput;
class QMediaPlayer;

class APP_EXPORT SoundPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Stops the sound; the next resume starts from the beginning.
    virtual void stop(Done done) = 0;
    // An application asset, named below "assets/" ("sounds/x.mp3"). Fails
    // when the program has no such asset.
    virtual void setSource(const QString& asset, const QString& mimeType, Done done) = 0;
    // 0.0 (silent) to 1.0 (full).
    virtual void setVolume(double volume, Done done) = 0;
    // Starts playing the source. Fails when there is no source or no audio
    // output to play it on.
    virtual void resume(Done done) = 0;
    // Whether the sound starts again each time it reaches its end.
    virtual void setLooping(bool looping, Done done) = 0;
    virtual bool isPlaying() const = 0;

signals:
    // The sound played to its natural end (not when it was stopped).
    void completed();
};

using SoundPlayerFactory = std::function<std::unique_ptr<SoundPlayer>()>;

// An application asset's bytes by its full name ("assets/sounds/x.mp3"),
// or none when the program has no such asset.
using AssetReader = std::function<std::optional<QByteArray>(const QString& assetPath)>;

// The program's own assets, from the resources (":/assets/...").
APP_EXPORT std::optional<QByteArray> readApplicationAsset(const QString& assetPath);

// A player over Qt Multimedia. Nothing is played while the system lists no
// audio output (the media backend would fail hard): resume then fails and
// the sound is simply not heard.
class APP_EXPORT MediaSoundPlayer final : public SoundPlayer {
    Q_OBJECT
public:
    explicit MediaSoundPlayer(QObject* parent = nullptr);
    ~MediaSoundPlayer() override;

    void stop(Done done) override;
    void setSource(const QString& asset, const QString& mimeType, Done done) override;
    void setVolume(double volume, Done done) override;
    void resume(Done done) override;
    void setLooping(bool looping, Done done) override;
    bool isPlaying() const override;

private:
    QMediaPlayer* _player = nullptr; // child
    QAudioOutput* _output = nullptr; // child of the player, made on the first play with an output
    double _volume = 1.0;
    bool _hasSource = false;
    // Set by stop: an end reported after it is not a natural end.
    bool _stopped = true;
};

// Makes MediaSoundPlayers.
APP_EXPORT SoundPlayerFactory mediaSoundPlayerFactory();
