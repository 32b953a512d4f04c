#pragma once

#include "app_export.h"
#include "services/remote_content_fetcher.h"

#include <QBuffer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QAudioOutput;
class QMediaPlayer;

// The state of one inline media preview (an image, a GIF, a video or a voice
// clip named in a message) and the players it owns.
//
// The players never reach the network themselves: the bytes come through the
// remote-content fetcher (kind Media: HTTPS only, public addresses, at most
// kMediaMaxBytes) into a buffer held here, and the player reads that buffer
// (QMediaPlayer::setSourceDevice). Nothing is fetched for a video or a clip
// until the view asks for it: a video at set-up (its first frame is the
// preview), a clip on its first start.
//
// Nothing plays without an audio output: with no sound device the platform's
// player fails hard, so a start is refused while QMediaDevices lists none.
//
// Set-up runs once, when the view has set its inputs (componentComplete, or
// initState() outside QML); the players live until dispose() or the
// destructor, whichever comes first. Failures are never reported outward:
// a video stays not initialised, a clip goes back to idle.
class APP_EXPORT MediaPreviewState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Inputs, fixed once set-up ran.
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY inputsChanged)
    Q_PROPERTY(bool isVideo READ isVideo WRITE setIsVideo NOTIFY inputsChanged)
    Q_PROPERTY(bool isAudio READ isAudio WRITE setIsAudio NOTIFY inputsChanged)
    // Neither video nor clip, and the lower-cased address ends with ".gif".
    Q_PROPERTY(bool isGif READ isGif NOTIFY inputsChanged)

    // Video.
    Q_PROPERTY(bool isVideoInitialized READ isVideoInitialized NOTIFY videoChanged)
    Q_PROPERTY(bool isVideoPlaying READ isVideoPlaying NOTIFY videoChanged)
    // Width / height of the video's picture; 16/9 until it is known.
    Q_PROPERTY(qreal videoAspectRatio READ videoAspectRatio NOTIFY videoChanged)
    // Where the video player draws (a VideoOutput or a QVideoSink). The
    // full-screen page takes it over and gives it back.
    Q_PROPERTY(QObject* videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)

    // Voice clip.
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY audioChanged)
    Q_PROPERTY(bool isLoadingAudio READ isLoadingAudio NOTIFY audioChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY audioChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY audioChanged)
    // "m:ss / m:ss": the position and the total.
    Q_PROPERTY(QString timeText READ timeText NOTIFY audioChanged)

public:
    explicit MediaPreviewState(QObject* parent = nullptr);
    explicit MediaPreviewState(RemoteContentFetcher& fetcher, QObject* parent = nullptr);
    ~MediaPreviewState() override;

    QString url() const { return _url; }
    void setUrl(const QString& url);
    bool isVideo() const { return _isVideo; }
    void setIsVideo(bool value);
    bool isAudio() const { return _isAudio; }
    void setIsAudio(bool value);
    bool isGif() const { return isGifAddress(_url, _isVideo, _isAudio); }
    static bool isGifAddress(const QString& url, bool isVideo, bool isAudio);

    bool isVideoInitialized() const { return _isVideoInitialized; }
    bool isVideoPlaying() const;
    qreal videoAspectRatio() const { return _videoAspectRatio; }
    QObject* videoOutput() const { return _videoOutput; }
    void setVideoOutput(QObject* output);

    bool isPlaying() const { return _isPlaying; }
    bool isLoadingAudio() const { return _isLoadingAudio; }
    qint64 duration() const { return _duration; }
    qint64 position() const { return _position; }
    QString timeText() const;

    QMediaPlayer* videoController() const { return _videoController; }
    QMediaPlayer* audioPlayer() const { return _audioPlayer; }

    // A sound device exists to play on.
    static bool hasAudioOutput();

    // Runs the set-up for the kind once: a video gets _initializeVideo, a
    // clip _initializeAudio, an image nothing.
    Q_INVOKABLE void initState();
    // The clip's play/pause; nothing while a start is under way or without
    // a clip player.
    Q_INVOKABLE void _toggleAudio();
    // The video's play/pause (the full-screen page's button).
    Q_INVOKABLE void toggleVideo();
    Q_INVOKABLE static QString _formatAudioDuration(qint64 ms);
    // Ask the view to push the full-screen pages.
    Q_INVOKABLE void _showFullScreenImage() { emit fullScreenImageRequested(); }
    Q_INVOKABLE void _showFullScreenVideo() { emit fullScreenVideoRequested(); }
    // Releases the players (the sound stops) and drops the subscriptions.
    Q_INVOKABLE void dispose();

    void classBegin() override { }
    void componentComplete() override { initState(); }

signals:
    void inputsChanged();
    void videoChanged();
    void videoOutputChanged();
    void audioChanged();
    void fullScreenImageRequested();
    void fullScreenVideoRequested();

private:
    void _initializeVideo();
    void _initializeAudio();
    // Fetches the address's bytes into `buffer`; `done(ok)` later.
    void _fetchInto(std::unique_ptr<QBuffer>& buffer, std::function<void(bool)> done);
    // True when the ratio changed.
    bool _updateAspectRatio();
    // Follows the size of the picture in the current video output.
    void _watchVideoSink();
    void _setLoadingAudio(bool loading);
    // Playing and loading from what the player says of its state and clip.
    void _audioStateChanged();
    void _startAudio();

    RemoteContentFetcher& _fetcher;
    QString _url;
    bool _isVideo = false;
    bool _isAudio = false;
    bool _initialized = false;
    bool _disposed = false;

    QMediaPlayer* _videoController = nullptr; // owned
    QAudioOutput* _videoAudio = nullptr;      // child of the video player
    std::unique_ptr<QBuffer> _videoBytes;
    bool _isVideoInitialized = false;
    qreal _videoAspectRatio = 16.0 / 9.0;
    QPointer<QObject> _videoOutput;
    QMetaObject::Connection _sinkSubscription;

    QMediaPlayer* _audioPlayer = nullptr; // owned
    QAudioOutput* _audioOutput = nullptr; // child of the audio player
    std::unique_ptr<QBuffer> _audioBytes;
    bool _audioFetching = false;
    bool _isPlaying = false;
    bool _isLoadingAudio = false;
    qint64 _duration = 0;
    qint64 _position = 0;
    QMetaObject::Connection _positionSubscription;
    QMetaObject::Connection _durationSubscription;
    QMetaObject::Connection _stateSubscription;
    QMetaObject::Connection _statusSubscription;
    QMetaObject::Connection _errorSubscription;
};
