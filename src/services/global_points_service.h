#pragma once

#include "app_export.h"

#include <QObject>

// The gift points of one chat screen: a balance that starts at 0, changes by
// what add() is given and never passes kMaxBalance. Nothing earns points by
// itself yet: there is no timer and nothing reaches the network.
class APP_EXPORT GlobalPointsService : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxBalance = 9999;

    using QObject::QObject;

    // Once: the balance starts again from 0.
    void start()
    {
        if (_running || _disposed)
            return;
        _running = true;
        _balance = 0;
        emit balanceChanged();
    }
    void add(int points)
    {
        if (_disposed)
            return;
        _balance = qMin(kMaxBalance, _balance + points);
        emit balanceChanged();
    }
    void dispose()
    {
        _running = false;
        _disposed = true;
    }

    int balance() const { return _balance; }
    bool isRunning() const { return _running; }
    bool isDisposed() const { return _disposed; }

signals:
    void balanceChanged();

private:
    int _balance = 0;
    bool _running = false;
    bool _disposed = false;
};
