/*
 * Plays one video clip from the resources and signals when it is over. start() arms the safety
 * timer, checks the resource, wires up the player and sets its source; playback begins once the
 * player reports the media loaded. The end of the video, errors, a tap and the timer all lead to
 * _finish(), which emits done() and stops nothing itself. The clip name and volume are read in
 * start(), so set them before it.
 */
#include "screens/effects/scares/clip_event.h"

#include "providers/provider_scope.h"
#include "utils/time_source.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSize>
#include <QUrl>
#include <QVideoSink>

ClipEvent::ClipEvent(ProviderScope& scope, QObject* parent)
    : QObject(parent)
    , _scope(scope)
{
}

ClipEvent::~ClipEvent()
{
    if (_safetyTimer)
        _safetyTimer->stop();
    if (_player) {
        // Disconnecting comes before stop(), so that a status change caused by stopping cannot
        // call back into an object being destroyed.
        _player->disconnect(this);
        _player->stop();
    }
}

void ClipEvent::setClip(const QString& clip)
{
    if (_clip == clip)
        return;
    _clip = clip;
    emit clipChanged();
}

void ClipEvent::setSoft(bool soft)
{
    if (_soft == soft)
        return;
    _soft = soft;
    emit softChanged();
}

QObject* ClipEvent::videoSink() const { return _sink; }

void ClipEvent::setVideoSink(QObject* sink)
{
    auto* videoSink = qobject_cast<QVideoSink*>(sink);
    if (_sink == videoSink)
        return;
    if (_sink)
        _sink->disconnect(this);
    _sink = videoSink;
    if (_sink)
        // Queued: the sink announces the size while it holds its own lock,
        // which asking it for the size would take again.
        connect(_sink, &QVideoSink::videoSizeChanged, this, &ClipEvent::_takeVideoSize, Qt::QueuedConnection);
    // The sink may arrive before or after start(): here it reaches a running player, and start()
    // hands over one set earlier.
    if (_player)
        _player->setVideoSink(_sink);
    emit videoSinkChanged();
}

QString ClipEvent::resourcePath(const QString& clip)
{
    return QStringLiteral(":/assets/video/clip_") + clip + QStringLiteral(".mp4");
}

void ClipEvent::start()
{
    if (_started)
        return;
    _started = true;
    // No clip stays longer than this, whatever the player does.
    _safetyTimer = _scope.time().createTimer();
    _safetyTimer->setSingleShot(true);
    _safetyTimer->setCallback([this] { _finish(); });
    _safetyTimer->start(kSafetyMs);

    const QString path = resourcePath(_clip);
    if (_clip.isEmpty() || !QFileInfo(path).isFile()) {
        // Queued, so done() does not fire while the caller is still inside start().
        _finishLater();
        return;
    }
    _player = new QMediaPlayer(this);
    // The media backend must never be given an output that is not there.
    if (!QMediaDevices::audioOutputs().isEmpty()) {
        auto* output = new QAudioOutput(QMediaDevices::defaultAudioOutput(), _player);
        output->setVolume(float(_soft ? kSoftVolume : kFullVolume));
        _player->setAudioOutput(output);
    }
    if (_sink)
        _player->setVideoSink(_sink);
    connect(_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        switch (status) {
        case QMediaPlayer::LoadedMedia:
            // The loaded status can come again, for instance after a stop; the flag keeps that
            // from restarting the video.
            if (!_ready) {
                _ready = true;
                emit readyChanged();
                _player->play();
            }
            break;
        case QMediaPlayer::EndOfMedia:
        case QMediaPlayer::InvalidMedia:
            _finish();
            break;
        default:
            break;
        }
    });
    connect(_player, &QMediaPlayer::errorOccurred, this, [this] { _finish(); });
    // Set last, once outputs and connections are in place, so that no early status or error is
    // missed.
    _player->setSource(QUrl(QStringLiteral("qrc") + path));
}

void ClipEvent::dismiss() { _finish(); }

void ClipEvent::_finish() { emit done(); }

void ClipEvent::_finishLater()
{
    QMetaObject::invokeMethod(this, &ClipEvent::_finish, Qt::QueuedConnection);
}

void ClipEvent::_takeVideoSize()
{
    // The call was queued, so the sink may have been destroyed or cleared since.
    if (!_sink)
        return;
    const QSize size = _sink->videoSize();
    // A 1920 x 1080 video gives about 1.78; a height of 0 gives 0 and so falls back to the
    // default.
    const qreal aspect = size.height() > 0 ? qreal(size.width()) / size.height() : 0;
    // A size too thin to be a picture keeps the default.
    const qreal next = aspect > 0.1 ? aspect : kDefaultAspect;
    if (qFuzzyCompare(next, _aspect))
        return;
    _aspect = next;
    emit aspectRatioChanged();
}
