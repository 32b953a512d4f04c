#pragma once

#include <chrono>

// Qt Quick moves its render-thread animations (Animators) on by one refresh
// interval per frame, trusting the swap to wait for the display. Where it
// does not wait (software GL, a virtual display, a driver with vsync off),
// frames follow each other as fast as they render: every motion runs two to
// five times too fast, then stands still until the timer of its owner ends,
// and a core is kept busy drawing frames nobody sees.
//
// The pacer notices swaps that come back far sooner than the refresh
// interval. From then on, while the render thread draws frames of its own
// (an Animator is running), it holds each frame to that interval, as a
// display would; a frame asked for by the GUI thread then waits for its
// turn like any other, or the Animators would step ahead with it. Frames
// drawn only because the GUI thread changed something are never held: with
// nothing moving on the render thread, no step is counted per frame, and
// the GUI thread need not wait. It is fed from the render thread only.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    // Swaps in a row, each under half the interval after the one before,
    // that show the swap does not wait. More than a swap chain's spare
    // buffers, which may let two or three through at once after a pause.
    static constexpr int kFastSwapsToPace = 5;
    // Motion counts as running for this many intervals after the render
    // thread last drew a frame of its own, so that the GUI thread's frames
    // between two of them are held as well.
    static constexpr int kMotionIntervals = 2;

    explicit FramePacer(Clock::duration interval)
        : _interval(interval)
    {
    }

    // After the swap that ended at `now`; `ownFrame` when the render thread
    // drew it without a sync from the GUI thread. Returns how long the
    // render thread waits before it begins the next frame.
    Clock::duration afterSwap(Clock::time_point now, bool ownFrame)
    {
        if (!_unthrottled && _hasLast) {
            _fastSwaps = now - _last < _interval / 2 ? _fastSwaps + 1 : 0;
            _unthrottled = _fastSwaps >= kFastSwapsToPace;
        }
        if (ownFrame) {
            _lastOwnFrame = now;
            _hasOwnFrame = true;
        }
        Clock::duration wait { 0 };
        if (pacing(now) && _hasLast && now < _last + _interval)
            wait = _last + _interval - now;
        // The next interval counts from when this frame let the next begin.
        _last = now + wait;
        _hasLast = true;
        return wait;
    }

    // Whether the swap was seen not to wait for the display.
    bool unthrottled() const { return _unthrottled; }

private:
    bool pacing(Clock::time_point now) const
    {
        return _unthrottled && _hasOwnFrame && now - _lastOwnFrame <= kMotionIntervals * _interval;
    }

    Clock::duration _interval;
    Clock::time_point _last;
    Clock::time_point _lastOwnFrame;
    bool _hasLast = false;
    bool _hasOwnFrame = false;
    bool _unthrottled = false;
    int _fastSwaps = 0;
};
