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

    explicit ListenerList(ListenerFailure policy = ListenerFailure::Stops)
        : _policy(policy)
    {
    }

    ListenerHandle add(Callback callback, QObject* context = nullptr)
    {
        auto e = std::make_shared<Entry>();
        e->handle = ++_nextHandle;
        e->callback = std::move(callback);
        e->hasContext = context != nullptr;
        e->context = context;
        auto next = std::make_shared<Entries>(*_entries);
        next->push_back(std::move(e));
        _entries = std::move(next);
        return _nextHandle;
    }

    // Removes the entry of `handle`; an unknown handle changes nothing.
    void remove(ListenerHandle handle)
    {
        for (auto it = _entries->begin(); it != _entries->end(); ++it) {
            if ((*it)->handle == handle) {
                auto next = std::make_shared<Entries>(*_entries);
                next->erase(next->begin() + (it - _entries->begin()));
                _entries = std::move(next);
                return;
            }
        }
    }

    void fire(Args... args)
    {
        if (_entries->empty())
            return;
        // The list is copied on write, so holding the current one is the
        // snapshot: a fan-out per incoming line allocates nothing.
        const std::shared_ptr<const Entries> snapshot = _entries;
        bool sawDead = false;
        for (const auto& e : *snapshot) {
            if (e->hasContext && !e->context) {
                sawDead = true;
                continue;
            }
            if (_policy == ListenerFailure::Stops) {
                e->callback(args...);
            } else {
                try {
                    e->callback(args...);
                } catch (...) {
                }
            }
        }
        if (sawDead)
            pruneDeadContexts();
    }

    int size() const { return int(_entries->size()); }
    bool isEmpty() const { return _entries->empty(); }
    void clear() { _entries = std::make_shared<const Entries>(); }
    ListenerFailure policy() const { return _policy; }

private:
    struct Entry {
        ListenerHandle handle = 0;
        Callback callback;
        bool hasContext = false;
        QPointer<QObject> context;
    };

    using Entries = std::vector<std::shared_ptr<Entry>>;

    void pruneDeadContexts()
    {
        auto next = std::make_shared<Entries>(*_entries);
        std::erase_if(*next, [](const auto& e) { return e->hasContext && !e->context; });
        _entries = std::move(next);
    }

    ListenerFailure _policy;
    quint64 _nextHandle = 0;
    std::shared_ptr<const Entries> _entries = std::make_shared<const Entries>();
};

// Runs `f`, a step that fires listeners: a listener's failure ends that
// step (the operation that fired it), never its caller.
template <typename F>
void stopOnListenerFailure(F&& f)
{
    try {
        f();
    } catch (...) {
    }
}
