#include "services/shared_ticker.h"

#include "utils/time_source.h"

#include <algorithm>

SharedTicker::SharedTicker(qint64 periodMs, TimeSource& time, QObject* parent)
    : QObject(parent)
    , _periodMs(periodMs)
    , _time(time)
{
}

SharedTicker::~SharedTicker()
{
    _timer.reset();
    for (const auto& callback : _callbacks)
        QObject::disconnect(callback->ownerGone);
}

SharedTicker::Callbacks::const_iterator SharedTicker::_find(const Key& key) const
{
    return std::find_if(_callbacks.begin(), _callbacks.end(), [&key](const auto& c) { return c->key == key; });
}

void SharedTicker::_add(std::shared_ptr<Callback> callback, QObject* owner)
{
    if (_find(callback->key) != _callbacks.end())
        return;
    if (owner) {
        const void* object = callback->key.object;
        callback->ownerGone = connect(owner, &QObject::destroyed, this, [this, object] { _removeObject(object); });
    }
    _callbacks.push_back(std::move(callback));
    if (!_timer) {
        _timer = _time.createTimer();
        _timer->setSingleShot(false);
        _timer->setCallback([this] { _tick(); });
        _timer->start(_periodMs);
    }
}

void SharedTicker::_remove(const Key& key)
{
    const auto it = _find(key);
    if (it == _callbacks.end())
        return;
    QObject::disconnect((*it)->ownerGone);
    _callbacks.erase(it);
    if (_callbacks.empty() && _timer) {
        _timer->stop();
        // A timer is not destroyed inside its own firing: kept until the
        // firing ends.
        if (_firing)
            _stoppedTimer = std::move(_timer);
        _timer.reset();
    }
}

void SharedTicker::_removeObject(const void* object)
{
    std::vector<Key> gone;
    for (const auto& callback : _callbacks) {
        if (callback->key.object == object)
            gone.push_back(callback->key);
    }
    for (const Key& key : gone)
        _remove(key);
}

void SharedTicker::_tick()
{
    // The callbacks of this firing, fixed now: they may add or remove
    // callbacks (their own included) while it runs.
    const Callbacks firing = _callbacks;
    _firing = true;
    for (const auto& callback : firing) {
        // Only those still registered: the same entry, not one that left
        // and came back during this firing.
        if (std::find(_callbacks.begin(), _callbacks.end(), callback) == _callbacks.end())
            continue;
        try {
            callback->call();
        } catch (...) {
            // One failing animation does not stop the others.
        }
    }
    _firing = false;
    _stoppedTimer.reset();
}
