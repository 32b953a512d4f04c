#include "views/media_video_session.h"

#include "views/media_preview_state.h"

#include <QAudioOutput>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QSize>
#include <QVideoSink>

MediaVideoSession::MediaVideoSession(QObject* parent)
    : QObject(parent)
    , _player(new QMediaPlayer())
{
    if (MediaPreviewState::hasAudioOutput()) {
        _audio = new QAudioOutput(_player);
        _player->setAudioOutput(_audio);
    }
    connect(_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (_initialized
            || (status != QMediaPlayer::LoadedMedia && status != QMediaPlayer::BufferedMedia
                && status != QMediaPlayer::BufferingMedia))
            return;
        _initialized = true;
        // Paused at the start, the player draws its first frame (a stopped
        // one draws nothing); nothing plays.
        QMetaObject::invokeMethod(
            _player, [player = _player] { player->pause(); }, Qt::QueuedConnection);
        _updateAspectRatio();
        emit changed();
    });
    connect(_player, &QMediaPlayer::metaDataChanged, this, [this] {
        if (_updateAspectRatio())
            emit changed();
    });
    connect(_player, &QMediaPlayer::playbackStateChanged, this, &MediaVideoSession::changed);
}

MediaVideoSession::~MediaVideoSession()
{
    disconnect(_frameSubscription);
    _player->disconnect(this);
    _player->stop();
    // The player reads the buffer: it goes first.
    delete _player;
    _bytes.reset();
}

void MediaVideoSession::setSource(const QByteArray& bytes, const QUrl& url)
{
    if (_bytes || bytes.isEmpty())
        return;
    _bytes = std::make_unique<QBuffer>();
    _bytes->setData(bytes);
    _bytes->open(QIODevice::ReadOnly);
    _player->setSourceDevice(_bytes.get(), url);
}

bool MediaVideoSession::isPlaying() const { return _player->playbackState() == QMediaPlayer::PlayingState; }

void MediaVideoSession::toggle()
{
    if (!_initialized)
        return;
    if (isPlaying())
        _player->pause();
    else if (_audio && MediaPreviewState::hasAudioOutput())
        _player->play();
}

void MediaVideoSession::pause()
{
    if (isPlaying())
        _player->pause();
}

void MediaVideoSession::attach(QObject* holder, QVideoSink* sink)
{
    _sinks.removeIf([holder](const Attachment& a) { return !a.holder || a.holder == holder; });
    if (sink)
        _sinks.append({ holder, sink });
    _route();
}

void MediaVideoSession::detach(QObject* holder)
{
    _sinks.removeIf([holder](const Attachment& a) { return !a.holder || a.holder == holder; });
    _route();
}

QVideoSink* MediaVideoSession::currentSink() const { return _routed; }

void MediaVideoSession::_route()
{
    QVideoSink* target = nullptr;
    for (auto it = _sinks.crbegin(); it != _sinks.crend(); ++it) {
        if (it->holder && it->sink) {
            target = it->sink;
            break;
        }
    }
    if (target == _routed && target == _player->videoSink())
        return;
    disconnect(_frameSubscription);
    _routed = target;
    _player->setVideoSink(target);
    if (!target)
        return;
    // The picture shown so far goes along: a paused player sends no frame.
    const QVideoFrame shown = lastFrame();
    if (shown.isValid())
        target->setVideoFrame(shown);
    // Frames may be handed over on the player's own thread. Each is kept at
    // once, there: were it kept later on this thread, a sink attached in
    // between would miss the picture the old one already shows. The size
    // is looked at here.
    _frameSubscription = connect(
        target, &QVideoSink::videoFrameChanged, this,
        [this](const QVideoFrame& frame) {
            if (!frame.isValid())
                return;
            {
                QMutexLocker lock(&_frameMutex);
                _lastFrame = frame;
            }
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (_updateAspectRatio())
                        emit changed();
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

QVideoFrame MediaVideoSession::lastFrame() const
{
    QMutexLocker lock(&_frameMutex);
    return _lastFrame;
}

bool MediaVideoSession::_updateAspectRatio()
{
    // The picture's own size when a frame was drawn, else what the file says.
    const QVideoFrame shown = lastFrame();
    QSize size = shown.isValid() ? shown.size() : QSize();
    if (size.isEmpty())
        size = _player->metaData().value(QMediaMetaData::Resolution).toSize();
    if (size.isEmpty())
        return false;
    const qreal ratio = qreal(size.width()) / size.height();
    if (qFuzzyCompare(ratio, _aspectRatio))
        return false;
    _aspectRatio = ratio;
    return true;
}
