#pragma once

#include <chrono>

// Qt Quick moves its render-thread animations (Animators) on by one refresh
// interval per frame, trusting the swap to wait for the display. Where it
// does not wait (software GL, a virtual display, a driver with vsync off),
// frames follow each other as fast as they render: every motion runs two to
// five times too fast, then stands still until the timer of its owner ends,
// and a core is kept busy drawing frames nobody sees. The pacer notices swaps
// that come back far sooner than the refresh interval and from then on holds
// each frame to that interval, as a display would. It is fed from the render
// thread only.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // Swaps in a row, each under half the interval after the one before,
    // that show the swap does not wait. More than a swap chain's spare
    // buffers, which may let two or three through at once after a pause.
    static constexpr int kFastSwapsToPace = 5;

    explicit FramePacer(Clock::duration interval)
        : _interval(interval)
    {
    }

    // After the swap that ended at `now`: how long the render thread waits
    // before it begins the next frame.
    Clock::duration afterSwap(Clock::time_point now)
    {
        if (!_pacing && _hasLast) {
            _fastSwaps = now - _last < _interval / 2 ? _fastSwaps + 1 : 0;
            _pacing = _fastSwaps >= kFastSwapsToPace;
        }
        Clock::duration wait { 0 };
        if (_pacing && _hasLast && now < _last + _interval)
            wait = _last + _interval - now;
        // The next interval counts from when this frame let the next begin.
        _last = now + wait;
        _hasLast = true;
        return wait;
    }

    bool pacing() const { return _pacing; }

private:
    Clock::duration _interval;
    Clock::time_point _last;
    bool _hasLast = false;
    bool _pacing = false;
    int _fastSwaps = 0;
};
