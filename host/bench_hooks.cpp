#include "bench_hooks.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

long long monotonicNs()
{
    // steady_clock is CLOCK_MONOTONIC on Linux, the clock a measuring
    // script reads too.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void printLine(const char* label, long long ns)
{
    std::printf("%s %lld\n", label, ns);
    std::fflush(stdout);
}

// The login screen is the page stack's first page; a frame counts once it
// is part of the scene.
bool loginScreenShown(QQuickWindow& window)
{
    return window.contentItem()->findChild<QQuickItem*>(QStringLiteral("loginScreen"));
}

enum LoginFrame {
    kLoginNotYet,
    kLoginInScene,
    kLoginOnScreen
};

} // namespace

void installBenchHooks(QQuickWindow& window)
{
    const QByteArray mode = qgetenv("WYRMLIGHT_BENCH");
    if (mode.isEmpty())
        return;
    if (mode == "first-frame") {
        // The screens are built while the window already draws, so a frame
        // counts only when its scene was taken after the login screen joined
        // it. Both handlers run on the render thread (the GUI thread waits
        // during the synchronisation).
        auto state = std::make_shared<std::atomic<int>>(kLoginNotYet);
        QObject::connect(
            &window, &QQuickWindow::afterSynchronizing, &window,
            [&window, state] {
                if (state->load() == kLoginNotYet && loginScreenShown(window))
                    state->store(kLoginInScene);
            },
            Qt::DirectConnection);
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window,
            [state] {
                int expected = kLoginInScene;
                if (!state->compare_exchange_strong(expected, kLoginOnScreen))
                    return;
                printLine("first-frame-ns", monotonicNs());
                QMetaObject::invokeMethod(
                    qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
        return;
    }
    if (mode == "flood") {
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&window] {
            printLine("frame-ns", monotonicNs());
            // The flood is for the channel on screen, not for the screen
            // being built.
            static bool onScreen = false;
            if (!onScreen) {
                const QQuickItem* list = window.contentItem()->findChild<QQuickItem*>(QStringLiteral("chatMessageList"));
                if (list && list->isVisible()) {
                    onScreen = true;
                    printLine("channel-on-screen-ns", monotonicNs());
                }
            }
            static bool pressed = false;
            if (pressed || !loginScreenShown(window))
                return;
            pressed = true;
            // Pressed as a person would, once the form is on screen; the
            // profile the script wrote holds the server, nick and channel.
            QTimer::singleShot(0, &window, [&window] {
                QObject* enter = window.contentItem()->findChild<QObject*>(QStringLiteral("loginEnterButton"));
                if (!enter || !QMetaObject::invokeMethod(enter, "clicked"))
                    std::fprintf(stderr, "bench: no \"Entrar\" button on the login screen\n");
            });
        });
        return;
    }
    std::fprintf(stderr, "bench: unknown WYRMLIGHT_BENCH mode \"%s\"\n", mode.constData());
}
