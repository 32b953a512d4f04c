/*
 * Simulates time with a counter: each timer is a record with a due time on the elapsed clock, and
 * advance() keeps taking the earliest record, moves the clock to it and runs its callback. A
 * ManualTimer owns its record while State lists it weakly, so a destroyed timer drops out by
 * itself. Records from singleShot() have no timer object, so State owns them until they have fired
 * or their context is gone. Nothing here locks, so a source and its timers belong on one thread.
 */
#include "manual_time_source.h"

#include <QObject>
#include <QPointer>
#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace {

struct TimerData {
    bool active = false;
    bool singleShot = false;
    qint64 intervalMs = 0;
    qint64 dueMs = 0;      // on the elapsed clock
    quint64 sequence = 0;  // arming order, breaks ties between equal due times
    quint64 lastRound = 0; // advance() round of the last firing (interval-0 guard)
    std::function<void()> callback;
    // singleShot() with a context: fires only while it lives.
    bool hasContext = false;
    // Turns null when the object is destroyed; hasContext tells that case from a call that gave no
    // context.
    QPointer<QObject> context;

    bool live() const { return active && (!hasContext || context); }
};

} // namespace

struct ManualTimeSource::State {
    qint64 elapsedMs = 0;
    qint64 wallOffsetMs = 0; // nowMs() == wallOffsetMs + elapsedMs
    quint64 nextSequence = 1;
    quint64 round = 0;
    std::vector<std::weak_ptr<TimerData>> timers;
    std::vector<std::shared_ptr<TimerData>> singleShots; // owned here

    // A negative interval counts as 0. The new sequence number puts a restarted timer behind those
    // already armed for the same due time.
    void arm(TimerData& timer, qint64 intervalMs)
    {
        timer.active = true;
        timer.intervalMs = std::max<qint64>(0, intervalMs);
        timer.dueMs = elapsedMs + timer.intervalMs;
        timer.sequence = nextSequence++;
    }

    void prune()
    {
        std::erase_if(timers, [](const std::weak_ptr<TimerData>& t) { return t.expired(); });
        // The weak entry of a record dropped here stays in `timers` until the next call; the loops
        // over that list skip it because lock() gives null.
        std::erase_if(singleShots, [](const std::shared_ptr<TimerData>& t) { return !t->live(); });
    }

    // The next live timer due at or before `limitMs`, if any.
    std::shared_ptr<TimerData> next(qint64 limitMs) const
    {
        std::shared_ptr<TimerData> best;
        for (const auto& weak : timers) {
            auto timer = weak.lock();
            if (!timer || !timer->live() || timer->dueMs > limitMs)
                continue;
            // With interval 0 the due time never moves on, so without this test advance() would
            // pick the same timer forever. Rounds start at 1 in advance(), so a new timer's
            // lastRound of 0 never blocks it.
            if (!timer->singleShot && timer->intervalMs == 0 && timer->lastRound == round)
                continue;
            if (!best || timer->dueMs < best->dueMs || (timer->dueMs == best->dueMs && timer->sequence < best->sequence))
                best = timer;
        }
        return best;
    }
};

namespace {

class ManualTimer final : public Timer {
public:
    ManualTimer(std::weak_ptr<ManualTimeSource::State> state)
        : _state(std::move(state))
        , _data(std::make_shared<TimerData>())
    {
        // When the source is already gone the record is not listed, and start() does nothing.
        if (auto s = _state.lock())
            s->timers.push_back(_data);
    }
    ~ManualTimer() override { _data->active = false; }

    void start(qint64 intervalMs) override
    {
        if (auto s = _state.lock())
            s->arm(*_data, intervalMs);
    }
    void stop() override { _data->active = false; }
    bool isActive() const override { return _data->active; }
    void setSingleShot(bool singleShot) override { _data->singleShot = singleShot; }
    void setCallback(std::function<void()> callback) override { _data->callback = std::move(callback); }

private:
    std::weak_ptr<ManualTimeSource::State> _state;
    std::shared_ptr<TimerData> _data;
};

} // namespace

ManualTimeSource::ManualTimeSource(qint64 startMs)
    : _state(std::make_shared<State>())
{
    _state->wallOffsetMs = startMs;
}

ManualTimeSource::~ManualTimeSource() = default;

qint64 ManualTimeSource::nowMs() const
{
    return _state->wallOffsetMs + _state->elapsedMs;
}

void ManualTimeSource::setNowMs(qint64 ms)
{
    // Only the offset changes. With 5000 ms elapsed, setting 100000 stores 95000, and due times,
    // kept on the elapsed clock, are untouched.
    _state->wallOffsetMs = ms - _state->elapsedMs;
}

qint64 ManualTimeSource::elapsedMs() const
{
    return _state->elapsedMs;
}

void ManualTimeSource::advance(qint64 ms)
{
    Q_ASSERT_X(ms >= 0, "ManualTimeSource::advance", "time only moves forward");
    // Keep the state alive even if a callback destroys this source.
    const std::shared_ptr<State> state = _state;
    const qint64 target = state->elapsedMs + std::max<qint64>(0, ms);
    ++state->round;
    constexpr int kMaxFirings = 10'000'000;
    int firings = 0;
    while (auto timer = state->next(target)) {
        if (++firings > kMaxFirings)
            qFatal("ManualTimeSource: more than %d timer firings in one advance(); a timer re-arms itself with no delay",
                   kMaxFirings);
        // Never steps back: a repeating timer with interval 0 armed at 0 is still due at 0 when
        // the clock stands at 100.
        state->elapsedMs = std::max(state->elapsedMs, timer->dueMs);
        if (timer->singleShot) {
            timer->active = false;
        } else {
            // Re-armed before the callback runs, so a stop() or start() made inside it has the
            // last word. Counting from the due time avoids drift: an interval of 30 in
            // advance(100) fires at 30, 60 and 90 and is next due at 120.
            timer->dueMs += timer->intervalMs;
            timer->sequence = state->nextSequence++;
            timer->lastRound = state->round;
        }
        // A copy: the callback may replace itself or destroy its timer.
        const std::function<void()> callback = timer->callback;
        if (callback)
            callback();
    }
    state->elapsedMs = std::max(state->elapsedMs, target);
    state->prune();
}

int ManualTimeSource::pendingCount() const
{
    int count = 0;
    for (const auto& weak : _state->timers) {
        const auto timer = weak.lock();
        count += timer && timer->live() ? 1 : 0;
    }
    return count;
}

qint64 ManualTimeSource::msUntilNext() const
{
    qint64 best = -1;
    for (const auto& weak : _state->timers) {
        const auto timer = weak.lock();
        if (timer && timer->live() && (best < 0 || timer->dueMs < best))
            best = timer->dueMs;
    }
    // An overdue timer gives 0, which keeps -1 free for "none".
    return best < 0 ? -1 : std::max<qint64>(0, best - _state->elapsedMs);
}

std::unique_ptr<Timer> ManualTimeSource::createTimer()
{
    _state->prune();
    return std::make_unique<ManualTimer>(_state);
}

void ManualTimeSource::singleShot(qint64 delayMs, QObject* context, std::function<void()> callback)
{
    _state->prune();
    auto timer = std::make_shared<TimerData>();
    timer->singleShot = true;
    timer->callback = std::move(callback);
    timer->hasContext = context != nullptr;
    timer->context = context;
    _state->arm(*timer, delayMs);
    _state->timers.push_back(timer);
    // `timers` alone would not keep the record alive, so this list holds the owning pointer. The
    // move has to come last.
    _state->singleShots.push_back(std::move(timer));
}
