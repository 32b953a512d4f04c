// The emoji picker under the composer, in a window (offscreen or under
// Xvfb), with the full catalogue (1267 entries in 29 categories, built from
// the tables and their 2532-entry reverse map).
//
//   BM_OpenToFirstFrame      the catalogue and the reverse map built afresh,
//                            the picker created and its first frame drawn
//                            with the first category; the process's very
//                            first opening is the counter "first_ms". As in
//                            the program, it follows the chat screen's first
//                            frame (stood in for by an icon, whose font the
//                            screen's buttons load) and the idle-time
//                            warm-up that the screen then starts
//                            (EmojiWarmUp), run on the event loop to its end
//                            (its wall time: "warmup_ms"). With
//                            WL_BENCH_NO_WARMUP=1 the warm-up is left out and
//                            "first_ms" is the opening with nothing prepared.
//   BM_AllCategoriesFrame    a search cleared: every category listed (rows
//                            created as they show) and the frame drawn
//   BM_SearchKeystroke       one more letter of the query over every entry,
//                            the state alone (/0) and with the picker's
//                            frame drawn (/1)
//   BM_FrameFloor            the same window's frame with one trivial change:
//                            what any frame costs on this machine and renderer
//
// Targets: the first opening before the warm-up ends (WL_BENCH_NO_WARMUP=1,
// "first_ms", one per process) within 100 ms; a keystroke with its frame
// within the frame floor + 8 ms; the all-categories frame within 100 ms.
// scripts/bench reports the first two as medians of its runs.
// Run: QT_QPA_PLATFORM=offscreen bench_emoji_picker (a Release build).
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/provider_scope.h"
#include "services/emoji_service.h"
#include "utils/time_source.h"
#include "views/emoji_picker_state.h"
#include "views/emoji_warm_up.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

#include <memory>

namespace {

const QUrl kPicker(QStringLiteral("qrc:/qt/qml/Wyrmlight/Controls/EmojiPicker.qml"));

struct Stage {
    MemoryPreferenceStore prefs;
    MemorySecureStore secrets;
    // The settings' stored record is read on the event loop, as in the
    // program.
    ProviderScope scope { prefs, secrets, TimeSource::system() };
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQmlComponent> component;
    std::unique_ptr<QQuickItem> picker;

    Stage()
    {
        ProviderScope::setRoot(&scope);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.resize(420, 320);
        window.show();
    }
    ~Stage()
    {
        picker.reset();
        ProviderScope::setRoot(nullptr);
    }

    // Creates the picker and draws its first frame.
    void open()
    {
        if (!component)
            component = std::make_unique<QQmlComponent>(&engine, kPicker);
        picker.reset(qobject_cast<QQuickItem*>(component->create()));
        if (!picker)
            qFatal("%s", qPrintable(component->errorString()));
        picker->setParentItem(window.contentItem());
        picker->setSize(QSizeF(420, 300));
        frame();
    }
    void frame() { benchmark::DoNotOptimize(window.grabWindow()); }
    EmojiPickerState& state() { return *picker->property("picker").value<EmojiPickerState*>(); }
};

// Made after the application object and ended before it.
std::unique_ptr<Stage> g_stage;

Stage& stage()
{
    return *g_stage;
}

double firstOpenMs = -1;
double warmUpMs = -1;

// The chat screen's first frame, as far as the picker is concerned: the
// interface's icon font is loaded (every header and composer button draws
// from it), which makes the window lay out its texts afresh once, and the
// controls and layouts the screen is built of (its composer's text area,
// the message list's scroll bar, the header's rows) are loaded, so the
// picker is not charged with loading them.
std::unique_ptr<QQuickItem> g_screenStandIn;

void chatScreenFirstFrame(Stage& s)
{
    QQmlComponent icon(&s.engine);
    icon.setData("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Layouts\nimport Wyrmlight.Controls\n"
                 "RowLayout { TextArea { } ScrollBar { } Icon { name: \"send\" } }",
                 QUrl());
    g_screenStandIn.reset(qobject_cast<QQuickItem*>(icon.create()));
    if (!g_screenStandIn)
        qFatal("%s", qPrintable(icon.errorString()));
    g_screenStandIn->setParentItem(s.window.contentItem());
    s.frame();
}

// The warm-up as the program runs it: started after that frame, then served
// by the event loop until its last step.
void warmUp(Stage& s)
{
    QElapsedTimer t;
    t.start();
    EmojiWarmUp::startOnce(s.window.devicePixelRatio());
    while (!EmojiWarmUp::isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    warmUpMs = double(t.nsecsElapsed()) / 1e6;
}

void BM_OpenToFirstFrame(benchmark::State& state)
{
    Stage& s = stage();
    if (firstOpenMs < 0) {
        chatScreenFirstFrame(s);
        if (!qEnvironmentVariableIsSet("WL_BENCH_NO_WARMUP"))
            warmUp(s);
        QElapsedTimer t;
        t.start();
        s.open();
        firstOpenMs = double(t.nsecsElapsed()) / 1e6;
    }
    for (auto _ : state) {
        state.PauseTiming();
        s.picker.reset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(EmojiService::_buildUnicodeCodeReverseCache());
        benchmark::DoNotOptimize(EmojiService::_buildEmojisByCategory());
        s.open();
    }
    state.counters["first_ms"] = firstOpenMs;
    state.counters["warmup_ms"] = warmUpMs;
    state.counters["tiles"] = double(s.state().grid()->rowCount());
}
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_AllCategoriesFrame(benchmark::State& state)
{
    Stage& s = stage();
    if (!s.picker)
        s.open();
    for (auto _ : state) {
        state.PauseTiming();
        s.state().setSearchText(QStringLiteral("a"));
        s.frame();
        state.ResumeTiming();
        s.state().setSearchText(QString());
        s.frame();
    }
    state.counters["rows"] = double(s.state().grid()->rowCount());
}
BENCHMARK(BM_AllCategoriesFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_SearchKeystroke(benchmark::State& state)
{
    Stage& s = stage();
    if (!s.picker)
        s.open();
    const bool withFrame = state.range(0) != 0;
    // With no window (/0) the state alone, without the grid's view.
    EmojiPickerState alone(s.scope);
    EmojiPickerState& picker = withFrame ? s.state() : alone;
    const QStringList queries { QStringLiteral("c"), QStringLiteral("co"), QStringLiteral("cor"), QStringLiteral("cora") };
    qsizetype i = 0;
    for (auto _ : state) {
        picker.setSearchText(queries.at(i++ % queries.size()));
        if (withFrame)
            s.frame();
    }
    state.counters["results"] = double(picker.resultCount());
}
BENCHMARK(BM_SearchKeystroke)->ArgNames({ "frame" })->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(200);

// A frame of the open picker with nothing changed: the drawing's own cost.
void BM_UnchangedFrame(benchmark::State& state)
{
    Stage& s = stage();
    if (!s.picker)
        s.open();
    for (auto _ : state)
        s.frame();
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMillisecond)->Iterations(30);

// The frame floor: a frame of the same window, same renderer, with the open
// picker and one trivial change (a pixel-sized mark recoloured), so that a
// frame is drawn. A keystroke's frame is compared against it.
void BM_FrameFloor(benchmark::State& state)
{
    Stage& s = stage();
    if (!s.picker)
        s.open();
    QQmlComponent mark(&s.engine);
    mark.setData("import QtQuick\nRectangle { width: 1; height: 1; color: \"black\" }", QUrl());
    std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(mark.create()));
    if (!item)
        qFatal("%s", qPrintable(mark.errorString()));
    item->setParentItem(s.window.contentItem());
    s.frame();
    bool dark = false;
    for (auto _ : state) {
        item->setProperty("color", QColor(dark ? Qt::black : Qt::white));
        dark = !dark;
        s.frame();
    }
}
BENCHMARK(BM_FrameFloor)->Unit(benchmark::kMillisecond)->Iterations(30);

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
    g_screenStandIn.reset();
    g_stage.reset();
    return 0;
}
