#include "bench_hooks.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <chrono>
#include <cstdio>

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
bool loginScreenShown(QQuickView& view)
{
    QQuickItem* root = view.rootObject();
    return root && root->findChild<QQuickItem*>(QStringLiteral("loginScreen"));
}

} // namespace

void installBenchHooks(QQuickView& view)
{
    const QByteArray mode = qgetenv("WYRMLIGHT_BENCH");
    if (mode.isEmpty())
        return;
    if (mode == "first-frame") {
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&view] {
            static bool done = false;
            if (done || !loginScreenShown(view))
                return;
            done = true;
            printLine("first-frame-ns", monotonicNs());
            QTimer::singleShot(0, &view, [] { QCoreApplication::exit(0); });
        });
        return;
    }
    if (mode == "flood") {
        QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&view] {
            printLine("frame-ns", monotonicNs());
            // The flood is for the channel on screen, not for the screen
            // being built.
            static bool onScreen = false;
            if (!onScreen) {
                const QQuickItem* list = view.rootObject()->findChild<QQuickItem*>(QStringLiteral("chatMessageList"));
                if (list && list->isVisible()) {
                    onScreen = true;
                    printLine("channel-on-screen-ns", monotonicNs());
                }
            }
            static bool pressed = false;
            if (pressed || !loginScreenShown(view))
                return;
            pressed = true;
            // Pressed as a person would, once the form is on screen; the
            // profile the script wrote holds the server, nick and channel.
            QTimer::singleShot(0, &view, [&view] {
                QObject* enter = view.rootObject()->findChild<QObject*>(QStringLiteral("loginEnterButton"));
                if (!enter || !QMetaObject::invokeMethod(enter, "clicked"))
                    std::fprintf(stderr, "bench: no \"Entrar\" button on the login screen\n");
            });
        });
        return;
    }
    std::fprintf(stderr, "bench: unknown WYRMLIGHT_BENCH mode \"%s\"\n", mode.constData());
}
