#include "services/shared_ticker.h"

#include "utils/time_source.h"

#include <vector>

TimerSharedTicker::TimerSharedTicker(TimeSource& time, qint64 periodMs, QObject* parent)
    : SharedTicker(parent)
    , _periodMs(periodMs)
    , _timer(time.createTimer())
{
    _timer->setSingleShot(false);
    _timer->setCallback([this] { _tick(); });
}

TimerSharedTicker::~TimerSharedTicker()
{
    _timer->stop();
    for (auto& [handle, entry] : _callbacks)
        QObject::disconnect(entry.contextGone);
}

SharedTicker::Handle TimerSharedTicker::add(std::function<void()> callback, QObject* context)
{
    const Handle handle = ++_next;
    Entry entry;
    entry.callback = std::move(callback);
    if (context)
        entry.contextGone = connect(context, &QObject::destroyed, this, [this, handle] { remove(handle); });
    _callbacks.emplace(handle, std::move(entry));
    if (!_timer->isActive())
        _timer->start(_periodMs);
    return handle;
}

void TimerSharedTicker::remove(Handle handle)
{
    const auto it = _callbacks.find(handle);
    if (it == _callbacks.end())
        return;
    QObject::disconnect(it->second.contextGone);
    _callbacks.erase(it);
    if (_callbacks.empty())
        _timer->stop();
}

bool TimerSharedTicker::isRunning() const
{
    return _timer->isActive();
}

void TimerSharedTicker::_tick()
{
    // Callbacks may add or remove listeners (their own included) while the
    // tick runs: each one still registered when its turn comes is called.
    std::vector<Handle> handles;
    handles.reserve(_callbacks.size());
    for (const auto& [handle, entry] : _callbacks)
        handles.push_back(handle);
    for (const Handle handle : handles) {
        const auto it = _callbacks.find(handle);
        if (it == _callbacks.end())
            continue;
        // Copied: the callback may remove itself.
        const std::function<void()> callback = it->second.callback;
        try {
            callback();
        } catch (...) {
            // One failing animation does not stop the others.
        }
    }
}
