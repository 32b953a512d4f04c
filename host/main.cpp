// Wyrmlight: opens the main window, then loads the App library and lets the
// QML engine load App's module into it. It holds no application logic and
// does not link App: the library and everything it pulls in (multimedia,
// keyring, network security, markdown) are loaded only once the window is
// on screen, so the window maps after Qt GUI alone has been linked.

#include "bench_hooks.h"
#include "startup_background.h"
#include "window_setup.h"

#include <QColor>
#include <QDebug>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQmlIncubator>
#include <QQuickItem>
#include <QQuickPaintedItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>

// The App library's file name (its soname), given by the build.
#ifndef WYRMLIGHT_APP_LIBRARY
#error "WYRMLIGHT_APP_LIBRARY must name the App library"
#endif

// The same category as App's, so one rule turns on every start-up mark.
Q_LOGGING_CATEGORY(lcStartup, "wyrmlight.startup", QtInfoMsg)

namespace {

QElapsedTimer g_sinceMain;

// One step of the start-up, with its time since main() began, on the
// wyrmlight.startup category (off by default).
void mark(const char* step)
{
    qCDebug(lcStartup).noquote().nospace() << step << ": " << g_sinceMain.nsecsElapsed() / 1e6 << " ms";
}

// Before QGuiApplication exists: Chromium refuses to start its sandbox as
// root, so the web engine of calls runs without it there. The engine itself
// is left alone until the first call: QtWebEngineQuick::initialize() here
// would load its libraries on every start (hundreds of milliseconds), and
// the OpenGL context sharing it asks for makes the application open a GL
// context before the window maps (some 80 ms). The engine's QML module runs
// the initialisation when the first call loads it; without shared contexts
// Chromium composites the page in software.
void prepareWebEngine()
{
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

// The program's name in the middle of the first frame, in the start theme's
// text colour: the window says what it is at once, while the screens load.
class StartupName : public QQuickPaintedItem {
public:
    explicit StartupName(QQuickItem* parent)
        : QQuickPaintedItem(parent)
    {
        setAntialiasing(true);
    }

    void paint(QPainter* painter) override
    {
        QFont font;
        font.setPixelSize(34);
        font.setBold(true);
        painter->setFont(font);
        painter->setPen(QColor::fromRgba(kStartupTextRgba));
        painter->drawText(boundingRect(), Qt::AlignCenter, QStringLiteral("Wyrmlight"));
    }
};

// How long the start waits for the first frame before loading the App
// library regardless (a window that is never shown, a compositor that never
// answers).
constexpr int kFirstFrameWaitMs = 1500;

// Runs the event loop until the window has swapped its first frame: the
// expose, the render thread's start and the frame itself all need the GUI
// thread, which loading the App library holds for seconds on a busy
// machine, leaving a black window all that time.
void waitForFirstFrame(QQuickWindow& window)
{
    QEventLoop loop;
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(kFirstFrameWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Builds the root object a slice at a time from the event loop, so the
// window keeps drawing and answering while the screens load.
class SliceIncubationController : public QQmlIncubationController {
protected:
    void incubatingObjectCountChanged(int count) override
    {
        if (count > 0 && !_scheduled)
            _schedule();
    }

private:
    // Long enough to finish a small screen in a few slices, short enough for
    // the window to stay responsive between them.
    static constexpr int kSliceMs = 20;

    void _schedule()
    {
        _scheduled = true;
        QTimer::singleShot(0, [this] {
            _scheduled = false;
            incubateFor(kSliceMs);
            if (incubatingObjectCount() > 0)
                _schedule();
        });
    }

    bool _scheduled = false;
};

// Receives the root object once it is built, or its errors.
class RootIncubator : public QQmlIncubator {
public:
    std::function<void(QQmlIncubator&)> onDone;

    RootIncubator()
        : QQmlIncubator(QQmlIncubator::Asynchronous)
    {
    }

protected:
    void statusChanged(Status status) override
    {
        if ((status == Ready || status == Error) && onDone)
            onDone(*this);
    }
};

void printErrors(const QList<QQmlError>& errors)
{
    for (const QQmlError& e : errors)
        qCritical().noquote() << e.toString();
}

// Reads the system's font list on a thread of its own while the window
// opens and the screens compile: the first text laid out would otherwise
// wait for it on the GUI thread. Qt's font database locks itself, so a text
// that needs it earlier waits for this to finish, no longer.
std::unique_ptr<QThread> loadFontsAside()
{
    std::unique_ptr<QThread> thread(QThread::create([] {
        QFontDatabase::families();
        mark("fonts listed");
    }));
    thread->start(QThread::LowPriority);
    return thread;
}

// Loads the App library, which registers its QML module and resources as it
// loads, and returns the module's URI; null, with the reason printed, when it
// cannot be loaded. Called from here, dlopen() searches this program's own
// run path, where the build and the installation put the library. The
// library stays loaded until the process ends: its types stay registered.
const char* loadApp()
{
    void* handle = dlopen(WYRMLIGHT_APP_LIBRARY, RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        qCritical().noquote() << "No se pudo cargar la biblioteca de la aplicación:" << dlerror();
        return nullptr;
    }
    const auto* uri = static_cast<const char*>(dlsym(handle, "wyrmlightAppModuleUri"));
    if (!uri)
        qCritical().noquote() << "La biblioteca de la aplicación no es válida:" << dlerror();
    return uri;
}

// The kinds of drawing the login screen's first frame is made of: opaque and
// translucent flat rectangles, antialiased (rounded) ones and distance-field
// text. A software GL rasteriser (Mesa's llvmpipe) compiles the shaders of
// each kind the first time it draws one, tens of milliseconds apiece with an
// empty shader cache, and the login's frame would wait for all of them.
// Drawn once outside the window, where no pixel shows, they are compiled on
// the render thread while this thread loads the App library and builds the
// screens. Null, with nothing drawn, when the snippet does not build.
QQuickItem* warmUpDrawing(QQmlEngine& engine, QQuickWindow& window)
{
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
Item {
    x: -200; y: -200; width: 100; height: 100
    Accessible.ignored: true
    Rectangle { width: 8; height: 8; color: "black" }
    Rectangle { y: 10; width: 8; height: 8; color: "#80000000" }
    Rectangle { y: 20; width: 8; height: 8; radius: 3; color: "black"; border.width: 1; border.color: "#80ffffff" }
    Text { y: 40; text: "Wy"; color: "black"; Accessible.ignored: true }
}
)",
                      QUrl());
    auto* item = qobject_cast<QQuickItem*>(component.create());
    if (!item)
        return nullptr;
    item->setParent(window.contentItem());
    item->setParentItem(window.contentItem());
    return item;
}

// Ends the event loop with `code`, also when it has not started yet.
void quitLater(int code)
{
    QMetaObject::invokeMethod(
        qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

} // namespace

int main(int argc, char* argv[])
{
    g_sinceMain.start();
    skipGlThreadingProbe();
    prepareWebEngine();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Wyrmlight"));
    QGuiApplication::setOrganizationName(QStringLiteral("Orbelnet"));
    QGuiApplication::setQuitOnLastWindowClosed(true);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    mark("application");
    const std::unique_ptr<QThread> fonts = loadFontsAside();

    // Read on the render thread, so they outlive the window.
    std::atomic<bool> screensJoined = false;
    std::atomic<int> framesMarked = 0; // 1: the empty frame, 2: the screens too
    std::atomic<bool> screensInScene = false;

    // The window first, in the start theme's background with only the
    // program's name: it is on screen while the App library loads and the
    // QML engine compiles and builds the screens.
    QQuickWindow window;
    window.setTitle(QStringLiteral("Wyrmlight"));
    shapeMainWindow(window);
    QPointer<StartupName> startupName = new StartupName(window.contentItem());
    startupName->setSize(window.size());
    QObject::connect(&window, &QWindow::widthChanged, startupName, [&startupName](int w) { startupName->setWidth(w); });
    QObject::connect(&window, &QWindow::heightChanged, startupName, [&startupName](int h) { startupName->setHeight(h); });
    mark("window created");
    // Before the QML connects its own handlers, so a measured frame is
    // stamped before any work the frame starts.
    installBenchHooks(window);
    // Frames are swapped on the render thread; a frame shows the screens
    // when its scene was taken after they joined the window.
    QObject::connect(
        &window, &QQuickWindow::afterSynchronizing, &window,
        [&] {
            if (screensJoined.load())
                screensInScene.store(true);
        },
        Qt::DirectConnection);
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &window,
        [&] {
            if (framesMarked.load() == 0) {
                framesMarked.store(1);
                mark("first frame (the name only)");
            }
            if (framesMarked.load() == 1 && screensInScene.load()) {
                framesMarked.store(2);
                mark("first frame of the screens");
            }
        },
        Qt::DirectConnection);
    // Last of the handlers above: they stamp a frame before it is held.
    paceFrames(window);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QObject::connect(&engine, &QQmlEngine::quit, &app, &QGuiApplication::quit);
    QObject::connect(&engine, &QQmlEngine::exit, &app, &QGuiApplication::exit);
    SliceIncubationController incubation;
    engine.setIncubationController(&incubation);
    // Qt Quick's QML types, before the event loop runs: a screen reader may
    // ask the window for an item's accessible name as soon as it is shown,
    // and that first question fixes for the life of the process where the
    // "Accessible" properties are looked up. Asked before the types are
    // registered, every name of every screen would read empty.
    {
        QQmlComponent quick(&engine);
        quick.setData("import QtQuick\nItem {}", QUrl());
    }
    mark("engine");
    window.show();
    mark("window shown");
    waitForFirstFrame(window);
    mark("first frame waited for");

    // Smoke runs of the start itself: save that first frame and end, before
    // the App library is even loaded.
    const QString firstFrame = qEnvironmentVariable("WYRMLIGHT_FIRST_FRAME_SCREENSHOT");
    if (!firstFrame.isEmpty()) {
        const QImage image = window.grabWindow();
        const bool saved = !image.isNull() && image.save(firstFrame);
        qInfo().noquote() << "first-frame-ms:" << g_sinceMain.elapsed();
        fonts->wait();
        return saved ? 0 : 2;
    }

    const QPointer<QQuickItem> warmUp = warmUpDrawing(engine, window);
    mark("drawing warmed up");

    const char* const appModuleUri = loadApp();
    if (!appModuleUri) {
        fonts->wait();
        return 1;
    }
    mark("application library loaded");

    QPointer<QQuickItem> root;
    RootIncubator incubator;
    incubator.onDone = [&window, &root, &screensJoined, &startupName, &warmUp](QQmlIncubator& done) {
        if (done.isError()) {
            printErrors(done.errors());
            quitLater(1);
            return;
        }
        auto* item = qobject_cast<QQuickItem*>(done.object());
        if (!item) {
            qCritical().noquote() << "Main.qml: la raíz no es un elemento visual";
            delete done.object();
            quitLater(1);
            return;
        }
        mark("screens built");
        // The window owns the root from here on and sizes it to itself.
        root = item;
        item->setParent(window.contentItem());
        item->setParentItem(window.contentItem());
        item->setSize(window.size());
        QObject::connect(&window, &QWindow::widthChanged, item, [item](int w) { item->setWidth(w); });
        QObject::connect(&window, &QWindow::heightChanged, item, [item](int h) { item->setHeight(h); });
        // The screens cover the window from here on: the name goes.
        delete startupName.data();
        delete warmUp.data();
        screensJoined.store(true);
    };

    QQmlComponent component(&engine);
    bool started = false;
    const auto build = [&component, &incubator, &engine, &started] {
        if (started)
            return;
        if (component.isError()) {
            started = true;
            printErrors(component.errors());
            quitLater(1);
        } else if (component.isReady()) {
            started = true;
            mark("screens compiled");
            component.create(incubator, engine.rootContext());
        }
    };
    QObject::connect(&component, &QQmlComponent::statusChanged, &app, build);
    component.loadUrl(
        QUrl(QStringLiteral("qrc:/qt/qml/%1/qml/Main.qml").arg(QLatin1String(appModuleUri))),
        QQmlComponent::Asynchronous);
    // A module already compiled in this process is ready at once.
    build();

    // Smoke runs: save the first drawn frame of the screens and end.
    const QString screenshot = qEnvironmentVariable("WYRMLIGHT_SCREENSHOT");
    if (!screenshot.isEmpty()) {
        QObject::connect(&window, &QQuickWindow::frameSwapped, &app, [&window, &root, screenshot] {
            static bool done = false;
            if (done || !root)
                return;
            done = true;
            QTimer::singleShot(0, &window, [&window, screenshot] {
                const QImage image = window.grabWindow();
                const bool saved = !image.isNull() && image.save(screenshot);
                qInfo().noquote() << "window-title:" << window.title();
                QCoreApplication::exit(saved ? 0 : 2);
            });
        });
    }
    const int status = app.exec();
    fonts->wait();
    // The screens go before the engine that built them.
    incubator.clear();
    delete root.data();
    return status;
}
