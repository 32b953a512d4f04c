#pragma once

// The common shape of a state entry whose value lives under preference keys:
// the holder shows its default at once, reads the stored value on the next
// turn of the event loop, and writes after every change. A change made
// before that first read finishes is newer than what is stored, so the read
// then installs nothing. Read and write failures are swallowed: a damaged
// store leaves the entry at its default and never touches other entries.

#include "platform/preference_store.h"
#include "providers/provider_scope.h"
#include "utils/time_source.h"

#include <functional>
#include <optional>

template <typename T>
class StoredNotifier : public Notifier<T> {
public:
    // True once the stored value was read (or a change made the read moot).
    bool isLoaded() const { return _loaded; }

protected:
    // `load` reads the stored value from the store; none keeps the state.
    using Loader = std::function<std::optional<T>(const PreferenceStore&)>;

    StoredNotifier(ProviderScope& scope, T initial, Loader load)
        : Notifier<T>(std::move(initial))
        , _scope(scope)
        , _loader(std::move(load))
    {
        scope.time().singleShot(0, this, [this] { _runLoad(); });
    }

    // The value a change applies to. Before the first read finishes it is
    // what is stored, so an early change adds to the stored list instead of
    // replacing it with a list that holds only the change.
    T _base() const
    {
        if (_loaded)
            return this->state();
        try {
            if (std::optional<T> stored = _loader(_scope.preferences()))
                return std::move(*stored);
        } catch (...) {
        }
        return this->state();
    }

    // Installs a value the user chose and writes it with `save`.
    void _change(T value, const std::function<void(PreferenceStore&)>& save)
    {
        _loaded = true;
        this->set(std::move(value));
        try {
            save(_scope.preferences());
        } catch (...) {
        }
    }

    // Installs a value without writing it (derived, or written by the caller).
    void _install(T value)
    {
        this->set(std::move(value));
    }

    // Called after a successful read installed its value (migrations,
    // write-backs, hand-overs to the engine).
    virtual void _afterLoad() { }

    ProviderScope& _scope;

private:
    void _runLoad()
    {
        if (_loaded)
            return;
        _loaded = true;
        try {
            std::optional<T> stored = _loader(_scope.preferences());
            if (stored)
                this->set(std::move(*stored));
            _afterLoad();
        } catch (...) {
        }
    }

    Loader _loader;
    bool _loaded = false;
};
