#pragma once

#include "app_export.h"
#include "providers/provider_scope.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QMediaPlayer;
class QVideoSink;
class Timer;

// One clip playing: "assets/video/clip_" + clip + ".mp4" from the
// resources into a video sink (a VideoFrameItem's, which draws with every
// scene graph backend). It reports done() at the end of the video, on a
// missing file or a video error (next turn of the loop), on a tap, and
// kSafetyMs after it started in any case; done() may come more than once,
// its owner keeps the first. Sound only with an audio output: without one
// the video plays silent.
class APP_EXPORT ClipEvent : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString clip READ clip WRITE setClip NOTIFY clipChanged)
    Q_PROPERTY(bool soft READ soft WRITE setSoft NOTIFY softChanged)
    Q_PROPERTY(QObject* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    // Width over height of the video; kDefaultAspect until it is known.
    Q_PROPERTY(qreal aspectRatio READ aspectRatio NOTIFY aspectRatioChanged)
    Q_PROPERTY(qreal backdropOpacity READ backdropOpacity NOTIFY softChanged)
public:
    static constexpr int kSafetyMs = 16'000;
    static constexpr qreal kDefaultAspect = 1.62;
    static constexpr qreal kSoftVolume = 0.85;
    static constexpr qreal kFullVolume = 1.0;
    static constexpr qreal kSoftBackdrop = 0.6;
    static constexpr qreal kFullBackdrop = 0.84;

    explicit ClipEvent(ProviderScope& scope = ProviderScope::rootOrStart(), QObject* parent = nullptr);
    ~ClipEvent() override;

    QString clip() const { return _clip; }
    void setClip(const QString& clip);
    bool soft() const { return _soft; }
    void setSoft(bool soft);
    QObject* videoSink() const;
    void setVideoSink(QObject* sink);
    bool ready() const { return _ready; }
    qreal aspectRatio() const { return _aspect; }
    qreal backdropOpacity() const { return _soft ? kSoftBackdrop : kFullBackdrop; }

    // The resource the clip plays from.
    static QString resourcePath(const QString& clip);

    // Starts the clip (once): the safety timer first, then the player.
    Q_INVOKABLE void start();
    // A tap: the clip is over.
    Q_INVOKABLE void dismiss();

    // For tests: the player, once started.
    QMediaPlayer* player() const { return _player; }

signals:
    void clipChanged();
    void softChanged();
    void videoSinkChanged();
    void readyChanged();
    void aspectRatioChanged();
    void done();

private:
    void _finish();
    void _finishLater();
    void _takeVideoSize();

    ProviderScope& _scope;
    QString _clip;
    bool _soft = false;
    QPointer<QVideoSink> _sink;
    bool _started = false;
    bool _ready = false;
    qreal _aspect = kDefaultAspect;
    QMediaPlayer* _player = nullptr; // child
    std::unique_ptr<Timer> _safetyTimer;
};
