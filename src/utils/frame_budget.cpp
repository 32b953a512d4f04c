/*
 * Tells callers whether the time spent in the current period is still under budget; without a
 * limit the answer is yes. beginPeriod opens a period and emits periodBegun; wantMore arms a timer
 * that calls it and asks the window for a frame.
 */
#include "utils/frame_budget.h"

#include <QQuickWindow>

FrameBudget::FrameBudget(Clock clock, QObject* parent)
    : QObject(parent)
    , _clock(std::move(clock))
{
    // Started first, because now() reads _elapsed when no clock was given.
    _elapsed.start();
    _fallback.setSingleShot(true);
    connect(&_fallback, &QTimer::timeout, this, &FrameBudget::beginPeriod);
    _periodStartNs = now();
}

FrameBudget::~FrameBudget() = default;

void FrameBudget::setClock(Clock clock)
{
    _clock = std::move(clock);
    _periodStartNs = now();
    _spentNs = 0;
}

qint64 FrameBudget::now() const { return _clock ? _clock() : _elapsed.nsecsElapsed(); }

void FrameBudget::setWindow(QQuickWindow* window)
{
    if (window == _window)
        return;
    _window = window;
    setLimited(window != nullptr);
}

void FrameBudget::setLimited(bool limited)
{
    if (limited == _limited)
        return;
    _limited = limited;
    beginPeriod();
}

void FrameBudget::beginPeriod()
{
    _fallback.stop();
    _periodStartNs = now();
    _spentNs = 0;
    emit periodBegun();
}

bool FrameBudget::hasTime()
{
    if (!_limited)
        return true;
    // Rolls an overdue period over without emitting periodBegun.
    if (now() - _periodStartNs >= kPeriodNs) {
        _periodStartNs = now();
        _spentNs = 0;
    }
    return _spentNs < kBudgetNs;
}

void FrameBudget::wantMore()
{
    // A running timer is kept, since restarting it would postpone the next period.
    if (!_fallback.isActive())
        _fallback.start(int(kPeriodNs / 1'000'000));
    if (_window)
        _window->update();
}
