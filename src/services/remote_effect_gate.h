#pragma once

#include "app_export.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class TimeSource;

// Decides whether an effect another user set off (a gift card, an
// animation) appears on this screen, so that nobody can flood it: nothing
// from a blocked or ignored sender, at most one per sender every
// kPerSenderMs, and never more than kMaxOnScreen at once. Whatever the
// effect carries besides its picture (points, a message) is the caller's
// business and counts either way. It also says whether effects may move
// (the reduced-motion setting).
//
// Short overlays (a poke, a received action) have no lasting place on
// screen; admitOverlay() keeps them apart by sender and kind instead, and
// lets at most kMaxOverlaysPerWindow of them through in any kOverlayWindowMs.
// A full-screen clip set off by others comes at most once per
// kFullScreenClipMs, whoever sent it.
class APP_EXPORT RemoteEffectGate {
public:
    static constexpr qint64 kPerSenderMs = 10'000;
    static constexpr int kMaxOnScreen = 3;
    static constexpr qint64 kOverlayWindowMs = 10'000;
    static constexpr int kMaxOverlaysPerWindow = 6;
    static constexpr qint64 kFullScreenClipMs = 60'000;

    struct Options {
        // Blocked or ignored: shows nothing.
        std::function<bool(const QString& nick)> isMuted;
        std::function<bool()> reduceMotion;
    };

    RemoteEffectGate(TimeSource& time, Options options);

    // Whether an effect of `sender` may appear now; when it may, it counts
    // as on screen until release().
    bool admit(const QString& sender);
    // An admitted effect has left the screen.
    void release();

    // Whether an overlay of `kind` from `sender` may start now; when it may,
    // it counts against the sender's spacing and the window's quota.
    bool admitOverlay(const QString& sender, const QString& kind);

    // Whether a full-screen clip another user set off may show now; when it
    // may, the next one waits kFullScreenClipMs.
    bool admitFullScreenClip();

    int onScreen() const { return _onScreen; }
    // Whether effects animate: false while reduced motion is asked for.
    bool animate() const;

private:
    TimeSource& _time;
    Options _options;
    int _onScreen = 0;
    // Lower-cased sender -> when its last effect appeared (monotonic ms).
    QHash<QString, qint64> _lastShown;
    // Lower-cased sender and kind -> when its last overlay started.
    QHash<QString, qint64> _lastOverlay;
    // When the overlays of the current window started, oldest first.
    QList<qint64> _overlayStarts;
    // When the last full-screen clip from others started, if one did.
    std::optional<qint64> _lastFullScreenClip;
};
