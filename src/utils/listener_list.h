#pragma once

#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

// What a fan-out does when a callback fails (throws).
enum class ListenerFailure {
    Stops,   // the rest of that fan-out is abandoned; the failure goes back to the firing operation
    Ignored, // the failure is dropped and the next callback still runs
};

// Handle of one registered callback; pass it to remove().
using ListenerHandle = quint64;

// An ordered list of callbacks of one signature.
//  - add() appends (the same callback added twice is called twice) and returns
//    a handle; an optional context QObject ends the callback with its owner.
//  - fire() calls the callbacks registered when it began, in registration
//    order; adding or removing during a fan-out takes effect for the next one.
//  - With ListenerFailure::Stops, a throwing callback ends the fan-out and its
//    exception propagates to the caller of fire(); with Ignored it is dropped.
template <typename... Args>
class ListenerList {
public:
    using Callback = std::function<void(Args...)>;

    explicit ListenerList(ListenerFailure policy = ListenerFailure::Stops) : _policy(policy) { }

    ListenerHandle add(Callback callback, QObject* context = nullptr)
    {
        auto e = std::make_shared<Entry>();
        e->handle = ++_nextHandle;
        e->callback = std::move(callback);
        e->hasContext = context != nullptr;
        e->context = context;
        _entries.push_back(std::move(e));
        return _entries.back()->handle;
    }

    // Removes the entry of `handle`; an unknown handle changes nothing.
    void remove(ListenerHandle handle)
    {
        for (auto it = _entries.begin(); it != _entries.end(); ++it) {
            if ((*it)->handle == handle) {
                _entries.erase(it);
                return;
            }
        }
    }

    void fire(Args... args)
    {
        if (_entries.empty())
            return;
        const std::vector<std::shared_ptr<Entry>> snapshot = _entries;
        for (const auto& e : snapshot) {
            if (e->hasContext && !e->context)
                continue;
            if (_policy == ListenerFailure::Stops) {
                e->callback(args...);
            } else {
                try {
                    e->callback(args...);
                } catch (...) {
                }
            }
        }
        pruneDeadContexts();
    }

    int size() const { return int(_entries.size()); }
    bool isEmpty() const { return _entries.empty(); }
    void clear() { _entries.clear(); }
    ListenerFailure policy() const { return _policy; }

private:
    struct Entry {
        ListenerHandle handle = 0;
        Callback callback;
        bool hasContext = false;
        QPointer<QObject> context;
    };

    void pruneDeadContexts()
    {
        std::erase_if(_entries, [](const auto& e) { return e->hasContext && !e->context; });
    }

    ListenerFailure _policy;
    quint64 _nextHandle = 0;
    std::vector<std::shared_ptr<Entry>> _entries;
};
