#pragma once

// A TimeSource that only moves when the test says so, so a rule of 75 s runs
// in microseconds:
//
//     ManualTimeSource clock;
//     IRCService service(..., clock);
//     clock.advance(75'000);   // fires every timer due in those 75 s
//
// Two clocks are kept, as in real life: nowMs() is the wall clock (UTC ms,
// settable, may jump), while timers and monotonicMs() run on an elapsed
// clock that only advance() moves. Both move together in advance().

#include "utils/time_source.h"

#include <QtGlobal>

#include <functional>
#include <memory>

class QObject;

class ManualTimeSource final : public TimeSource {
public:
    // 2023-11-14T22:13:20Z unless told otherwise.
    static constexpr qint64 kDefaultStartMs = 1'700'000'000'000;

    explicit ManualTimeSource(qint64 startMs = kDefaultStartMs);
    ~ManualTimeSource() override;

    qint64 nowMs() const override;
    // The elapsed clock (elapsedMs()): setNowMs() leaves it alone.
    qint64 monotonicMs() const override { return elapsedMs(); }
    // Moves the wall clock only (a clock jump); no timer fires and timer
    // deadlines do not change.
    void setNowMs(qint64 ms);

    // Moves both clocks forward by `ms` (>= 0) and fires every timer that
    // falls due, in due-time order (ties: the one armed first). While a
    // callback runs, nowMs() reads its due time. Repeating timers are
    // re-armed from their due time and fire again within the same advance
    // when due. Timers started, restarted or stopped inside a callback take
    // effect at once (a timer stopped before its turn does not fire). A
    // repeating timer with interval 0 fires at most once per advance().
    void advance(qint64 ms);

    // Fires what is due now without moving time (advance(0)).
    void fireDue() { advance(0); }

    // Armed timers and pending singleShot calls.
    int pendingCount() const;
    // Milliseconds until the next one falls due; -1 when none.
    qint64 msUntilNext() const;
    // Elapsed-clock milliseconds since construction.
    qint64 elapsedMs() const;

    // Timers made here stay usable (and inert) if they outlive the source.
    std::unique_ptr<Timer> createTimer() override;

    // Runs `callback` after `delayMs` of advance(), unless `context` (when
    // given) was destroyed by then.
    void singleShot(qint64 delayMs, QObject* context, std::function<void()> callback) override;

    struct State;

private:
    std::shared_ptr<State> _state;
};
