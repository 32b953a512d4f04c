/*
 * Decides whether an effect asked for by a sender may be shown, using mute, spacing and count
 * limits over a monotonic clock. Effects let in by admit() hold a place on screen until release()
 * is called, while overlays and full-screen clips are limited by time alone.
 */
#include "services/remote_effect_gate.h"

#include "utils/time_source.h"

RemoteEffectGate::RemoteEffectGate(TimeSource& time, Options options)
    : _time(time)
    , _options(std::move(options))
{
}

bool RemoteEffectGate::admit(const QString& sender)
{
    if (_options.isMuted && _options.isMuted(sender))
        return false;
    if (_onScreen >= kMaxOnScreen)
        return false;
    const QString key = sender.toLower();
    const qint64 now = _time.monotonicMs();
    const auto last = _lastShown.constFind(key);
    // A refusal leaves the stored time alone, so repeated tries don't prolong the wait.
    if (last != _lastShown.cend() && now - *last < kPerSenderMs)
        return false;
    // Forget senders whose spacing has run out, so the table stays small.
    for (auto it = _lastShown.begin(); it != _lastShown.end();) {
        if (now - *it >= kPerSenderMs)
            it = _lastShown.erase(it);
        else
            ++it;
    }
    _lastShown.insert(key, now);
    ++_onScreen;
    return true;
}

bool RemoteEffectGate::admitOverlay(const QString& sender, const QString& kind)
{
    if (_options.isMuted && _options.isMuted(sender))
        return false;
    const qint64 now = _time.monotonicMs();
    // Starts are appended in time order, so the expired ones are all at the front.
    while (!_overlayStarts.isEmpty() && now - _overlayStarts.first() >= kOverlayWindowMs)
        _overlayStarts.removeFirst();
    for (auto it = _lastOverlay.begin(); it != _lastOverlay.end();) {
        if (now - *it >= kPerSenderMs)
            it = _lastOverlay.erase(it);
        else
            ++it;
    }
    // A newline cannot be part of a nick, so sender and kind never run into
    // each other.
    const QString key = sender.toLower() + QLatin1Char('\n') + kind;
    // Expired entries were just erased, so mere presence means the spacing still runs.
    if (_lastOverlay.contains(key))
        return false;
    if (_overlayStarts.size() >= kMaxOverlaysPerWindow)
        return false;
    _lastOverlay.insert(key, now);
    _overlayStarts.append(now);
    return true;
}

bool RemoteEffectGate::admitFullScreenClip()
{
    const qint64 now = _time.monotonicMs();
    // No clip has been shown while this is empty, so the first one passes.
    if (_lastFullScreenClip && now - *_lastFullScreenClip < kFullScreenClipMs)
        return false;
    _lastFullScreenClip = now;
    return true;
}

void RemoteEffectGate::release()
{
    // An extra call must not push the count below zero, which would admit more than kMaxOnScreen.
    if (_onScreen > 0)
        --_onScreen;
}

// Without a reduceMotion callback, effects are animated.
bool RemoteEffectGate::animate() const { return !(_options.reduceMotion && _options.reduceMotion()); }
