/*
 * Plays short sounds from the program's resources through one QMediaPlayer. `setSource` checks and
 * sets the asset, `resume` makes the audio output when first needed and starts playback, and
 * `stop` ends it. `_volume` and `_hasSource` hold what `resume` needs, so the volume may be set
 * before an output exists. Each operation calls its Done before it returns, through `finish`.
 */
#include "platform/sound_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <algorithm>

namespace {

void finish(const Done& done, std::optional<AsyncError> error = std::nullopt)
{
    if (done)
        done(std::move(error));
}

QString resourcePath(const QString& assetPath) { return QStringLiteral(":/") + assetPath; }

} // namespace

std::optional<QByteArray> readApplicationAsset(const QString& assetPath)
{
    const QString path = resourcePath(assetPath);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

MediaSoundPlayer::MediaSoundPlayer(QObject* parent)
    : SoundPlayer(parent)
    , _player(new QMediaPlayer(this))
{
    connect(_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia && !_stopped)
            emit completed();
    });
}

MediaSoundPlayer::~MediaSoundPlayer()
{
    // Set first, so that a status change during `stop` emits no `completed` from a player being
    // destroyed.
    _stopped = true;
    _player->stop();
}

void MediaSoundPlayer::stop(Done done)
{
    _stopped = true;
    _player->stop();
    finish(done);
}

void MediaSoundPlayer::setSource(const QString& asset, const QString& /*mimeType: the backend finds it out*/,
                                 Done done)
{
    const QString path = resourcePath(QStringLiteral("assets/") + asset);
    if (!QFileInfo(path).isFile()) {
        // A failed change also drops the former source, so that the next `resume` fails rather
        // than playing the old sound.
        _hasSource = false;
        _player->setSource(QUrl());
        finish(done, AsyncError::state(QStringLiteral("no such sound asset: ") + asset));
        return;
    }
    // The media player takes a URL: "sounds/x.mp3" is checked as ":/assets/sounds/x.mp3" and
    // played as "qrc:/assets/sounds/x.mp3".
    _player->setSource(QUrl(QStringLiteral("qrc") + path));
    _hasSource = true;
    finish(done);
}

void MediaSoundPlayer::setVolume(double volume, Done done)
{
    // Out-of-range values are pulled in, so 1.5 is kept as 1.0; `resume` applies the kept value to
    // an output made later.
    _volume = std::clamp(volume, 0.0, 1.0);
    if (_output)
        _output->setVolume(float(_volume));
    finish(done);
}

void MediaSoundPlayer::resume(Done done)
{
    if (!_hasSource) {
        finish(done, AsyncError::state(QStringLiteral("no sound source")));
        return;
    }
    // Never start the backend without a device: it crashes.
    if (QMediaDevices::audioOutputs().isEmpty()) {
        finish(done, AsyncError::state(QStringLiteral("no audio output")));
        return;
    }
    if (!_output) {
        _output = new QAudioOutput(QMediaDevices::defaultAudioOutput(), _player);
        _player->setAudioOutput(_output);
    } else if (_output->device().isNull()) {
        // The output was made while the device list was changing.
        _output->setDevice(QMediaDevices::defaultAudioOutput());
    }
    _output->setVolume(float(_volume));
    // Cleared before `play`, or the end of this run would be taken for a stopped one and
    // `completed` would not come.
    _stopped = false;
    _player->play();
    finish(done);
}

void MediaSoundPlayer::setLooping(bool looping, Done done)
{
    _player->setLoops(looping ? QMediaPlayer::Infinite : QMediaPlayer::Once);
    finish(done);
}

bool MediaSoundPlayer::isPlaying() const { return _player->playbackState() == QMediaPlayer::PlayingState; }

SoundPlayerFactory mediaSoundPlayerFactory()
{
    return [] { return std::make_unique<MediaSoundPlayer>(); };
}
