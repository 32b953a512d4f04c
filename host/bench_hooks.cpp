#include "bench_hooks.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalMapper>
#include <QTimer>

#include <algorithm>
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

// The item of that name in the scene: walked through the items, not the
// objects, because the chat screen's layers are made by a Repeater, whose
// items have no object parent to be found by.
QQuickItem* sceneItem(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = sceneItem(child, name))
            return found;
    return nullptr;
}

// How often the overlays' layer is looked for until it is found.
constexpr qint64 kOverlaySearchIntervalMs = 100;

enum LoginFrame {
    kLoginNotYet,
    kLoginInScene,
    kLoginOnScreen
};

// The chat screen's overlays (poke, action, kick), followed from the first
// frame their layer is in the scene: "overlays-started <ns> <count>" when
// more have started than printed before, and "overlays-up <ns> <0|1>" when
// whether one is on screen changes, so that a measuring script can count
// them against the gate's window and take the frames drawn while they move.
// The layer's change signals are followed as they are emitted (through a
// signal mapper: the layer's type is the application's, not this
// program's). Every overlay takes the next number of one counter of the
// layer as its entry, so the highest entry is the count.
void followOverlays(QQuickWindow& window)
{
    static bool following = false;
    if (following)
        return;
    // The layer is looked for through the whole tree, which a flooded
    // channel fills with thousands of objects: not on every frame, or the
    // search becomes a good part of what the flood is measured to cost.
    static QElapsedTimer sinceSearch;
    if (sinceSearch.isValid() && !sinceSearch.hasExpired(kOverlaySearchIntervalMs))
        return;
    sinceSearch.start();
    const QQuickItem* item = sceneItem(window.contentItem(), QStringLiteral("effectsLayer"));
    QObject* layer = item ? item->property("effectsState").value<QObject*>() : nullptr;
    if (!layer)
        return;
    following = true;
    auto* mapper = new QSignalMapper(layer);
    mapper->setMapping(layer, 0);
    for (const char* changed : { SIGNAL(pokeChanged()), SIGNAL(actionChanged()), SIGNAL(kickChanged()) })
        QObject::connect(layer, changed, mapper, SLOT(map()));
    QObject::connect(mapper, &QSignalMapper::mappedInt, layer, [layer](int) {
        static int reported = 0;
        static bool wasUp = false;
        int started = 0;
        bool up = false;
        for (const char* name : { "pokeEntry", "actionEntry", "kickEntry" }) {
            const int entry = layer->property(name).toInt();
            started = std::max(started, entry);
            up = up || entry != 0;
        }
        if (started > reported) {
            reported = started;
            std::printf("overlays-started %lld %d\n", monotonicNs(), started);
        }
        if (up != wasUp) {
            wasUp = up;
            std::printf("overlays-up %lld %d\n", monotonicNs(), up ? 1 : 0);
        }
        std::fflush(stdout);
    });
}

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
        // Stamped on the render thread as the frame is swapped, which is when
        // it reaches the screen. Heard on the GUI thread, a frame swapped on
        // time counted as late whenever that thread was busy, although the
        // render thread's animations went on drawing.
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window, [] { printLine("frame-ns", monotonicNs()); },
            Qt::DirectConnection);
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&window] {
            followOverlays(window);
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
