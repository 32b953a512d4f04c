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

void RemoteEffectGate::release()
{
    if (_onScreen > 0)
        --_onScreen;
}

bool RemoteEffectGate::animate() const { return !(_options.reduceMotion && _options.reduceMotion()); }
