#pragma once

// A clock for benchmarks: "later" callbacks of no delay run at once and timers
// never fire, so what is measured is the code itself, not the event loop or
// the disk behind a debounce.

#include "utils/time_source.h"

#include <functional>
#include <memory>

class ImmediateTime final : public TimeSource {
public:
    static constexpr qint64 kNowMs = 1'700'000'000'000;

    qint64 nowMs() const override { return kNowMs; }
    qint64 monotonicMs() const override { return 0; }
    std::unique_ptr<Timer> createTimer() override { return std::make_unique<InertTimer>(); }
    void singleShot(qint64 delayMs, QObject*, std::function<void()> callback) override
    {
        if (delayMs == 0)
            callback();
    }

private:
    struct InertTimer final : Timer {
        void start(qint64) override { _active = true; }
        void stop() override { _active = false; }
        bool isActive() const override { return _active; }
        void setSingleShot(bool) override { }
        void setCallback(std::function<void()>) override { }
        bool _active = false;
    };
};
