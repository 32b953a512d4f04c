/*
 * Implements the clock and timer interfaces on Qt and chooses the process-wide clock.
 * application() returns whatever setApplication() last stored, or the shared system() instance
 * when that is null. Timers need a running event loop to fire.
 */
#include "utils/time_source.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

class QtTimer final : public Timer {
public:
    QtTimer()
    {
        // Looks up _callback at each timeout, so it may be set after start().
        QObject::connect(&_timer, &QTimer::timeout, [this] { if (_callback) _callback(); });
    }
    // Clamped before narrowing to int: 3000000000 becomes INT_MAX, about 24.8 days, and -5 becomes
    // 0.
    void start(qint64 intervalMs) override { _timer.start(int(std::clamp<qint64>(intervalMs, 0, INT_MAX))); }
    void stop() override { _timer.stop(); }
    bool isActive() const override { return _timer.isActive(); }
    void setSingleShot(bool singleShot) override { _timer.setSingleShot(singleShot); }
    void setCallback(std::function<void()> callback) override { _callback = std::move(callback); }

private:
    QTimer _timer;
    std::function<void()> _callback;
};

class SystemTimeSource final : public TimeSource {
public:
    SystemTimeSource() { _elapsed.start(); }
    qint64 nowMs() const override { return QDateTime::currentMSecsSinceEpoch(); }
    qint64 monotonicMs() const override { return _elapsed.elapsed(); }
    std::unique_ptr<Timer> createTimer() override { return std::make_unique<QtTimer>(); }
    void singleShot(qint64 delayMs, QObject* context, std::function<void()> callback) override
    {
        const int ms = int(std::clamp<qint64>(delayMs, 0, INT_MAX));
        // With a context, its destruction cancels the call; without one nothing does.
        if (context)
            QTimer::singleShot(ms, context, std::move(callback));
        else
            QTimer::singleShot(ms, std::move(callback));
    }

private:
    QElapsedTimer _elapsed;
};

} // namespace

TimeSource& TimeSource::system()
{
    static SystemTimeSource source;
    return source;
}

namespace {
TimeSource* g_application = nullptr;
} // namespace

TimeSource& TimeSource::application()
{
    return g_application ? *g_application : system();
}

void TimeSource::setApplication(TimeSource* time)
{
    // Not owned: pass null before destroying the clock, or application() returns a dangling
    // reference.
    g_application = time;
}
