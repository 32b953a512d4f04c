/*
 * Takes one media address from its inputs to something a view can show or play. Set-up freezes the
 * inputs and picks one route: a video or GIF is fetched at once, while a clip gets a player but no
 * bytes until its first toggle. Fetched bytes come back through a callback on this object, and
 * player signals are reduced to a few flags that the view reads through the change signals.
 * Disposal ends all routes, and set-up cannot run after it.
 */
#include "views/media_preview_state.h"

#include "utils/audio_duration.h"
#include "views/media_video_session.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QImageReader>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSize>
#include <QVideoSink>

MediaPreviewState::MediaPreviewState(QObject* parent)
    : MediaPreviewState(RemoteContentFetcher::instance(), parent)
{
}

// The fetcher is held by reference, so it must outlive this object.
MediaPreviewState::MediaPreviewState(RemoteContentFetcher& fetcher, QObject* parent)
    : QObject(parent)
    , _fetcher(fetcher)
{
}

// A second disposal returns at once, so an earlier explicit call does no harm here.
MediaPreviewState::~MediaPreviewState() { dispose(); }

void MediaPreviewState::setUrl(const QString& url)
{
    // After set-up a new address is ignored without a signal, because the fetch and the players
    // already depend on the old one.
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

bool MediaPreviewState::isVideoInitialized() const { return _video && _video->isInitialized(); }

bool MediaPreviewState::isVideoPlaying() const { return _video && _video->isPlaying(); }

qreal MediaPreviewState::videoAspectRatio() const { return _video ? _video->aspectRatio() : 16.0 / 9.0; }

QMediaPlayer* MediaPreviewState::videoController() const { return _video ? _video->player() : nullptr; }

// The output is remembered even before a video exists; _initializeVideo attaches it later. An
// object that is not a QVideoSink is attached as a null sink, though the property still returns
// it.
void MediaPreviewState::setVideoOutput(QObject* output)
{
    if (output == _videoOutput)
        return;
    _videoOutput = output;
    if (_video)
        _video->attach(this, qobject_cast<QVideoSink*>(output));
    emit videoOutputChanged();
}

// With 600 asked, an own width of 480 gives 480 and one of 2000 gives 600. A GIF size not yet
// known has width -1, which also gives 600.
int MediaPreviewState::decodeWidth(int ownWidth, int asked)
{
    return ownWidth > 0 ? qMin(ownWidth, asked) : asked;
}

// Audio is tested before video, as in initState, so an object with both flags set counts as a clip
// in both places. Stills and GIFs share the image page.
QString MediaPreviewState::fullScreenPage() const
{
    if (_isAudio)
        return {};
    return _isVideo ? QStringLiteral("video") : QStringLiteral("image");
}

QObject* MediaPreviewState::createPage(QObject* parent, const QVariantMap& properties)
{
    // There is an engine only when QML created this object or it was given a QML context;
    // otherwise no page can be made.
    QQmlEngine* engine = qmlEngine(this);
    const QString page = fullScreenPage();
    if (!engine || page.isEmpty() || !parent)
        return nullptr;
    const QString file = page == QLatin1String("video") ? QStringLiteral("MediaVideoPage.qml")
                                                        : QStringLiteral("MediaImagePage.qml");
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/qt/qml/Wyrmlight/Controls/") + file));
    QVariantMap initial = properties;
    // Inserted last, so it replaces any "parent" the caller put among the properties.
    initial.insert(QStringLiteral("parent"), QVariant::fromValue(parent));
    QObject* created = component.createWithInitialProperties(initial, engine->rootContext());
    if (!created) {
        qWarning().noquote() << component.errorString();
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(created, QQmlEngine::JavaScriptOwnership);
    return created;
}

QString MediaPreviewState::timeText() const
{
    return formatAudioDuration(_position) + QStringLiteral(" / ") + formatAudioDuration(_duration);
}

// The leading :: picks the free function; without it this method would call itself.
QString MediaPreviewState::formatAudioDuration(qint64 ms) { return ::formatAudioDuration(ms); }

bool MediaPreviewState::hasAudioOutput() { return !QMediaDevices::audioOutputs().isEmpty(); }

void MediaPreviewState::initState()
{
    if (_initialized || _disposed)
        return;
    // Set before the set-up starts, so a listener that calls back in during a signal cannot start
    // it twice.
    _initialized = true;
    if (_isAudio)
        _initializeAudio();
    else if (_isVideo)
        _initializeVideo();
    else if (isGif())
        _initializeGif();
}

void MediaPreviewState::_fetch(RemoteContentFetcher::Kind kind, std::function<void(QByteArray)> done)
{
    RemoteContentFetcher::Request request;
    request.url = QUrl(_url);
    request.kind = kind;
    // This object is the fetch's context: once it is gone the answer is
    // dropped, and a fetch nobody else waits for is abandoned.
    _fetcher.fetch(request, this, [this, done = std::move(done)](const RemoteContentFetcher::Response& r) {
        // The callback runs on failure too, with empty bytes, so each caller can end its loading
        // state in one place.
        done(_disposed || !r.isOk() ? QByteArray() : r.body);
    });
}

void MediaPreviewState::_initializeVideo()
{
    // Stored at once, so that a page opened before the bytes arrive shares it.
    _video = std::make_shared<MediaVideoSession>();
    _videoSubscription = connect(_video.get(), &MediaVideoSession::changed, this, &MediaPreviewState::videoChanged);
    if (_videoOutput)
        _video->attach(this, qobject_cast<QVideoSink*>(_videoOutput.data()));
    // A broken video keeps the progress indicator: nothing else to do.
    _fetch(RemoteContentFetcher::Kind::Media, [this](const QByteArray& bytes) {
        // Disposal clears the session, so an answer that comes later has nothing to fill.
        if (_video)
            _video->setSource(bytes, QUrl(_url));
    });
}

void MediaPreviewState::_initializeGif()
{
    _imageLoading = true;
    emit imageChanged();
    _fetch(RemoteContentFetcher::Kind::Image, [this](const QByteArray& bytes) {
        _imageLoading = false;
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer, "gif");
        // An empty or unreadable buffer gives an invalid size, which counts as an error below. The
        // "GIF8" test accepts both GIF87a and GIF89a and turns away other formats, and the bytes
        // are kept only when every test passes.
        _gifSize = reader.size();
        // What is not a GIF shows the error icon.
        _imageError = bytes.isEmpty() || !_gifSize.isValid() || !bytes.startsWith("GIF8");
        if (!_imageError)
            _gifBytes = bytes;
        emit imageChanged();
    });
}

void MediaPreviewState::toggleVideo()
{
    if (_video)
        _video->toggle();
}

void MediaPreviewState::_initializeAudio()
{
    // Created without a parent, so dispose() has to delete it. The connections are stored so that
    // dispose() can cut them before it stops the player.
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

// Derives both flags afresh from the player, so the order in which its signals arrive does not
// matter. For example, PlayingState with LoadingMedia gives loading; once the status is
// LoadedMedia the same state gives playing; paused or stopped gives neither. An unchanged pair
// emits nothing.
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

void MediaPreviewState::toggleAudio()
{
    // The loading flag covers both the fetch and the player's reading, so repeated taps during a
    // start do nothing.
    if (!_audioPlayer || _isLoadingAudio)
        return;
    if (_isPlaying) {
        _audioPlayer->pause();
        _isPlaying = false;
        emit audioChanged();
        return;
    }
    // Tested before the loading flag is set, so a refused start leaves the clip idle and fetches
    // nothing.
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
    _fetch(RemoteContentFetcher::Kind::Media, [this](const QByteArray& bytes) {
        _audioFetching = false;
        // No buffer is stored on failure, so the next toggle fetches again.
        if (bytes.isEmpty() || !_audioPlayer) {
            _setLoadingAudio(false);
            return;
        }
        // The player does not take ownership of the device, so the buffer is a member and lives as
        // long as the player reads it. It is opened before it is handed over. The address goes
        // along only to describe the source; the data is read from the buffer.
        _audioBytes = std::make_unique<QBuffer>();
        _audioBytes->setData(bytes);
        _audioBytes->open(QIODevice::ReadOnly);
        _audioPlayer->setSourceDevice(_audioBytes.get(), QUrl(_url));
        _startAudio();
    });
}

void MediaPreviewState::_startAudio()
{
    // The device may have gone while the bytes came.
    if (!hasAudioOutput()) {
        // The bytes stay in place, so a later toggle can start without a fetch once a device is
        // back.
        _setLoadingAudio(false);
        return;
    }
    // Made on the first start that finds a device and reused afterwards. As a child of the player
    // it is deleted with it.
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
    // Set first, so an answer arriving later is passed on as empty bytes and initState() refuses
    // to run.
    _disposed = true;
    if (_video) {
        // A full-screen page may still hold the video: it is released when
        // the page lets go too.
        _video->detach(this);
        _video.reset();
    }
    // Cut before the player stops, otherwise stop() would report state changes into an object
    // being taken down.
    for (QMetaObject::Connection* c : { &_positionSubscription, &_durationSubscription, &_stateSubscription,
                                        &_statusSubscription, &_errorSubscription, &_videoSubscription }) {
        if (*c)
            disconnect(*c);
    }
    if (_audioPlayer) {
        _audioPlayer->stop();
        delete _audioPlayer;
        _audioPlayer = nullptr;
        // Already deleted with its parent player; only the pointer is cleared.
        _audioOutput = nullptr;
    }
    // The player reads these: they go after it.
    _audioBytes.reset();
}
