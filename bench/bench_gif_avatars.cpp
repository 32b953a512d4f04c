// A chat full of animated avatars: 300 round 40-pixel GIF avatars (50
// distinct 256 × 256 pictures of 20 frames, made here) and 24 GIF picker
// thumbnails of 128 × 107, fetched from a local HTTPS server through the
// program's fetcher of remote content, animating for 10 s in a window
// (offscreen or under Xvfb, software scene graph).
//
//   bench_gif_avatars [--seconds S] [--grab FILE.png]
//
// Prints one JSON object:
//   {"heap_mib": heap in use after the scene minus before it (decoders,
//    frames, GIF bytes, the views and their textures; glibc's mallinfo2,
//    every arena),
//    "gui_busy_pct": CPU time of the GUI thread over the animated seconds
//    against their wall time,
//    "other_timers": timers other than the two shared tickers that fired
//    while the scene animated,
//    "frames_per_view": frames shown per view per second, ...}
// Exit status 0 only when every view showed its GIF.

#include "fake_http_server.h"
#include "test_ca.h"
#include "test_env.h"

#include "config/deployment_settings.h"
#include "services/shared_ticker.h"
#include "views/paced_gif_image.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHash>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <malloc.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kDistinct = 50;
constexpr int kAvatars = 300;
constexpr int kThumbnails = 24;
constexpr int kSide = 256;
constexpr int kFrames = 20;

int fail(const char* why)
{
    std::fprintf(stderr, "bench_gif_avatars: %s\n", why);
    return 1;
}

qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks) + qint64(info.hblkhd);
}

double threadCpuMs()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// --- GIF writing -------------------------------------------------------------

void putLe16(QByteArray& out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Variable-width LZW as GIF wants it (8-bit pixels, codes up to 12 bits).
QByteArray lzw(const std::vector<quint8>& pixels)
{
    constexpr int kMinBits = 8;
    constexpr int kClear = 1 << kMinBits;
    constexpr int kEnd = kClear + 1;
    QByteArray data;
    quint32 acc = 0;
    int bits = 0;
    int width = kMinBits + 1;
    const auto put = [&](int code) {
        acc |= quint32(code) << bits;
        bits += width;
        while (bits >= 8) {
            data.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    QHash<quint32, int> table; // (prefix code << 8 | byte) → code
    int next = kEnd + 1;
    put(kClear);
    int prefix = pixels.empty() ? 0 : pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        const quint32 key = (quint32(prefix) << 8) | pixels[i];
        const auto it = table.constFind(key);
        if (it != table.cend()) {
            prefix = *it;
            continue;
        }
        put(prefix);
        if (next < 4096) {
            table.insert(key, next);
            if (next == (1 << width) && width < 12)
                ++width;
            ++next;
        } else {
            put(kClear);
            table.clear();
            next = kEnd + 1;
            width = kMinBits + 1;
        }
        prefix = pixels[i];
    }
    put(prefix);
    put(kEnd);
    if (bits > 0)
        data.append(char(acc & 0xFF));
    QByteArray out;
    out.append(char(kMinBits));
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    return out;
}

// A looping 256 × 256 GIF of 20 frames at 100 ms: a shaded background in
// the picture's own hues with a bright disc going round, and some grain, as
// a small animated portrait might have.
QByteArray makeGif(int seed)
{
    QByteArray out("GIF89a");
    putLe16(out, kSide);
    putLe16(out, kSide);
    out.append(char(0xF7)); // global table of 256 colours
    out.append(char(0));
    out.append(char(0));
    for (int i = 0; i < 256; ++i) {
        const QColor c = QColor::fromHsv((seed * 37 + i / 2) % 360, 120 + i % 120, 40 + (i * 215) / 255);
        out.append(char(c.red()));
        out.append(char(c.green()));
        out.append(char(c.blue()));
    }
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    quint32 noise = 2166136261u ^ quint32(seed);
    std::vector<quint8> pixels(kSide * kSide);
    for (int f = 0; f < kFrames; ++f) {
        out.append("\x21\xF9\x04\x04", 4);
        putLe16(out, 10);
        out.append(char(0));
        out.append(char(0));
        out.append(char(0x2C));
        putLe16(out, 0);
        putLe16(out, 0);
        putLe16(out, kSide);
        putLe16(out, kSide);
        out.append(char(0));
        const double angle = 2 * M_PI * f / kFrames;
        const int cx = kSide / 2 + int(70 * std::cos(angle));
        const int cy = kSide / 2 + int(70 * std::sin(angle));
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                noise = noise * 1664525u + 1013904223u;
                const int grain = (noise >> 28) < 3 ? int(noise >> 30) : 0;
                int shade = ((x + y) / 4 + grain) & 0x7F;
                const int dx = x - cx;
                const int dy = y - cy;
                if (dx * dx + dy * dy < 40 * 40)
                    shade = 0xC0 + ((dx + dy + 80) / 4 & 0x3F);
                pixels[size_t(y) * kSide + x] = quint8(shade);
            }
        }
        out.append(lzw(pixels));
    }
    out.append(char(0x3B));
    return out;
}

// Counts the timer events of every object of the GUI thread, remembering
// which timer is being served so the tickers' own can be told apart.
class TimerWatch : public QObject {
public:
    QObject* serving = nullptr;
    QHash<QObject*, int> fired;
    QSet<QObject*> tickerTimers;
    bool counting = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && counting) {
            fired[watched] += 1;
            serving = watched;
        }
        return false;
    }
    // Called from the tickers: the timer being served is theirs.
    void onGifs()
    {
        if (serving) tickerTimers.insert(serving);
    }
    void onUi()
    {
        if (serving) tickerTimers.insert(serving);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QCommandLineParser args;
    args.addOption({ QStringLiteral("seconds"), QStringLiteral("animated seconds"), QStringLiteral("S"), QStringLiteral("10") });
    args.addOption({ QStringLiteral("grab"), QStringLiteral("saves the window at the end as a PNG"), QStringLiteral("file") });
    args.process(app);
    const double seconds = args.value(QStringLiteral("seconds")).toDouble();
    if (!(seconds > 0))
        return fail("--seconds must be positive");

    // The pictures and the server, before the scene's heap is counted.
    if (!TestCa::instance().isValid())
        return fail("no test CA");
    FakeHttpServer http;
    if (!http.listen(FakeHttpServer::Mode::Https))
        return fail("the HTTPS server did not start");
    DeploymentSettings settings = loopbackDeploymentSettings(http.address(), TestCa::instance().caCertPath());
    if (!settings.set(QStringLiteral("remote/allowed_local_hosts"), http.address().toString()))
        return fail("settings");
    DeploymentSettings::setInstance(settings);
    qint64 gifBytes = 0;
    for (int i = 0; i < kDistinct; ++i) {
        const QByteArray gif = makeGif(i);
        gifBytes += gif.size();
        http.route("GET", QStringLiteral("/avatar/%1.gif").arg(i), FakeHttpServer::Response::bytes(gif, "image/gif"));
    }

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQuickWindow window;
    window.resize(1240, 880);
    window.setColor(Qt::black);
    window.show();

    // Warm-up: the QML types, the TLS library and one fetch, so the scene
    // is not charged with what any first picture costs.
    QQmlComponent cell(&engine, QUrl(QStringLiteral("qrc:/bench/GifAvatarCell.qml")));
    if (cell.isError())
        return fail(qPrintable(cell.errorString()));
    {
        http.route("GET", QStringLiteral("/warm.gif"),
                   FakeHttpServer::Response::bytes(makeGif(999).left(0) + QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14), "image/gif"));
        std::unique_ptr<QObject> warm(cell.createWithInitialProperties({ { QStringLiteral("url"), http.url(QStringLiteral("/warm.gif")).toString() } }));
        QElapsedTimer t;
        t.start();
        while (http.requests().isEmpty() && t.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTimer::singleShot(300, &app, [] {});
        while (t.elapsed() < 400)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QCoreApplication::processEvents();
    http.clearRequests();

    const qint64 heapBefore = heapInUse();

    std::vector<std::unique_ptr<QQuickItem>> items;
    std::vector<PacedGifImage*> views;
    const auto add = [&](const QString& url, qreal size, QRectF box, qreal radius) {
        auto* item = qobject_cast<QQuickItem*>(cell.createWithInitialProperties(
            { { QStringLiteral("url"), url }, { QStringLiteral("size"), size }, { QStringLiteral("radius"), radius } }));
        if (!item)
            return false;
        item->setParentItem(window.contentItem());
        item->setPosition(box.topLeft());
        item->setSize(box.size());
        views.push_back(item->findChild<PacedGifImage*>());
        items.emplace_back(item);
        return views.back() != nullptr;
    };
    for (int i = 0; i < kAvatars; ++i) {
        const QString url = http.url(QStringLiteral("/avatar/%1.gif").arg(i % kDistinct)).toString();
        if (!add(url, 40, QRectF(4 + (i % 20) * 42, 4 + (i / 20) * 42, 40, 40), 20))
            return fail("an avatar cell was not made");
    }
    // The picker's thumbnails: cells of 128 × 107, the GIF covering them.
    for (int i = 0; i < kThumbnails; ++i) {
        const QString url = http.url(QStringLiteral("/avatar/%1.gif").arg(i)).toString();
        if (!add(url, 128, QRectF(850 + (i % 3) * 130, 4 + (i / 3) * 109, 128, 107), 8))
            return fail("a thumbnail was not made");
    }

    // Until every view shows its GIF.
    QElapsedTimer loading;
    loading.start();
    const auto allShown = [&] {
        for (PacedGifImage* v : views)
            if (!v->hasFrame() || v->failed())
                return false;
        return true;
    };
    while (!allShown()) {
        if (loading.elapsed() > 60'000)
            return fail("not every view showed its GIF within 60 s");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const double loadMs = loading.elapsed();
    std::fprintf(stderr, "bench_gif_avatars: heap after loading %.1f MiB\n", (heapInUse() - heapBefore) / 1048576.0);
    const int requests = int(http.requests().size());

    // Animating.
    TimerWatch watch;
    app.installEventFilter(&watch);
    SharedTicker::gifs().add(&watch, &TimerWatch::onGifs);
    // The interface's tick is allowed too; it runs only when something uses it.
    const bool uiTicks = SharedTicker::ui().isRunning();
    if (uiTicks)
        SharedTicker::ui().add(&watch, &TimerWatch::onUi);
    qint64 framesShown = 0;
    for (PacedGifImage* v : views)
        QObject::connect(v, &PacedGifImage::frameShown, &watch, [&framesShown] { ++framesShown; });
    watch.counting = true;
    const double cpuStart = threadCpuMs();
    QElapsedTimer wall;
    wall.start();
    const qint64 runMs = qint64(seconds * 1000);
    // Sleeps until something happens (the picture tick wakes it every
    // 100 ms at least): processEvents with a time limit would spin.
    while (wall.elapsed() < runMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const double busyPct = 100.0 * (threadCpuMs() - cpuStart) / double(wall.elapsed());
    watch.counting = false;
    SharedTicker::gifs().remove(&watch, &TimerWatch::onGifs);
    if (uiTicks)
        SharedTicker::ui().remove(&watch, &TimerWatch::onUi);
    app.removeEventFilter(&watch);

    const qint64 heapAfter = heapInUse();
    if (args.isSet(QStringLiteral("grab")))
        window.grabWindow().save(args.value(QStringLiteral("grab")));
    int otherTimers = 0;
    for (auto it = watch.fired.cbegin(); it != watch.fired.cend(); ++it) {
        if (watch.tickerTimers.contains(it.key()))
            continue;
        ++otherTimers;
        std::fprintf(stderr, "bench_gif_avatars: another timer fired %d times: %s (parent %s)\n", it.value(),
                     it.key()->metaObject()->className(),
                     it.key()->parent() ? it.key()->parent()->metaObject()->className() : "none");
    }
    const double framesPerView = double(framesShown) / views.size() / (wall.elapsed() / 1000.0);
    int tickerFirings = 0;
    for (QObject* timer : std::as_const(watch.tickerTimers))
        tickerFirings += watch.fired.value(timer);
    // The watch must have seen the tickers' own timer, or it saw nothing.
    if (tickerFirings == 0)
        return fail("no timer event of the picture tick was seen");
    std::fprintf(stderr, "bench_gif_avatars: %zu views, %d requests, loaded in %.0f ms, GIF bytes %.1f MiB, "
                         "the tickers fired %d times\n",
                 views.size(), requests, loadMs, gifBytes / 1048576.0, tickerFirings);
    std::printf("{\"heap_mib\":%.2f,\"gui_busy_pct\":%.2f,\"other_timers\":%d,\"frames_per_view\":%.2f,"
                "\"views\":%zu,\"requests\":%d,\"gif_mib\":%.2f}\n",
                (heapAfter - heapBefore) / 1048576.0, busyPct, otherTimers, framesPerView, views.size(), requests,
                gifBytes / 1048576.0);
    items.clear();
    DeploymentSettings::setInstance(DeploymentSettings());
    return 0;
}
