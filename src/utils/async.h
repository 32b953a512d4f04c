#pragma once

#include "app_export.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// The error an asynchronous operation ends with.
struct AsyncError {
    enum class Kind {
        State,   // the operation cannot run in the current state
        Timeout, // nothing happened in time
        Socket,  // refused, unreachable, closed
        Tls,     // handshake or certificate failure
    };
    Kind kind = Kind::State;
    QString message;
    qint64 timeoutMs = 0; // for Timeout

    static AsyncError state(const QString& m) { return { Kind::State, m, 0 }; }
    static AsyncError timeout(const QString& m, qint64 ms) { return { Kind::Timeout, m, ms }; }
};

// Thrown by a callback (or an operation) to report an AsyncError.
class AsyncException : public std::runtime_error {
public:
    explicit AsyncException(AsyncError e)
        : std::runtime_error(e.message.toStdString())
        , error(std::move(e))
    {
    }
    AsyncError error;
};

// Result callback of an asynchronous operation without a value: called once,
// with no error on success.
using Done = std::function<void(std::optional<AsyncError>)>;

// One-shot completion that several parties can wait on. Waiters added after
// completion are called at once. Callbacks run synchronously, in the order
// they were added; a callback with a context is skipped once the context is
// gone.
class Completer {
public:
    bool isCompleted() const { return _state->completed; }
    std::optional<AsyncError> error() const { return _state->error; }

    void complete() { finish(std::nullopt); }
    void fail(AsyncError e) { finish(std::move(e)); }

    void wait(Done callback, QObject* context = nullptr)
    {
        if (_state->completed) {
            callback(_state->error);
            return;
        }
        _state->waiters.push_back({ std::move(callback), context != nullptr, context });
    }

    // Another handle on the same completion.
    Completer share() const { return *this; }

private:
    struct Waiter {
        Done callback;
        bool hasContext;
        QPointer<QObject> context;
    };
    struct State {
        bool completed = false;
        std::optional<AsyncError> error;
        std::vector<Waiter> waiters;
    };

    void finish(std::optional<AsyncError> e)
    {
        if (_state->completed)
            return;
        _state->completed = true;
        _state->error = std::move(e);
        auto waiters = std::move(_state->waiters);
        _state->waiters.clear();
        auto keep = _state;
        for (auto& w : waiters) {
            if (w.hasContext && !w.context)
                continue;
            w.callback(keep->error);
        }
    }

    std::shared_ptr<State> _state = std::make_shared<State>();
};
