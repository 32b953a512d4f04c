#pragma once

// How the program sets up its window before and after QGuiApplication
// exists, shared with the bare window the benchmarks measure as the
// machine's floor (bench/bench_floor_window.cpp), so that the floor stays
// built the way the program builds its own window.

#include "frame_pacing.h"
#include "startup_background.h"

#include <QColor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QObject>
#include <QQuickWindow>
#include <QScreen>
#include <QThread>

#include <chrono>
#include <memory>
#include <thread>

// Before QGuiApplication exists: Qt's GLX integration otherwise opens a
// throw-away GL context on the first window only to choose the render loop,
// which costs a large part of the start-up. Modern Mesa and the vendor
// drivers pass that check; nouveau is the one driver still refused threaded
// rendering, so with it loaded the check stays. A value the user set wins.
inline void skipGlThreadingProbe()
{
    if (qEnvironmentVariableIsSet("QT_OPENGL_NO_SANITY_CHECK"))
        return;
    if (QFileInfo::exists(QStringLiteral("/sys/module/nouveau")))
        return;
    qputenv("QT_OPENGL_NO_SANITY_CHECK", "1");
}

// Holds the render thread's frames to the display's refresh where the swap
// does not wait for it (see frame_pacing.h). With the render loop on the GUI
// thread Qt drives the animations from a timer itself, and a wait there would
// only hold up the GUI thread, so the pacer stays out of that loop.
inline void paceFrames(QQuickWindow& window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    double rate = screen ? screen->refreshRate() : 60.0;
    // The animations' own driver takes 60 Hz where a platform reports a rate
    // that cannot be right; the pacer must step with it.
    if (rate < 1.0 || rate > 1000.0)
        rate = 60.0;
    const auto interval = std::chrono::duration_cast<FramePacer::Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    // Both handlers run on the render thread, one after the other.
    struct State {
        explicit State(FramePacer::Clock::duration interval)
            : pacer(interval)
        {
        }
        FramePacer pacer;
        bool synced = false;
    };
    auto state = std::make_shared<State>(interval);
    QObject::connect(
        &window, &QQuickWindow::beforeSynchronizing, &window, [state] { state->synced = true; }, Qt::DirectConnection);
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&window, state] {
            if (QThread::currentThread() == window.thread())
                return;
            const bool ownFrame = !state->synced;
            state->synced = false;
            const FramePacer::Clock::duration wait = state->pacer.afterSwap(FramePacer::Clock::now(), ownFrame);
            if (wait > FramePacer::Clock::duration::zero())
                std::this_thread::sleep_for(wait);
        },
        Qt::DirectConnection);
}

// The main window's first size, and the start theme's background behind
// whatever it shows first.
inline void shapeMainWindow(QQuickWindow& window)
{
    window.setColor(QColor::fromRgba(kStartupBackgroundRgba));
    window.resize(1100, 720);
}
