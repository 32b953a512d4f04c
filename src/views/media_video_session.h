#pragma once

#include "app_export.h"

#include <QBuffer>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVideoFrame>

#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;

// One video's player and the bytes it reads, shared by whoever shows it:
// the inline preview and, while it is open, the full-screen page. Each
// holds a shared pointer; the player is released when the last one lets go
// (a flood can recycle the row while the page is open, and the page keeps
// playing; the row can come back after the page closed).
//
// The picture goes to one sink at a time: the one attached last. When a
// holder detaches, the picture goes back to the one before it, which is
// given the last frame at once (a paused player sends no new one).
class APP_EXPORT MediaVideoSession : public QObject {
    Q_OBJECT

public:
    explicit MediaVideoSession(QObject* parent = nullptr);
    ~MediaVideoSession() override;

    // Hands the bytes to the player; a session given none stays not
    // initialised.
    void setSource(const QByteArray& bytes, const QUrl& url);

    QMediaPlayer* player() const { return _player; }
    bool isInitialized() const { return _initialized; }
    bool isPlaying() const;
    // Width / height of the picture; 16/9 until it is known.
    qreal aspectRatio() const { return _aspectRatio; }

    // Plays a paused video, pauses a playing one; nothing before the set-up
    // ended, nor without a sound device to play on.
    void toggle();
    void pause();

    // The picture goes to `sink` (for `holder`) until another is attached
    // or this one detaches. A holder attaches one sink at a time.
    void attach(QObject* holder, QVideoSink* sink);
    void detach(QObject* holder);
    QVideoSink* currentSink() const;
    // The picture shown last (invalid before the first one).
    QVideoFrame lastFrame() const;

signals:
    // Initialised, playing or aspect ratio changed.
    void changed();

private:
    void _route();
    bool _updateAspectRatio();

    QMediaPlayer* _player = nullptr; // owned
    QAudioOutput* _audio = nullptr;  // child of the player
    std::unique_ptr<QBuffer> _bytes;
    bool _initialized = false;
    qreal _aspectRatio = 16.0 / 9.0;

    struct Attachment {
        QPointer<QObject> holder;
        QPointer<QVideoSink> sink;
    };
    QList<Attachment> _sinks;
    QPointer<QVideoSink> _routed;
    // Written on the thread that hands the frames over, as the sink gets
    // them, so a sink attached at any later moment is given that picture.
    mutable QMutex _frameMutex;
    QVideoFrame _lastFrame;
    QMetaObject::Connection _frameSubscription;
};
