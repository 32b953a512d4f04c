#pragma once

#include "app_export.h"

#include <QObject>

#include <memory>
#include <optional>

class TimeSource;
class Timer;

// The gift points of one chat screen. They live in memory only: a new
// screen starts again from 0. Time on the screen earns kPointsPerMinute per
// whole minute (checked every kTickMs); gifts sent spend them and gifts
// received add to them. The balance never passes kMaxBalance except that
// spend() only ever lowers it.
class APP_EXPORT GlobalPointsService : public QObject {
    Q_OBJECT
    Q_PROPERTY(int balance READ balance NOTIFY balanceChanged)
public:
    static constexpr int kMaxBalance = 9999;
    static constexpr int kPointsPerMinute = 50;
    static constexpr qint64 kTickMs = 30'000;

    explicit GlobalPointsService(TimeSource& time, QObject* parent = nullptr);
    ~GlobalPointsService() override;

    // Once: the balance starts from 0 and earning begins. Later calls, and
    // calls after dispose(), do nothing.
    void start();
    // False, changing nothing, when the balance is below `price`.
    bool spend(int price);
    // Received points; 0 or less changes nothing (a gift never takes
    // points away), and the sum stops at kMaxBalance.
    void add(int amount);
    // Stops earning and everything else: the service is done.
    void dispose();

    int balance() const { return _balance; }
    bool isRunning() const { return _started && !_disposed; }
    bool isDisposed() const { return _disposed; }

    // Raises the balance to what the time since start() has earned; never
    // lowers it.
    void _tick();

signals:
    void balanceChanged();

private:
    void _setBalance(int balance);

    TimeSource& _time;
    int _balance = 0;
    // On the monotonic clock: a wall clock set back must not cost points.
    std::optional<qint64> _startedAt;
    std::unique_ptr<Timer> _timer;
    bool _started = false;
    bool _disposed = false;
};
