#pragma once

// The radio bar's one-line now-playing strip: what it says, whether it
// shows a DJ on air, and how its text scrolls.
//
// The text scrolls when it is wider than its area. The view measures the
// text on one line and reports that width and the area's after layout;
// when the text is more than 32 px short of fitting nothing moves.
// Otherwise, unless animations are reduced, the strip is a client of the
// interface's shared tick, which moves the text 35 px a second to the
// left until its end is 32 px inside the right edge, and then starts it
// again from its normal place. A strip that stops scrolling, or is
// destroyed, leaves the tick; it has no timer of its own.
//
// New content (a status reply with a new server time, another DJ on air,
// another station song) puts the text back at its start.

#include "app_export.h"
#include "models/tessaly_radio_status.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class ReduceMotionNotifier;
class SharedTicker;

class APP_EXPORT NowPlayingMarqueeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // What the radio bar hands over: the status reply (a DirudozEvuzeStatus,
    // or null while there is none), the DJ on air (empty: nobody known),
    // the active station's current song (empty: none), whether the first
    // status is loading, the station's name, the radio's error flag and
    // whether the radio's server did not answer (no status to show).
    Q_PROPERTY(QVariant status READ status WRITE setStatus NOTIFY inputsChanged)
    Q_PROPERTY(QString liveDjName READ liveDjName WRITE setLiveDjName NOTIFY inputsChanged)
    Q_PROPERTY(QString stationSong READ stationSong WRITE setStationSong NOTIFY inputsChanged)
    Q_PROPERTY(bool loadingStatus READ loadingStatus WRITE setLoadingStatus NOTIFY inputsChanged)
    Q_PROPERTY(QString stationName READ stationName WRITE setStationName NOTIFY inputsChanged)
    Q_PROPERTY(bool radioError READ radioError WRITE setRadioError NOTIFY inputsChanged)
    Q_PROPERTY(bool statusUnreachable READ statusUnreachable WRITE setStatusUnreachable NOTIFY inputsChanged)

    Q_PROPERTY(QString text READ text NOTIFY inputsChanged)
    Q_PROPERTY(bool live READ _isLive NOTIFY inputsChanged)
    // How far the text is moved to the left, in pixels.
    Q_PROPERTY(qreal scrollOffset READ scrollOffset NOTIFY scrollChanged)
    Q_PROPERTY(qreal scrollDistance READ scrollDistance NOTIFY scrollChanged)
    // The strip is a client of the shared tick.
    Q_PROPERTY(bool listening READ listening NOTIFY scrollChanged)
    // The text is drawn moved by the offset (else still, with an ellipsis).
    Q_PROPERTY(bool moving READ moving NOTIFY scrollChanged)

public:
    static inline const QString kDefaultStationName = QStringLiteral("Tessaly Radio");
    // Room left after the text's end when it has scrolled furthest.
    static constexpr qreal kEndGap = 32;
    // Scroll speed.
    static constexpr qint64 kPixelsPerSecond = 35;

    // Over the application's reduce-motion setting and interface tick (the
    // QML engine's way in).
    explicit NowPlayingMarqueeState(QObject* parent = nullptr);
    NowPlayingMarqueeState(ReduceMotionNotifier& reduceMotion, SharedTicker& ticker, QObject* parent = nullptr);
    ~NowPlayingMarqueeState() override;

    QVariant status() const;
    void setStatus(const QVariant& status);
    // The C++ way in: none while there is no status reply.
    void setStatus(const std::optional<DirudozEvuzeStatus>& status);
    QString liveDjName() const { return _liveDjName; }
    void setLiveDjName(const QString& name);
    QString stationSong() const { return _stationSong; }
    void setStationSong(const QString& song);
    bool loadingStatus() const { return _loadingStatus; }
    void setLoadingStatus(bool loading);
    QString stationName() const { return _stationName; }
    void setStationName(const QString& name);
    bool radioError() const { return _radioError; }
    void setRadioError(bool error);
    bool statusUnreachable() const { return _statusUnreachable; }
    void setStatusUnreachable(bool unreachable);

    QString text() const { return _buildMarqueeText(); }
    QString _buildMarqueeText() const;
    bool _isLive() const;

    qreal scrollOffset() const { return _scrollOffset; }
    qreal scrollDistance() const { return _scrollDistance; }
    bool listening() const { return _listening; }
    bool moving() const { return _listening && _measured && _textWidth > _availableWidth; }

    // The view's widths as they change during layout: the text area's and
    // the text's on one line. Kept, and reported once the event loop is
    // back, when layout has settled.
    Q_INVOKABLE void widthsChanged(qreal availableWidth, qreal textWidth);
    // The report after layout: decides whether the text scrolls.
    void reportWidths(qreal availableWidth, qreal textWidth);
    // Whether the strip must be redrawn.
    bool _ensureAnimation(qreal availableWidth, qreal textWidth);
    void _setListening(bool on);
    void _onTick();
    // The strip leaves the screen: no more ticks.
    Q_INVOKABLE void dispose();

signals:
    void inputsChanged();
    void scrollChanged();

private:
    NowPlayingMarqueeState(ReduceMotionNotifier* reduceMotion, SharedTicker& ticker, QObject* parent);

    // What resets the scroll when it changes.
    struct ContentKey {
        std::optional<qint64> serverTime;
        QString liveDjName;
        QString stationSong;
        bool operator==(const ContentKey&) const = default;
    };
    void _inputsChanged();
    bool _reduceMotion() const;

    // None without an application scope: animations then run.
    QPointer<ReduceMotionNotifier> _reduceMotionNotifier;
    QPointer<SharedTicker> _ticker;
    bool _disposed = false;

    std::optional<DirudozEvuzeStatus> _status;
    QString _liveDjName;
    QString _stationSong;
    bool _loadingStatus = false;
    bool _statusUnreachable = false;
    QString _stationName = kDefaultStationName;
    bool _radioError = false;

    qreal _scrollDistance = 0;
    qreal _scrollOffset = 0;
    bool _listening = false;
    ContentKey _contentKey;

    // Widths told during layout, waiting for their report.
    bool _reportPending = false;
    qreal _pendingAvailableWidth = 0;
    qreal _pendingTextWidth = 0;
    // The last widths the view reported.
    bool _measured = false;
    qreal _availableWidth = 0;
    qreal _textWidth = 0;
};
