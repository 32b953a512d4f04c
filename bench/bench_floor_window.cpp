// The machine's floor for the whole-application figures of scripts/bench-app:
// a bare Qt Quick window, set up the way the Wyrmlight program sets up its
// own (host/window_setup.h: no GL threading probe, the Basic style, the
// first size and background, the frame pacer), with nothing of the
// application in it. What the program takes beyond what this takes, in the
// same X server and round, is the program's own cost.
//
//   bench_floor_window --mode mapped
//       shows the window and stays (the script times the first mapped
//       window from outside, as it does for the program);
//   bench_floor_window --mode first-frame
//       prints "first-frame-ns <ns>" once the first frame is swapped, then
//       quits;
//   bench_floor_window --mode listview [--lines-per-s N] [--seconds S]
//       a ListView of plain-text rows, kept at its newest line, fed N lines
//       a second for S seconds from a C++ model (capped as the chat's list
//       is); prints "frame-ns <ns>" for every swapped frame, then
//       "flood-start-ns <ns>" and "flood-end-ns <ns>", then quits.
// Times are CLOCK_MONOTONIC in nanoseconds, as the program's own reports.
#include "window_setup.h"

#include <QAbstractListModel>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

long long monotonicNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void printLine(const char* label, long long ns)
{
    std::printf("%s %lld\n", label, ns);
    std::fflush(stdout);
}

// Lines as plain strings, appended at the end and trimmed at the front once
// past the cap, each change told once per feeding turn.
class LineModel : public QAbstractListModel {
public:
    // The chat keeps this many rows of a conversation.
    static constexpr int kCap = 2000;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(_lines.size()); }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= _lines.size())
            return {};
        return _lines.at(index.row());
    }

    void append(const QStringList& lines)
    {
        const int first = int(_lines.size());
        beginInsertRows({}, first, first + int(lines.size()) - 1);
        _lines += lines;
        endInsertRows();
        if (_lines.size() > kCap) {
            const int drop = int(_lines.size()) - kCap;
            beginRemoveRows({}, 0, drop - 1);
            _lines.remove(0, drop);
            endRemoveRows();
        }
    }

private:
    QStringList _lines;
};

constexpr auto kListViewQml = R"(
import QtQuick
ListView {
    id: view
    anchors.fill: parent
    model: lineModel
    clip: true
    delegate: Text {
        required property string display
        width: ListView.view.width
        text: display
        color: "white"
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
    onCountChanged: positionViewAtEnd()
}
)";

// Varied texts of chat length, as the flood server's.
QString lineText(qint64 n)
{
    static const char* const kWords[] = { "hola", "qué", "tal", "todo", "bien", "por", "aquí", "canal", "mensaje",
                                          "ñandú", "café", "noche" };
    QString text = QStringLiteral("nick%1: linea %2:").arg(n % 97).arg(n);
    for (qint64 i = 0, words = 4 + n % 13; i < words; ++i)
        text += QLatin1Char(' ') + QString::fromUtf8(kWords[(n + i * 7) % 12]);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    skipGlThreadingProbe();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("WyrmlightFloor"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QCommandLineParser parser;
    const QCommandLineOption modeOption(QStringLiteral("mode"), QStringLiteral("mapped, first-frame or listview"),
                                        QStringLiteral("MODE"), QStringLiteral("mapped"));
    const QCommandLineOption rateOption(QStringLiteral("lines-per-s"), QStringLiteral("lines a second"),
                                        QStringLiteral("N"), QStringLiteral("50000"));
    const QCommandLineOption secondsOption(QStringLiteral("seconds"), QStringLiteral("length of the feed"),
                                           QStringLiteral("S"), QStringLiteral("10"));
    parser.addOptions({ modeOption, rateOption, secondsOption });
    parser.process(app);
    const QString mode = parser.value(modeOption);
    bool rateOk = false;
    bool secondsOk = false;
    const double rate = parser.value(rateOption).toDouble(&rateOk);
    const double seconds = parser.value(secondsOption).toDouble(&secondsOk);
    if ((mode != u"mapped" && mode != u"first-frame" && mode != u"listview") || !rateOk || rate <= 0 || !secondsOk
        || seconds <= 0) {
        std::fprintf(stderr, "bench_floor_window: --mode mapped|first-frame|listview, positive --lines-per-s and --seconds\n");
        return 2;
    }

    QQuickWindow window;
    window.setTitle(QStringLiteral("Wyrmlight floor"));
    shapeMainWindow(window);
    if (mode == u"first-frame") {
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window,
            [] {
                static bool printed = false;
                if (printed)
                    return;
                printed = true;
                printLine("first-frame-ns", monotonicNs());
                QMetaObject::invokeMethod(
                    qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    } else if (mode == u"listview") {
        // Stamped on the render thread as the frame is swapped, as the
        // program stamps its own.
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window, [] { printLine("frame-ns", monotonicNs()); },
            Qt::DirectConnection);
    }
    paceFrames(window);

    QQmlEngine engine;
    LineModel model;
    std::unique_ptr<QQuickItem> list;
    QTimer feed;
    QElapsedTimer feeding;
    qint64 fed = 0;
    long long floodStart = 0;
    const qint64 total = qint64(rate * seconds);
    if (mode == u"listview") {
        engine.rootContext()->setContextProperty(QStringLiteral("lineModel"), &model);
        QQmlComponent component(&engine);
        component.setData(kListViewQml, QUrl());
        list.reset(qobject_cast<QQuickItem*>(component.create()));
        if (!list) {
            std::fprintf(stderr, "bench_floor_window: %s\n", qPrintable(component.errorString()));
            return 1;
        }
        list->setParentItem(window.contentItem());
        // The lines owed by the clock, every millisecond.
        feed.setTimerType(Qt::PreciseTimer);
        feed.setInterval(1);
        QObject::connect(&feed, &QTimer::timeout, &app, [&] {
            const qint64 owed = std::min(total, qint64(feeding.nsecsElapsed() * rate / 1e9));
            if (owed > fed) {
                QStringList lines;
                lines.reserve(owed - fed);
                for (; fed < owed; ++fed)
                    lines << lineText(fed);
                model.append(lines);
            }
            if (fed >= total) {
                feed.stop();
                printLine("flood-start-ns", floodStart);
                printLine("flood-end-ns", monotonicNs());
                // The frames that draw the last lines, then the end.
                QTimer::singleShot(500, &app, [] { QCoreApplication::exit(0); });
            }
        });
        // The feed starts once the empty list is on screen.
        QObject::connect(&window, &QQuickWindow::frameSwapped, &app, [&] {
            if (floodStart != 0)
                return;
            floodStart = monotonicNs();
            feeding.start();
            feed.start();
        });
    }
    window.show();
    const int status = app.exec();
    list.reset();
    return status;
}
