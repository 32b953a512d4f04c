#pragma once

#include "app_export.h"
#include "views/media_preview_state.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>

class MediaVideoSession;
class QVideoSink;

// What the full-screen video page binds to: the preview's own video,
// shared (the page keeps it alive when the row is recycled under it, and
// the row keeps it after the page closed). While the page shows it, the
// picture goes to the page's sink; closing the page pauses the video (the
// inline preview shows a still frame) and gives the picture back.
class APP_EXPORT FullScreenVideoState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Taken once: the preview whose video the page shows.
    Q_PROPERTY(MediaPreviewState* preview READ preview WRITE setPreview NOTIFY previewChanged)
    Q_PROPERTY(QObject* videoOutput READ videoOutput WRITE setVideoOutput NOTIFY videoOutputChanged)
    Q_PROPERTY(bool isVideoInitialized READ isVideoInitialized NOTIFY videoChanged)
    Q_PROPERTY(bool isVideoPlaying READ isVideoPlaying NOTIFY videoChanged)
    Q_PROPERTY(qreal videoAspectRatio READ videoAspectRatio NOTIFY videoChanged)
    // The play/pause button shows: a video that finished its set-up.
    Q_PROPERTY(bool showsButton READ isVideoInitialized NOTIFY videoChanged)

public:
    explicit FullScreenVideoState(QObject* parent = nullptr);
    ~FullScreenVideoState() override;

    MediaPreviewState* preview() const { return _preview; }
    void setPreview(MediaPreviewState* preview);
    QObject* videoOutput() const { return _videoOutput; }
    void setVideoOutput(QObject* output);

    bool isVideoInitialized() const;
    bool isVideoPlaying() const;
    qreal videoAspectRatio() const;

    std::shared_ptr<MediaVideoSession> session() const { return _session; }

    // The button: pauses a playing video, plays a paused one.
    Q_INVOKABLE void toggle();
    // The page closes: the video pauses and goes back to the row (if the
    // row is still there); the page's share is dropped.
    Q_INVOKABLE void close();

signals:
    void previewChanged();
    void videoOutputChanged();
    void videoChanged();

private:
    QPointer<MediaPreviewState> _preview;
    std::shared_ptr<MediaVideoSession> _session;
    QPointer<QObject> _videoOutput;
    QMetaObject::Connection _subscription;
};
