#pragma once

#include "app_export.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ReduceMotionNotifier;
class SharedTicker;

// The jump-to-newest badge's pulse and count pill. The pulse runs on the
// interface's shared tick, counted in ticks rather than wall time: every
// tick moves the phase one tick period on a 1000 ms cycle, and each frame
// is a function of the phase. While animations are reduced the badge
// stands still and leaves the tick, so the tick stops when no badge pulses.
// A badge exists only while it is on screen: it joins the tick when made
// and leaves it when destroyed.
class APP_EXPORT NewMessagesBadgeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int unseenCount READ unseenCount WRITE setUnseenCount NOTIFY unseenCountChanged)
    // The pill's text: empty (no pill) at 0, the count up to 99, then "99+".
    Q_PROPERTY(QString countText READ countText NOTIFY unseenCountChanged)
    Q_PROPERTY(int phaseMs READ phaseMs NOTIFY frameChanged)
    // The arrow disc's opacity, the strength of both glows, and the
    // vertical offset of the whole badge in pixels (negative is up).
    Q_PROPERTY(double discOpacity READ discOpacity NOTIFY frameChanged)
    Q_PROPERTY(double glow READ glow NOTIFY frameChanged)
    Q_PROPERTY(double offset READ offset NOTIFY frameChanged)
    Q_PROPERTY(bool listening READ isListening NOTIFY frameChanged)

public:
    static constexpr int kCycleMs = 1000;
    static constexpr int kMaxShownCount = 99;
    static constexpr double kStillOpacity = 0.7;
    static constexpr double kStillGlow = 0.7;
    static constexpr double kLowestOpacity = 0.4;

    // Over the application's reduce-motion setting and interface tick (the
    // QML engine's way in).
    explicit NewMessagesBadgeState(QObject* parent = nullptr);
    NewMessagesBadgeState(ReduceMotionNotifier& reduceMotion, SharedTicker& ticker, QObject* parent = nullptr);
    ~NewMessagesBadgeState() override;

    static QString countTextFor(int count);
    // The ease-in-out curve (cubic Bézier 0.42, 0, 0.58, 1) at x in [0, 1].
    static double easeInOut(double x);
    // 0 → −4 over the first half of the eased cycle, back to 0 over the second.
    static double bounceTween(double t);
    // 0.35 → 1.0 over the first 45 % of the eased cycle, back over the rest.
    static double glowTween(double t);

    int unseenCount() const { return _unseenCount; }
    void setUnseenCount(int count);
    QString countText() const { return countTextFor(_unseenCount); }
    int phaseMs() const { return _phaseMs; }
    double discOpacity() const { return _discOpacity; }
    double glow() const { return _glow; }
    double offset() const { return _offset; }
    bool isListening() const { return _listening; }

    // Joins or leaves the shared tick.
    void setListening(bool listening);
    // One tick: the phase moves on and the badge redraws.
    void onTick();
    // Works out the frame: joins the tick unless animations are reduced,
    // leaves it when they are.
    void draw();
    // The badge leaves the screen: no more ticks, no more frames.
    void dispose();

signals:
    void unseenCountChanged();
    void frameChanged();

private:
    NewMessagesBadgeState(ReduceMotionNotifier* reduceMotion, SharedTicker& ticker, QObject* parent);

    // None without an application scope: animations then run.
    QPointer<ReduceMotionNotifier> _reduceMotion;
    QPointer<SharedTicker> _ticker;
    int _unseenCount = 0;
    int _phaseMs = 0;
    bool _listening = false;
    bool _disposed = false;
    double _discOpacity = kLowestOpacity;
    double _glow = 0;
    double _offset = 0;
};
