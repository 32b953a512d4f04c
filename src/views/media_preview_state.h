#pragma once

#include "app_export.h"
#include "services/remote_content_fetcher.h"

#include <QBuffer>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <memory>

class MediaVideoSession;
class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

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
// A GIF's bytes come through the fetcher too (kind Image), for a view that
// decodes its frames at a bounded width; a still image is left to the
// view's own network loader.
//
// The video player lives in a MediaVideoSession that the full-screen page
// shares (FullScreenVideoState): it is released when neither holds it.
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
    // Where the video player draws (a QVideoSink) while no full-screen page
    // shows it.
    Q_PROPERTY(QObject* videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)

    // GIF: its bytes once fetched, its own size, and whether they failed.
    Q_PROPERTY(QByteArray gifBytes READ gifBytes NOTIFY imageChanged)
    Q_PROPERTY(bool isImageLoading READ isImageLoading NOTIFY imageChanged)
    Q_PROPERTY(bool hasImageError READ hasImageError NOTIFY imageChanged)
    // The width a GIF is decoded at in the box and on the full-screen page.
    Q_PROPERTY(int gifDecodeWidth READ gifDecodeWidth NOTIFY imageChanged)
    Q_PROPERTY(int gifPageDecodeWidth READ gifPageDecodeWidth NOTIFY imageChanged)
    Q_PROPERTY(QSize gifSize READ gifSize NOTIFY imageChanged)
    // Which page a tap on the box opens: "image", "video" or "" (a clip's
    // row has its own button).
    Q_PROPERTY(QString fullScreenPage READ fullScreenPage NOTIFY inputsChanged)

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

    bool isVideoInitialized() const;
    bool isVideoPlaying() const;
    qreal videoAspectRatio() const;
    QObject* videoOutput() const { return _videoOutput; }
    void setVideoOutput(QObject* output);

    bool isPlaying() const { return _isPlaying; }
    bool isLoadingAudio() const { return _isLoadingAudio; }
    qint64 duration() const { return _duration; }
    qint64 position() const { return _position; }
    QString timeText() const;

    QByteArray gifBytes() const { return _gifBytes; }
    bool isImageLoading() const { return _imageLoading; }
    bool hasImageError() const { return _imageError; }
    QSize gifSize() const { return _gifSize; }
    int gifDecodeWidth() const { return decodeWidth(_gifSize.width(), kGifDecodeWidth); }
    int gifPageDecodeWidth() const { return decodeWidth(_gifSize.width(), kGifPageDecodeWidth); }
    // Pictures are decoded at the asked width, never enlarged: the smaller
    // of the two (the asked one when the own width is unknown).
    static int decodeWidth(int ownWidth, int asked);
    static constexpr int kGifDecodeWidth = 600;
    static constexpr int kGifPageDecodeWidth = 1600;
    static constexpr int kStillDecodeWidth = 300;
    static constexpr int kStillPageMaxSide = 2400;
    QString fullScreenPage() const;

    QMediaPlayer* videoController() const;
    // The shared video (none for other kinds or once disposed).
    std::shared_ptr<MediaVideoSession> videoSession() const { return _video; }
    QMediaPlayer* audioPlayer() const { return _audioPlayer; }

    // A sound device exists to play on.
    static bool hasAudioOutput();

    // Runs the set-up for the kind once: a video gets _initializeVideo, a
    // clip _initializeAudio, an image nothing.
    Q_INVOKABLE void initState();
    // The clip's play/pause; nothing while a start is under way or without
    // a clip player.
    Q_INVOKABLE void toggleAudio();
    // The video's play/pause (the full-screen page's button).
    Q_INVOKABLE void toggleVideo();
    Q_INVOKABLE static QString formatAudioDuration(qint64 ms);
    // Ask the view to push the full-screen pages.
    Q_INVOKABLE void showFullScreenImage() { emit fullScreenImageRequested(); }
    Q_INVOKABLE void showFullScreenVideo() { emit fullScreenVideoRequested(); }
    // Makes the full-screen page `fullScreenPage` names, a child of `parent`
    // (the window's overlay) in the engine's root context: a page made in
    // the row's context would stop answering once the row is recycled.
    // The page belongs to JavaScript and destroys itself when closed.
    Q_INVOKABLE QObject* createPage(QObject* parent, const QVariantMap& properties);
    // Releases the players (the sound stops) and drops the subscriptions.
    Q_INVOKABLE void dispose();

    void classBegin() override { }
    void componentComplete() override { initState(); }

signals:
    void inputsChanged();
    void videoChanged();
    void videoOutputChanged();
    void audioChanged();
    void imageChanged();
    void fullScreenImageRequested();
    void fullScreenVideoRequested();

private:
    void _initializeVideo();
    void _initializeAudio();
    void _initializeGif();
    // Fetches the address's bytes; `done` later gets them, or nothing on
    // any failure.
    void _fetch(RemoteContentFetcher::Kind kind, std::function<void(QByteArray)> done);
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

    std::shared_ptr<MediaVideoSession> _video;
    QPointer<QObject> _videoOutput;

    QByteArray _gifBytes;
    QSize _gifSize;
    bool _imageLoading = false;
    bool _imageError = false;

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
    QMetaObject::Connection _videoSubscription;
};
