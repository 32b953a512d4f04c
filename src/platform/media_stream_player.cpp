/*
 * Plays one web audio stream through QMediaPlayer and, when it does not open, asks the same
 * address with a plain HTTP request to put the cause into words. play() stores the caller's
 * callback in _opening; the media player's signals, a time-out or the request's answer settle it
 * through finishOpening(). While _opening is set, an error or an end of media counts as a failed
 * opening; afterwards the same signals move _state. Delayed checks remember _round and do nothing
 * once a newer play, stop or release has raised it.
 */
#include "platform/media_stream_player.h"

#include "config/tls_trust.h"
#include "platform/media_tls_trust.h"
#include "utils/time_source.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

namespace {

const QString kNoOutput = StreamPlayer::kNoAudioOutputText;
const QString kCancelled = QStringLiteral("Reproduccion cancelada");

} // namespace

namespace stream_failure {

QString reason(QNetworkReply::NetworkError error, int status, const QByteArray& contentType)
{
    // The status goes first because Qt also reports such answers as network errors: a 404 reads
    // "(error 404)" whether it comes with the headers or with ContentNotFoundError.
    if (status >= 400) {
        const QString code = QStringLiteral(" (error %1)").arg(status);
        if (status == 404 || status == 410)
            return QStringLiteral("la emisora no está en esa dirección") + code;
        if (status == 401 || status == 403)
            return QStringLiteral("el servidor de la emisora no da acceso") + code;
        if (status >= 500)
            return QStringLiteral("el servidor de la emisora tiene un fallo") + code;
        return QStringLiteral("el servidor de la emisora rechazó la petición") + code;
    }
    switch (error) {
    case QNetworkReply::NoError: {
        // Parameters are cut off before comparing: "Text/HTML; charset=utf-8" becomes "text/html".
        // A missing header gives an empty type and falls through to kUnplayable.
        const QByteArray type = contentType.split(';').first().trimmed().toLower();
        if (type == "text/html" || type == "application/xhtml+xml")
            return QStringLiteral("la dirección de la emisora es una página web, no un stream de audio");
        if (type.startsWith("text/"))
            return QStringLiteral("la dirección de la emisora da texto, no un stream de audio");
        // The server answered with something that may well be audio, so the fault is put on the
        // media itself.
        return kUnplayable;
    }
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("no se encuentra el servidor de la emisora");
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("el servidor de la emisora rechaza la conexión");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("el certificado del servidor de la emisora no es de confianza");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return kNoAnswer;
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("el servidor de la emisora cerró la conexión");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return kBadAddress;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("no hay conexión a la red");
    default:
        return QStringLiteral("falló la conexión con el servidor de la emisora");
    }
}

QString openingText(const QString& reason)
{
    return QStringLiteral("No se pudo iniciar la reproducción: ") + reason + QLatin1Char('.');
}

QNetworkReply* explain(QNetworkAccessManager& http, const QUrl& url, TimeSource& time,
                       std::function<void(const QString& reason)> told)
{
    QNetworkRequest request(url);
    request.setSslConfiguration(trustedTlsConfiguration());
    QNetworkReply* reply = http.get(request);
    // One answer: the first of the headers, an error, the end and the
    // time-out. Every connection is the reply's: deleting it ends them.
    auto answered = std::make_shared<bool>(false);
    // Each connection below holds its own copy of this lambda, so the flag is shared through a
    // pointer; a plain captured bool would let every copy answer once.
    auto tell = [reply, answered, told = std::move(told)](const QString& reason) {
        if (*answered)
            return;
        *answered = true;
        // Deleting it ends the request (a stream would go on for ever);
        // not now, as this may run inside one of its own signals.
        reply->disconnect();
        reply->deleteLater();
        told(reason);
    };
    const auto contentType = [reply] { return reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(); };
    const auto status = [reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
    // The headers are enough for an answer. Waiting for finished() would not do, since a live
    // stream has no end.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [tell, status, contentType] {
        // A redirection is followed; its own headers tell nothing.
        if (status() >= 300 && status() < 400)
            return;
        tell(reason(QNetworkReply::NoError, status(), contentType()));
    });
    QObject::connect(reply, &QNetworkReply::errorOccurred, reply,
                     [tell, status, contentType](QNetworkReply::NetworkError error) {
                         tell(reason(error, status(), contentType()));
                     });
    // Covers a reply that ends without having told anything through its headers or an error.
    QObject::connect(reply, &QNetworkReply::finished, reply,
                     [reply, tell, status, contentType] { tell(reason(reply->error(), status(), contentType())); });
    time.singleShot(MediaStreamPlayer::kProbeTimeoutMs, reply, [tell] { tell(kNoAnswer); });
    return reply;
}

} // namespace stream_failure

MediaStreamPlayer::MediaStreamPlayer(TimeSource& time, OutputCheck hasAudioOutput, QObject* parent)
    : StreamPlayer(parent)
    , _time(time)
    , _hasAudioOutput(std::move(hasAudioOutput))
{
}

MediaStreamPlayer::~MediaStreamPlayer()
{
    // No listener is told, because a queued call could not outlive this object. The player's
    // signals are cut before stop() so that none of them reaches a half-destroyed object.
    cancelProbe(false);
    if (_player) {
        _player->disconnect(this);
        _player->stop();
    }
}

bool MediaStreamPlayer::hasAudioOutput() const
{
    // Asked afresh rather than remembered, as outputs can come and go while the program runs.
    if (_hasAudioOutput)
        return _hasAudioOutput();
    return !QMediaDevices::audioOutputs().isEmpty();
}

void MediaStreamPlayer::ensurePlayer()
{
    if (_player)
        return;
    _output = new QAudioOutput(this);
    // A volume set before the first play() was only kept in _volume; it is applied here, before
    // any sound.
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
    // Out of range values are pulled in: 1.4 becomes 1.0 and -0.2 becomes 0.0.
    _volume = std::clamp(volume, 0.0, 1.0);
    if (_output)
        _output->setVolume(float(_volume));
}

void MediaStreamPlayer::play(const QString& url, Done done)
{
    // The refusals from here to the output check return before anything is touched, so a bad
    // address leaves a stream that is already playing alone.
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
        done(AsyncError::state(stream_failure::openingText(stream_failure::kBadAddress)));
        return;
    }
    // Qt Multimedia crashes when asked to play with no output at all.
    if (!hasAudioOutput()) {
        done(AsyncError::state(kNoOutput));
        return;
    }
    // The earlier opening hears its cancellation before _opening is overwritten; otherwise its
    // caller would never get an answer.
    finishOpening(AsyncError::state(kCancelled));
    // GStreamer fetches the stream itself: it gets the same trust first.
    QString trustError;
    if (!media_tls::installTrust(&trustError))
        emit logLine(QStringLiteral("certificados: ") + trustError);
    ensurePlayer();
    // Round, callback and address are set before setSource(), which may signal at once: without
    // _opening, an early error would be handled as that of a stream already running, and the
    // caller would not hear it.
    const quint64 round = ++_round;
    _opening = std::move(done);
    _source = source;
    emit logLine(QStringLiteral("abriendo ") + url);
    _player->setSource(source);
    _player->play();
    _time.singleShot(kOpenTimeoutMs, this, [this, round] {
        // A probe under way will settle the opening itself. If the stream fails after 14 s, the
        // check at 15 s leaves it alone and the probe answers by 22 s at the latest.
        if (round != _round || !_opening || _probe)
            return;
        emit logLine(QStringLiteral("sin respuesta del servidor"));
        if (_player)
            _player->stop();
        setState(State::Stopped);
        finishOpening(AsyncError::state(stream_failure::openingText(stream_failure::kSilent)));
    });
}

void MediaStreamPlayer::failOpening()
{
    // One failure can arrive both as an error and as InvalidMedia; the second finds the probe
    // running and is ignored.
    if (!_opening || _probe)
        return;
    if (_player)
        _player->stop();
    setState(State::Stopped);
    // _opening stays set while the probe runs, so the caller hears nothing until the reason is
    // known. If a stop or release comes first, it answers the caller and raises _round, and the
    // late reason is dropped.
    const quint64 round = _round;
    probe([this, round](const QString& reason) {
        if (round != _round)
            return;
        emit logLine(QStringLiteral("causa: ") + reason);
        finishOpening(AsyncError::state(stream_failure::openingText(reason)));
    });
}

void MediaStreamPlayer::probe(std::function<void(const QString& reason)> told)
{
    if (!_probeHttp)
        _probeHttp = new QNetworkAccessManager(this);
    _probeTold = std::move(told);
    _probe = stream_failure::explain(*_probeHttp, _source, _time, [this](const QString& reason) {
        // Both members are cleared before the listener runs, so that it may start another play or
        // probe.
        _probe = nullptr;
        if (auto told = std::exchange(_probeTold, {}))
            told(reason);
    });
}

void MediaStreamPlayer::cancelProbe(bool tell)
{
    if (_probe) {
        // Disconnected first, so that ending the request is not itself reported as a reason.
        _probe->disconnect();
        _probe->deleteLater();
        _probe = nullptr;
    }
    auto told = std::exchange(_probeTold, {});
    // Told on the loop, never inside the stop or release that ended it; a
    // player deleted meanwhile tells nobody.
    if (told && tell)
        QMetaObject::invokeMethod(
            this, [told = std::move(told)] { told(QString()); }, Qt::QueuedConnection);
}

void MediaStreamPlayer::finishOpening(std::optional<AsyncError> error)
{
    if (!_opening)
        return;
    // Moved out before the call, because the callback may start a new play() that fills _opening
    // again; clearing it afterwards would lose that one.
    Done done = std::move(_opening);
    _opening = {};
    done(std::move(error));
}

void MediaStreamPlayer::stop()
{
    // Raised first, which voids the open time-out and any grace check still pending.
    ++_round;
    cancelProbe(true);
    if (_player && _player->playbackState() != QMediaPlayer::StoppedState) {
        // QMediaPlayer can signal from inside stop(). The flag keeps those signals from being
        // taken for the server's end of stream; the state is set once, below.
        _ownStop = true;
        _player->stop();
        _ownStop = false;
    }
    setState(State::Stopped);
    // Answered last, so the callback already sees the Stopped state.
    finishOpening(AsyncError::state(kCancelled));
}

void MediaStreamPlayer::release()
{
    // Final: nothing sets _released back, and later play() and resume() calls fail. The signals
    // are cut before the player stops, so no stateChanged is emitted and state() keeps its last
    // value.
    ++_round;
    _released = true;
    cancelProbe(true);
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
    // Succeeds even when there is no player, as there is then nothing to pause.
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
    // Continues with the source already set and without a new opening, so Playing is reported by
    // onPlaybackStateChanged(). The success below only means that the request was passed on.
    _player->play();
    done(std::nullopt);
}

void MediaStreamPlayer::explainFailure(std::function<void(const QString& text)> told)
{
    // The answer is empty, and given at once, after a release, before any address was opened, or
    // while another probe runs, since _probeTold holds a single listener.
    if (_released || _source.isEmpty() || _probe) {
        told(QString());
        return;
    }
    const quint64 round = _round;
    probe([this, round, told = std::move(told)](const QString& reason) {
        // A reason found for an earlier round would describe a stream that is no longer the
        // current one.
        told(round == _round ? stream_failure::openingText(reason) : QString());
    });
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
    // Stored before the signal, so listeners that call state() see the new value; setting the same
    // state again emits nothing.
    _state = state;
    emit stateChanged(state);
}

void MediaStreamPlayer::ended()
{
    // Reached from both the stopped signal and the end of media; the Completed state lets only the
    // first through.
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
        // Stops that stop() makes, or that follow a state already final, need no event.
        if (_ownStop || _state == State::Completed || _state == State::Stopped)
            break;
        if (_player->mediaStatus() == QMediaPlayer::EndOfMedia) {
            ended();
            break;
        }
        // The end of media usually follows at once: wait a moment for it,
        // so that one end of stream is one event.
        const quint64 round = _round;
        // Playing, then stopped, then end of media 20 ms later: ended() reports Completed and this
        // check finds it and returns. With no end of media, Stopped is reported after 300 ms.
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
            // PlayingState may have come before the load and been held back, so it is made up for
            // here. If it comes later, _opening is empty by then and onPlaybackStateChanged()
            // reports it.
            if (_player->playbackState() == QMediaPlayer::PlayingState)
                setState(State::Playing);
            finishOpening(std::nullopt);
        }
        break;
    case QMediaPlayer::EndOfMedia:
        if (_opening) {
            // A stream that ends before it loaded never played, so it is a failure and not a
            // completion.
            failOpening();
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
        failOpening();
        return;
    }
    // An error that trails the end of the stream must not turn Completed into Stopped.
    if (_state != State::Completed)
        setState(State::Stopped);
}
