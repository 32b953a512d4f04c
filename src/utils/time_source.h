#pragma once

#include "app_export.h"

#include <QtGlobal>

#include <functional>
#include <memory>

class QObject;

// A settable timer: one-shot or repeating, restartable, stopped on
// destruction. Engine rules (lag ping, back-off, registration time-outs) are
// written against this so tests can drive time in milliseconds.
class APP_EXPORT Timer {
public:
    virtual ~Timer() = default;
    virtual void start(qint64 intervalMs) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setSingleShot(bool singleShot) = 0;
    virtual void setCallback(std::function<void()> callback) = 0;
};

// Clock and timer source. nowMs() is the wall clock (UTC milliseconds since
// the epoch): what is stored and shown. It may jump when the user or NTP sets
// the clock, so durations (time-outs, freshness windows, rate limits) are
// measured on monotonicMs() instead, which only ever moves forward. Its zero
// is arbitrary: its values are only ever subtracted from one another and are
// never stored.
class APP_EXPORT TimeSource {
public:
    virtual ~TimeSource() = default;
    virtual qint64 nowMs() const = 0;
    virtual qint64 monotonicMs() const = 0;
    virtual std::unique_ptr<Timer> createTimer() = 0;

    // Runs `callback` once after `delayMs` unless `context` is destroyed first.
    virtual void singleShot(qint64 delayMs, QObject* context, std::function<void()> callback) = 0;

    // The wall clock and QTimer on the event loop.
    static TimeSource& system();
    // The clock of the application's root scope (tests put a manual one
    // there); system() while there is none. For process-wide services that
    // no scope hands a clock to.
    static TimeSource& application();
    static void setApplication(TimeSource* time);
};
