#include "views/media_preview_state.h"

#include "utils/audio_duration.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QSize>
#include <QVideoSink>

MediaPreviewState::MediaPreviewState(QObject* parent)
    : MediaPreviewState(RemoteContentFetcher::instance(), parent)
{
}

MediaPreviewState::MediaPreviewState(RemoteContentFetcher& fetcher, QObject* parent)
    : QObject(parent)
    , _fetcher(fetcher)
{
}

MediaPreviewState::~MediaPreviewState() { dispose(); }

void MediaPreviewState::setUrl(const QString& url)
{
    if (_initialized || url == _url)
        return;
    _url = url;
    emit inputsChanged();
}

void MediaPreviewState::setIsVideo(bool value)
{
    if (_initialized || value == _isVideo)
        return;
    _isVideo = value;
    emit inputsChanged();
}

void MediaPreviewState::setIsAudio(bool value)
{
    if (_initialized || value == _isAudio)
        return;
    _isAudio = value;
    emit inputsChanged();
}

bool MediaPreviewState::isGifAddress(const QString& url, bool isVideo, bool isAudio)
{
    // The whole address is tested: ".gif?x=1" is a still image.
    return !isVideo && !isAudio && url.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive);
}

bool MediaPreviewState::isVideoPlaying() const
{
    return _videoController && _videoController->playbackState() == QMediaPlayer::PlayingState;
}

void MediaPreviewState::setVideoOutput(QObject* output)
{
    if (output == _videoOutput)
        return;
    _videoOutput = output;
    if (_videoController) {
        _videoController->setVideoOutput(output);
        _watchVideoSink();
    }
    emit videoOutputChanged();
}

QString MediaPreviewState::timeText() const
{
    return _formatAudioDuration(_position) + QStringLiteral(" / ") + _formatAudioDuration(_duration);
}

QString MediaPreviewState::_formatAudioDuration(qint64 ms) { return formatAudioDuration(ms); }

bool MediaPreviewState::hasAudioOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }

void MediaPreviewState::initState()
{
    if (_initialized || _disposed)
        return;
    _initialized = true;
    if (_isAudio)
        _initializeAudio();
    else if (_isVideo)
        _initializeVideo();
}

void MediaPreviewState::_fetchInto(std::unique_ptr<QBuffer>& buffer, std::function<void(bool)> done)
{
    RemoteContentFetcher::Request request;
    request.url = QUrl(_url);
    request.kind = RemoteContentFetcher::Kind::Media;
    // This object is the fetch's context: once it is gone the answer is
    // dropped, and a fetch nobody else waits for is abandoned.
    _fetcher.fetch(request, this, [this, &buffer, done = std::move(done)](const RemoteContentFetcher::Response& r) {
        if (_disposed || !r.isOk() || r.body.isEmpty()) {
            done(false);
            return;
        }
        buffer = std::make_unique<QBuffer>();
        buffer->setData(r.body);
        buffer->open(QIODevice::ReadOnly);
        done(true);
    });
}

void MediaPreviewState::_initializeVideo()
{
    // Stored at once, so that a page opened before the bytes arrive shares it.
    _videoController = new QMediaPlayer();
    if (hasAudioOutput()) {
        _videoAudio = new QAudioOutput(_videoController);
        _videoController->setAudioOutput(_videoAudio);
    }
    if (_videoOutput) {
        _videoController->setVideoOutput(_videoOutput.data());
        _watchVideoSink();
    }
    connect(_videoController, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (_isVideoInitialized
            || (status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::BufferedMedia
                && status != QMediaPlayer::BufferingMedia))
            return;
        _isVideoInitialized = true;
        // Paused at the start, the player draws its first frame (a stopped
        // one draws nothing); nothing plays.
        QMetaObject::invokeMethod(
            _videoController, [player = _videoController] { player->pause(); }, Qt::QueuedConnection);
        _updateAspectRatio();
        emit videoChanged();
    });
    connect(_videoController, &QMediaPlayer::metaDataChanged, this, [this] {
        if (_updateAspectRatio())
            emit videoChanged();
    });
    connect(_videoController, &QMediaPlayer::playbackStateChanged, this, &MediaPreviewState::videoChanged);
    // A broken video keeps the progress indicator: nothing else to do.
    _fetchInto(_videoBytes, [this](bool ok) {
        if (ok && _videoController)
            _videoController->setSourceDevice(_videoBytes.get(), QUrl(_url));
    });
}

bool MediaPreviewState::_updateAspectRatio()
{
    // The picture's own size when a frame was drawn, else what the file says.
    QSize size;
    if (QVideoSink* sink = _videoController ? _videoController->videoSink() : nullptr)
        size = sink->videoSize();
    if (size.isEmpty() && _videoController)
        size = _videoController->metaData().value(QMediaMetaData::Resolution).toSize();
    if (size.isEmpty())
        return false;
    const qreal ratio = qreal(size.width()) / size.height();
    if (qFuzzyCompare(ratio, _videoAspectRatio))
        return false;
    _videoAspectRatio = ratio;
    return true;
}

void MediaPreviewState::_watchVideoSink()
{
    disconnect(_sinkSubscription);
    if (QVideoSink* sink = _videoController->videoSink()) {
        // Queued: Qt 6.4's sink says so while it holds the lock that
        // videoSize() takes.
        _sinkSubscription = connect(
            sink, &QVideoSink::videoSizeChanged, this,
            [this] {
                if (_updateAspectRatio())
                    emit videoChanged();
            },
            Qt::QueuedConnection);
    }
    if (_updateAspectRatio())
        emit videoChanged();
}

void MediaPreviewState::toggleVideo()
{
    if (!_videoController || !_isVideoInitialized)
        return;
    if (isVideoPlaying())
        _videoController->pause();
    else if (_videoAudio && hasAudioOutput())
        _videoController->play();
}

void MediaPreviewState::_initializeAudio()
{
    _audioPlayer = new QMediaPlayer();
    _positionSubscription = connect(_audioPlayer, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        _position = ms;
        emit audioChanged();
    });
    _durationSubscription = connect(_audioPlayer, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        _duration = ms;
        emit audioChanged();
    });
    // The player says it plays as soon as it is asked, before it has read
    // the clip: the start is under way until the clip is read too.
    _stateSubscription
        = connect(_audioPlayer, &QMediaPlayer::playbackStateChanged, this, &MediaPreviewState::_audioStateChanged);
    _statusSubscription
        = connect(_audioPlayer, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
              // What cannot be read is stopped: back to idle.
              if (status == QMediaPlayer::InvalidMedia)
                  _audioPlayer->stop();
              _audioStateChanged();
          });
    _errorSubscription = connect(_audioPlayer, &QMediaPlayer::errorOccurred, this, [this] {
        _audioPlayer->stop();
        _audioStateChanged();
    });
    // Played once to its end, never looped.
    _audioPlayer->setLoops(1);
}

void MediaPreviewState::_audioStateChanged()
{
    const QMediaPlayer::MediaStatus status = _audioPlayer->mediaStatus();
    const bool read = status != QMediaPlayer::NoMedia && status != QMediaPlayer::LoadingMedia
        && status != QMediaPlayer::InvalidMedia;
    const bool asked = _audioPlayer->playbackState() == QMediaPlayer::PlayingState
        && _audioPlayer->error() == QMediaPlayer::NoError;
    const bool playing = asked && read;
    const bool loading = asked && !read;
    if (playing == _isPlaying && loading == _isLoadingAudio)
        return;
    _isPlaying = playing;
    _isLoadingAudio = loading;
    emit audioChanged();
}

void MediaPreviewState::_setLoadingAudio(bool loading)
{
    if (loading == _isLoadingAudio)
        return;
    _isLoadingAudio = loading;
    emit audioChanged();
}

void MediaPreviewState::_toggleAudio()
{
    if (!_audioPlayer || _isLoadingAudio)
        return;
    if (_isPlaying) {
        _audioPlayer->pause();
        _isPlaying = false;
        emit audioChanged();
        return;
    }
    if (!hasAudioOutput())
        return;
    _setLoadingAudio(true);
    if (_audioBytes) {
        // The bytes are here: the player resumes where it paused, or starts
        // again after the end.
        _startAudio();
        return;
    }
    if (_audioFetching)
        return;
    _audioFetching = true;
    _fetchInto(_audioBytes, [this](bool ok) {
        _audioFetching = false;
        if (!ok || !_audioPlayer) {
            _setLoadingAudio(false);
            return;
        }
        _audioPlayer->setSourceDevice(_audioBytes.get(), QUrl(_url));
        _startAudio();
    });
}

void MediaPreviewState::_startAudio()
{
    // The device may have gone while the bytes came.
    if (!hasAudioOutput()) {
        _setLoadingAudio(false);
        return;
    }
    if (!_audioOutput) {
        _audioOutput = new QAudioOutput(_audioPlayer);
        _audioPlayer->setAudioOutput(_audioOutput);
    }
    _audioPlayer->play();
    // A player already playing reports no change of state.
    _audioStateChanged();
}

void MediaPreviewState::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    if (_videoController) {
        _videoController->disconnect(this);
        _videoController->stop();
        delete _videoController;
        _videoController = nullptr;
        _videoAudio = nullptr;
    }
    for (QMetaObject::Connection* c : { &_positionSubscription, &_durationSubscription, &_stateSubscription,
                                        &_statusSubscription, &_errorSubscription, &_sinkSubscription }) {
        if (*c)
            disconnect(*c);
    }
    if (_audioPlayer) {
        _audioPlayer->stop();
        delete _audioPlayer;
        _audioPlayer = nullptr;
        _audioOutput = nullptr;
    }
    // The players read these: they go after them.
    _videoBytes.reset();
    _audioBytes.reset();
}
