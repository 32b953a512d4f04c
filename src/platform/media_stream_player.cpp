#include "platform/media_stream_player.h"

#include "utils/time_source.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace {

const QString kNoOutput = QStringLiteral("No hay ninguna salida de audio disponible.");
const QString kCannotOpen = QStringLiteral(
    "No se pudo iniciar la reproducción. El servidor puede tener restricciones CORS o la URL no es válida.");
const QString kCancelled = QStringLiteral("Reproduccion cancelada");

} // namespace

MediaStreamPlayer::MediaStreamPlayer(TimeSource& time, OutputCheck hasAudioOutput, QObject* parent)
    : StreamPlayer(parent)
    , _time(time)
    , _hasAudioOutput(std::move(hasAudioOutput))
{
}

MediaStreamPlayer::~MediaStreamPlayer()
{
    if (_player) {
        _player->disconnect(this);
        _player->stop();
    }
}

bool MediaStreamPlayer::hasAudioOutput() const
{
    if (_hasAudioOutput)
        return _hasAudioOutput();
    return !QMediaDevices::audioOutputs().isEmpty();
}

void MediaStreamPlayer::ensurePlayer()
{
    if (_player)
        return;
    _output = new QAudioOutput(this);
    _output->setVolume(float(_volume));
    _player = new QMediaPlayer(this);
    _player->setAudioOutput(_output);
    connect(_player, &QMediaPlayer::playbackStateChanged, this, &MediaStreamPlayer::onPlaybackStateChanged);
    connect(_player, &QMediaPlayer::mediaStatusChanged, this, &MediaStreamPlayer::onMediaStatusChanged);
    connect(_player, &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& text) { onError(text); });
}

void MediaStreamPlayer::setVolume(double volume)
{
    _volume = std::clamp(volume, 0.0, 1.0);
    if (_output)
        _output->setVolume(float(_volume));
}

void MediaStreamPlayer::play(const QString& url, Done done)
{
    if (_released) {
        done(AsyncError::state(kCancelled));
        return;
    }
    // Stations come from the network's list: only web streams are opened,
    // never a local file or another scheme the backend would follow.
    const QUrl source(url, QUrl::StrictMode);
    const QString scheme = source.scheme().toLower();
    if (!source.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || source.host().isEmpty()) {
        emit logLine(QStringLiteral("dirección rechazada"));
        done(AsyncError::state(kCannotOpen));
        return;
    }
    // Qt Multimedia crashes when asked to play with no output at all.
    if (!hasAudioOutput()) {
        done(AsyncError::state(kNoOutput));
        return;
    }
    finishOpening(AsyncError::state(kCancelled));
    ensurePlayer();
    const quint64 round = ++_round;
    _opening = std::move(done);
    emit logLine(QStringLiteral("abriendo ") + url);
    _player->setSource(source);
    _player->play();
    _time.singleShot(kOpenTimeoutMs, this, [this, round] {
        if (round != _round || !_opening)
            return;
        emit logLine(QStringLiteral("sin respuesta del servidor"));
        if (_player)
            _player->stop();
        setState(State::Stopped);
        finishOpening(AsyncError::state(kCannotOpen));
    });
}

void MediaStreamPlayer::finishOpening(std::optional<AsyncError> error)
{
    if (!_opening)
        return;
    Done done = std::move(_opening);
    _opening = {};
    done(std::move(error));
}

void MediaStreamPlayer::stop()
{
    ++_round;
    if (_player && _player->playbackState() != QMediaPlayer::StoppedState) {
        _ownStop = true;
        _player->stop();
        _ownStop = false;
    }
    setState(State::Stopped);
    finishOpening(AsyncError::state(kCancelled));
}

void MediaStreamPlayer::release()
{
    ++_round;
    _released = true;
    if (_player) {
        _player->disconnect(this);
        _player->stop();
        // Possibly inside one of the media player's own signals.
        _player->deleteLater();
        _player = nullptr;
    }
    if (_output) {
        _output->deleteLater();
        _output = nullptr;
    }
    finishOpening(AsyncError::state(kCancelled));
}

void MediaStreamPlayer::pause(Done done)
{
    if (_player)
        _player->pause();
    done(std::nullopt);
}

void MediaStreamPlayer::resume(Done done)
{
    if (!_player || _released) {
        done(AsyncError::state(QStringLiteral("El reproductor ya no existe")));
        return;
    }
    if (!hasAudioOutput()) {
        done(AsyncError::state(kNoOutput));
        return;
    }
    _player->play();
    done(std::nullopt);
}

StreamPlayer::State MediaStreamPlayer::state() const { return _state; }

std::optional<qint64> MediaStreamPlayer::positionMs() const
{
    if (!_player || _released)
        return std::nullopt;
    return _player->position();
}

void MediaStreamPlayer::setState(State state)
{
    if (_state == state)
        return;
    _state = state;
    emit stateChanged(state);
}

void MediaStreamPlayer::ended()
{
    if (_state == State::Completed)
        return;
    emit logLine(QStringLiteral("fin del stream"));
    setState(State::Completed);
    emit completed();
}

void MediaStreamPlayer::onPlaybackStateChanged()
{
    switch (_player->playbackState()) {
    case QMediaPlayer::PlayingState:
        // Still opening: the stream counts as playing once it loaded.
        if (!_opening)
            setState(State::Playing);
        break;
    case QMediaPlayer::PausedState:
        setState(State::Paused);
        break;
    case QMediaPlayer::StoppedState: {
        if (_ownStop || _state == State::Completed || _state == State::Stopped)
            break;
        if (_player->mediaStatus() == QMediaPlayer::EndOfMedia) {
            ended();
            break;
        }
        // The end of media usually follows at once: wait a moment for it,
        // so that one end of stream is one event.
        const quint64 round = _round;
        _time.singleShot(kEndGraceMs, this, [this, round] {
            if (round != _round || _state == State::Completed)
                return;
            setState(State::Stopped);
        });
        break;
    }
    }
}

void MediaStreamPlayer::onMediaStatusChanged()
{
    switch (_player->mediaStatus()) {
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferingMedia:
    case QMediaPlayer::BufferedMedia:
        if (_opening) {
            if (_player->playbackState() == QMediaPlayer::PlayingState)
                setState(State::Playing);
            finishOpening(std::nullopt);
        }
        break;
    case QMediaPlayer::EndOfMedia:
        if (_opening) {
            setState(State::Stopped);
            finishOpening(AsyncError::state(kCannotOpen));
        } else if (!_ownStop) {
            ended();
        }
        break;
    case QMediaPlayer::InvalidMedia:
        onError(QStringLiteral("medio no válido"));
        break;
    default:
        break;
    }
}

void MediaStreamPlayer::onError(const QString& text)
{
    emit logLine(QStringLiteral("error: ") + text);
    if (_opening) {
        if (_player)
            _player->stop();
        setState(State::Stopped);
        finishOpening(AsyncError::state(kCannotOpen));
        return;
    }
    if (_state != State::Completed)
        setState(State::Stopped);
}
