#pragma once

#include "app_export.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

class TimeSource;
class Timer;

// One periodic tick shared by many small animations, so that a screen full
// of pulsing badges wakes the event loop once per period rather than once
// per badge. The timer runs only while somebody listens: the first add()
// starts it and the remove() of the last callback stops it.
class APP_EXPORT SharedTicker : public QObject {
    Q_OBJECT
public:
    using Handle = quint64;

    using QObject::QObject;

    virtual qint64 periodMs() const = 0;
    // Registers `callback`; it runs on every tick until removed or until
    // `context` (when given) is destroyed.
    virtual Handle add(std::function<void()> callback, QObject* context = nullptr) = 0;
    // An unknown handle changes nothing.
    virtual void remove(Handle handle) = 0;
    virtual int callbackCount() const = 0;
    virtual bool isRunning() const = 0;
};

// The ticker over a clock's timers.
class APP_EXPORT TimerSharedTicker final : public SharedTicker {
    Q_OBJECT
public:
    // The interface's tick: about fifteen frames a second.
    static constexpr qint64 kUiPeriodMs = 66;

    explicit TimerSharedTicker(TimeSource& time, qint64 periodMs = kUiPeriodMs, QObject* parent = nullptr);
    ~TimerSharedTicker() override;

    qint64 periodMs() const override { return _periodMs; }
    Handle add(std::function<void()> callback, QObject* context = nullptr) override;
    void remove(Handle handle) override;
    int callbackCount() const override { return int(_callbacks.size()); }
    bool isRunning() const override;

private:
    struct Entry {
        std::function<void()> callback;
        QMetaObject::Connection contextGone;
    };
    void _tick();

    qint64 _periodMs;
    std::unique_ptr<Timer> _timer;
    std::map<Handle, Entry> _callbacks;
    Handle _next = 0;
};
