/*
 * Rations lines with a credit counter: enqueue() and the timer both lead to _pump(), which refills
 * the credit from the monotonic clock, sends while credit lasts and re-arms the timer if lines
 * remain. _refilledAt marks the time up to which credit has been counted.
 */
#include "services/irc/paced_sender.h"

#include "utils/time_source.h"

#include <algorithm>

PacedSender::PacedSender(TimeSource& time, Send send, int burst, qint64 spacingMs)
    : _time(time)
    , _send(std::move(send))
    , _burst(std::max(1, burst))
    , _spacingMs(std::max<qint64>(1, spacingMs))
    , _credit(_burst)
    , _refilledAt(time.monotonicMs())
    , _timer(time.createTimer())
{
    _timer->setSingleShot(true);
    _timer->setCallback([this] { _pump(); });
}

PacedSender::~PacedSender() = default;

void PacedSender::enqueue(const QString& line, StillNeeded stillNeeded)
{
    if (!_waiting.contains(line)) {
        _waiting.insert(line);
        _queue.push_back({ line, std::move(stillNeeded) });
    }
    _pump();
}

void PacedSender::clear()
{
    _queue.clear();
    _waiting.clear();
    _timer->stop();
    _credit = _burst;
    _refilledAt = _time.monotonicMs();
}

QStringList PacedSender::queuedLines() const
{
    QStringList out;
    for (const Entry& e : _queue)
        out << e.line;
    return out;
}

void PacedSender::_refill()
{
    const qint64 now = _time.monotonicMs();
    const qint64 earned = (now - _refilledAt) / _spacingMs;
    if (earned <= 0)
        return;
    if (_credit + earned >= _burst) {
        _credit = _burst;
        _refilledAt = now;
    } else {
        _credit += int(earned);
        // Moves by whole spacings, so the remainder still counts: with 500 ms spacing, 1300 ms
        // earn 2 lines and leave 300 ms towards the next.
        _refilledAt += earned * _spacingMs;
    }
}

void PacedSender::_pump()
{
    // A send that leads back here (through enqueue) is picked up by the
    // loop already running.
    if (_pumping)
        return;
    _pumping = true;
    _refill();
    while (!_queue.empty() && _credit > 0) {
        Entry e = std::move(_queue.front());
        _queue.pop_front();
        _waiting.remove(e.line);
        // A line no longer needed is dropped without costing credit.
        if (e.stillNeeded && !e.stillNeeded())
            continue;
        if (_credit == _burst)
            _refilledAt = _time.monotonicMs(); // a full bucket earns nothing while idle
        --_credit;
        _send(e.line);
    }
    _pumping = false;
    if (_queue.empty())
        return;
    // Lines remain only when the credit is used up, so the timer waits for the next one to be
    // earned.
    _timer->start(std::max<qint64>(1, _refilledAt + _spacingMs - _time.monotonicMs()));
}
