/*
 * Keeps a point balance that grows with time and moves with gifts. start() sets the timer going,
 * and each tick works out the earned points from the elapsed time instead of counting ticks, so a
 * late tick loses nothing. Later changes go through _setBalance(), which signals only when the
 * number really differs.
 */
#include "services/global_points_service.h"

#include "utils/time_source.h"

#include <algorithm>

GlobalPointsService::GlobalPointsService(TimeSource& time, QObject* parent)
    : QObject(parent)
    , _time(time)
{
}

// Defined here because unique_ptr needs the complete Timer type to delete it.
GlobalPointsService::~GlobalPointsService() = default;

void GlobalPointsService::start()
{
    if (_started || _disposed)
        return;
    _started = true;
    _startedAt = _time.monotonicMs();
    _timer = _time.createTimer();
    _timer->setSingleShot(false);
    _timer->setCallback([this] { _tick(); });
    _timer->start(kTickMs);
    _balance = 0;
    emit balanceChanged();
}

void GlobalPointsService::_tick()
{
    if (!_startedAt || _disposed)
        return;
    const qint64 minutes = std::max<qint64>(0, (_time.monotonicMs() - *_startedAt) / 60'000);
    // After 150 seconds, 2 whole minutes give 100 points. The cap is applied in 64 bits, before
    // narrowing to int.
    const int earned = int(std::min<qint64>(kMaxBalance, minutes * kPointsPerMinute));
    if (_balance < earned)
        _setBalance(earned);
}

bool GlobalPointsService::spend(int price)
{
    // A negative price would raise the balance, so it is refused; a price of 0 succeeds without a
    // signal.
    if (_disposed || price < 0 || _balance < price)
        return false;
    _setBalance(_balance - price);
    return true;
}

void GlobalPointsService::add(int amount)
{
    if (_disposed || amount <= 0)
        return;
    _setBalance(int(std::min<qint64>(kMaxBalance, qint64(_balance) + amount)));
}

void GlobalPointsService::dispose()
{
    if (_timer)
        _timer->stop();
    _timer.reset();
    _disposed = true;
}

void GlobalPointsService::_setBalance(int balance)
{
    if (balance == _balance)
        return;
    _balance = balance;
    emit balanceChanged();
}
