// The connection debug window, in a window (offscreen or under Xvfb),
// handed a full log of 1000 varied lines: registration and welcome
// numerics, JOINs, NAMES (353/366), notices, errors, the connection's
// satellite-marked steps and long lines that wrap.
//
//   BM_DebugWindowOpen   the window made on the overlay with the lines (each
//                        line's keyword class found in C++ as the list is
//                        handed over), opened and its first frame drawn:
//                        only the rows on screen get a delegate. The
//                        process's very first opening is the counter
//                        "first_ms"; the iterations are later openings
//                        (the window's component compiled, its fonts
//                        loaded). As in the program, the first opening
//                        follows the chat screen's first frame and the
//                        services menu's (stood in for by the controls they
//                        are built of and the icon font their buttons draw
//                        from), so the window is not charged with loading
//                        them.
//
// Target: the first opening ("first_ms", one per process) within 100 ms.
// scripts/bench reports it as the median of its runs.
// Run: QT_QPA_PLATFORM=offscreen bench_debug_window (a Release build).
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/provider_scope.h"
#include "screens/support/debug_connection_window_state.h"
#include "utils/time_source.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

#include <memory>

namespace {

constexpr int kLines = 1000;

// The log as the program shows it: "[hh:mm:ss] " and the line, in the mix a
// connection and a few busy channels give.
QStringList connectionLog()
{
    const QString longTopic = QStringLiteral(
        "Bienvenidos al canal de la comunidad: lean las normas antes de escribir, nada de spam ni de "
        "enlaces acortados, los bots se anuncian a los operadores, las preguntas sobre la red van a "
        "#ayuda y las quejas a los operadores por privado. Próximo evento: torneo de trivia el sábado a "
        "las 21:00 (hora peninsular), inscripciones en la web de la red.");
    QString longNames;
    for (int n = 0; n < 60; ++n)
        longNames += (n % 7 == 0 ? QStringLiteral("@") : n % 5 == 0 ? QStringLiteral("+")
                                                                    : QString())
            + QStringLiteral("usuario_%1 ").arg(n);
    QStringList lines;
    lines.reserve(kLines);
    for (int i = 0; lines.size() < kLines; ++i) {
        const QString stamp = QStringLiteral("[%1:%2:%3] ")
                                  .arg(10 + i / 3600, 2, 10, QLatin1Char('0'))
                                  .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                                  .arg(i % 60, 2, 10, QLatin1Char('0'));
        const QString channel = QStringLiteral("#canal%1").arg(i % 12);
        const QString nick = QStringLiteral("usuario_%1").arg(i % 97);
        switch (i % 12) {
        case 0:
            lines << stamp + QStringLiteral("📡 CONNECT irc.orbelnet.net:6697 (TLS)");
            break;
        case 1:
            lines << stamp + QStringLiteral(":irc.orbelnet.net 001 medidor :Welcome to the Orbelnet IRC Network medidor");
            break;
        case 2:
            lines << stamp + QStringLiteral(":%1!~u@orbelnet-%2.users JOIN %3").arg(nick).arg(i, 0, 16).arg(channel);
            break;
        case 3:
            lines << stamp + QStringLiteral(":irc.orbelnet.net 353 medidor = %1 :%2").arg(channel, longNames);
            break;
        case 4:
            lines << stamp + QStringLiteral(":irc.orbelnet.net 366 medidor %1 :End of /NAMES list.").arg(channel);
            break;
        case 5:
            lines << stamp + QStringLiteral(":NickServ!services@orbelnet.net NOTICE medidor :Este nick está registrado.");
            break;
        case 6:
            lines << stamp + QStringLiteral(":irc.orbelnet.net 332 medidor %1 :%2").arg(channel, longTopic);
            break;
        case 7:
            lines << stamp + QStringLiteral("ERROR :Closing link: (medidor@orbelnet) [Ping timeout: 240 seconds]");
            break;
        case 8:
            lines << stamp + QStringLiteral(":%1!~u@orbelnet.users PRIVMSG %2 :hola a todos 👋").arg(nick, channel);
            break;
        case 9:
            lines << stamp + QStringLiteral("📡 Conectando a irc.orbelnet.net (intento %1)").arg(i / 12 + 1);
            break;
        case 10:
            lines << stamp + QStringLiteral("PING :irc.orbelnet.net");
            break;
        default:
            lines << stamp + QStringLiteral(":%1!~u@orbelnet.users PART %2 :%3").arg(nick, channel, longTopic.left(120));
            break;
        }
    }
    return lines;
}

// Opens the window as the services menu does: made on the window's
// overlay, handed the lines, opened.
const char* const kOpener = R"(
import QtQuick
import QtQuick.Controls
import Wyrmlight.Support

Item {
    anchors.fill: parent
    property var current: null
    Component {
        id: debugWindow
        DebugConnectionWindow { }
    }
    function open(lines) {
        current = debugWindow.createObject(Overlay.overlay, { lines: lines })
        current.open()
        return current
    }
    function dispose() {
        if (!current)
            return
        current.close()
        current.destroy()
        current = null
    }
}
)";

struct Stage {
    MemoryPreferenceStore prefs;
    MemorySecureStore secrets;
    ProviderScope scope { prefs, secrets, TimeSource::system() };
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> screenStandIn;
    std::unique_ptr<QQmlComponent> openerComponent;
    std::unique_ptr<QQuickItem> opener;
    const QStringList lines = connectionLog();
    QObject* dialog = nullptr;

    Stage()
    {
        ProviderScope::setRoot(&scope);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.resize(1024, 720);
        window.show();
    }
    ~Stage()
    {
        opener.reset();
        screenStandIn.reset();
        ProviderScope::setRoot(nullptr);
    }

    // The chat screen and the services menu, as far as the window is
    // concerned: the controls and layouts they are built of and the icon
    // font their buttons draw from are loaded, and a frame of them drawn.
    void chatScreenFirstFrame()
    {
        QQmlComponent standIn(&engine);
        standIn.setData("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Layouts\nimport Wyrmlight.Controls\n"
                        "RowLayout { TextArea { } ScrollBar { } Label { text: \"Servicios\" } "
                        "IconButton { iconName: \"send\" } Dialog { } }",
                        QUrl());
        screenStandIn.reset(qobject_cast<QQuickItem*>(standIn.create()));
        if (!screenStandIn)
            qFatal("%s", qPrintable(standIn.errorString()));
        screenStandIn->setParentItem(window.contentItem());
        frame();
    }

    // Makes the window with the lines, opens it and draws its first frame.
    void open()
    {
        if (!opener) {
            openerComponent = std::make_unique<QQmlComponent>(&engine);
            openerComponent->setData(kOpener, QUrl());
            opener.reset(qobject_cast<QQuickItem*>(openerComponent->create()));
            if (!opener)
                qFatal("%s", qPrintable(openerComponent->errorString()));
            opener->setParentItem(window.contentItem());
        }
        QVariant made;
        QMetaObject::invokeMethod(opener.get(), "open", Q_RETURN_ARG(QVariant, made),
                                  Q_ARG(QVariant, QVariant::fromValue(lines)));
        dialog = made.value<QObject*>();
        if (!dialog)
            qFatal("the debug window was not made");
        frame();
    }
    void close()
    {
        QMetaObject::invokeMethod(opener.get(), "dispose");
        dialog = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void frame() { benchmark::DoNotOptimize(window.grabWindow()); }

    // The rows the view made, and how many it holds: lazy delegates make
    // far fewer than the model has.
    int rowCount() const { return dialog ? dialog->findChild<QObject*>(QStringLiteral("debugLines"))->property("count").toInt() : 0; }
    int delegates() const
    {
        QQuickItem* list = dialog ? dialog->findChild<QQuickItem*>(QStringLiteral("debugLines")) : nullptr;
        return list ? int(list->property("contentItem").value<QQuickItem*>()->childItems().size()) : 0;
    }
};

// Made after the application object and ended before it.
std::unique_ptr<Stage> g_stage;

double firstOpenMs = -1;

void BM_DebugWindowOpen(benchmark::State& state)
{
    Stage& s = *g_stage;
    if (firstOpenMs < 0) {
        s.chatScreenFirstFrame();
        QElapsedTimer t;
        t.start();
        s.open();
        firstOpenMs = double(t.nsecsElapsed()) / 1e6;
    }
    for (auto _ : state) {
        state.PauseTiming();
        s.close();
        state.ResumeTiming();
        s.open();
    }
    state.counters["first_ms"] = firstOpenMs;
    state.counters["lines"] = double(s.rowCount());
    state.counters["delegates"] = double(s.delegates());
}
BENCHMARK(BM_DebugWindowOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    g_stage = std::make_unique<Stage>();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_stage.reset();
    return 0;
}
