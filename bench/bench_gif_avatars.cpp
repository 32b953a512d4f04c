// A chat full of animated avatars: 300 avatar views (`UserAvatar`, 40
// pixels) of 50 nicks, six views each, every nick with an uploaded 256 × 256
// GIF of 20 frames (made here), and 24 GIF picker thumbnails of 128 × 107
// (paced GIFs, as the picker shows them), animating for 10 s in a window
// (offscreen or under Xvfb, software scene graph). The avatars go the whole
// way a chat's do: the avatar service's HEAD to the web host's proxy, then
// the GIF at the proxy address fetched through the program's fetcher of
// remote content, all from a local fake of the network's web API over HTTPS.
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

#include "fake_network_web_api.h"
#include "synthetic_gif.h"

#include "controls/user_avatar_state.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/provider_scope.h"
#include "services/shared_ticker.h"
#include "utils/time_source.h"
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

constexpr int kDistinct = 50; // nicks, each with its own GIF
constexpr int kAvatars = 300; // six views per nick
constexpr int kThumbnails = 24;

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

// Counts the timer events of every object of the GUI thread, remembering
// which timer is being served so the tickers' own can be told apart.
class TimerWatch : public QObject {
public:
    QObject* serving = nullptr;
    QHash<QObject*, int> fired;
    QHash<QObject*, QByteArray> names;
    QSet<QObject*> tickerTimers;
    bool counting = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && counting) {
            fired[watched] += 1;
            serving = watched;
            // Named now: the object may be gone by the time the run ends.
            if (!names.contains(watched))
                names.insert(watched, QByteArray(watched->metaObject()->className()) + " (parent " + (watched->parent() ? watched->parent()->metaObject()->className() : "none") + ")");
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

const QUrl kUserAvatar(QStringLiteral("qrc:/qt/qml/Wyrmlight/Controls/UserAvatar.qml"));
const QUrl kThumbnail(QStringLiteral("qrc:/bench/GifAvatarCell.qml"));

QString nickOf(int i)
{
    return QStringLiteral("usuario%1").arg(i);
}

// The paced GIF an avatar view shows, once its picture is decided.
PacedGifImage* gifIn(QQuickItem* item)
{
    if (auto* gif = qobject_cast<PacedGifImage*>(item))
        return gif;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (PacedGifImage* gif = gifIn(child))
            return gif;
    }
    return nullptr;
}

bool showsGif(const PacedGifImage* gif)
{
    return gif && gif->hasFrame() && !gif->failed();
}

// Whether an avatar view shows its nick's GIF from the web host: the
// state chose an address to play, and its paced GIF plays it.
bool avatarShowsGif(QQuickItem* avatar)
{
    const auto* state = avatar->property("avatar").value<UserAvatarState*>();
    return state && state->picture() == UserAvatarState::Picture::GifAddress && showsGif(gifIn(avatar));
}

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

    // The pictures and the server, before the scene's heap is counted. The
    // fake web API points the web and avatar hosts at itself; the picker's
    // thumbnails come from the same host under their own addresses.
    FakeNetworkWebApi api;
    if (!api.isReady())
        return fail(qPrintable(api.errorString()));
    qint64 gifBytes = 0;
    for (int i = 0; i < kDistinct; ++i) {
        const QByteArray gif = makeSyntheticGif(i);
        gifBytes += gif.size();
        api.setAvatar(nickOf(i), gif);
        if (i < kThumbnails)
            api.http().route("GET", QStringLiteral("/thumb/%1.gif").arg(i), FakeHttpServer::Response::bytes(gif, "image/gif"));
    }
    // The warm-up's picture, one more than the scene's.
    const QByteArray warmGif = makeSyntheticGif(kDistinct);
    api.setAvatar(QStringLiteral("calentamiento"), warmGif);
    api.http().route("GET", QStringLiteral("/thumb/warm.gif"), FakeHttpServer::Response::bytes(warmGif, "image/gif"));

    // The root scope the avatar views read their preferences and the
    // nick's entries from, as in the program (animated avatars on by
    // default).
    MemoryPreferenceStore prefs;
    MemorySecureStore secrets;
    ProviderScope scope(prefs, secrets, TimeSource::system());
    ProviderScope::setRoot(&scope);
    const std::unique_ptr<ProviderScope, void (*)(ProviderScope*)> rootUntilEnd(
        &scope, [](ProviderScope*) { ProviderScope::setRoot(nullptr); });

    int status = 0;
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQuickWindow window;
        window.resize(1240, 880);
        window.setColor(Qt::black);
        window.show();
        QQmlComponent avatarType(&engine, kUserAvatar);
        if (avatarType.isError())
            return fail(qPrintable(avatarType.errorString()));
        QQmlComponent thumbnailType(&engine, kThumbnail);
        if (thumbnailType.isError())
            return fail(qPrintable(thumbnailType.errorString()));
        status = [&]() -> int {
            std::vector<std::unique_ptr<QQuickItem>> items;
            const auto make = [&](QQmlComponent& type, const QVariantMap& properties, QRectF box) -> QQuickItem* {
                auto* item = qobject_cast<QQuickItem*>(type.createWithInitialProperties(properties));
                if (!item)
                    return nullptr;
                item->setParentItem(window.contentItem());
                item->setPosition(box.topLeft());
                item->setSize(box.size());
                items.emplace_back(item);
                return item;
            };

            // Warm-up: the QML types, the providers, the TLS library, one
            // avatar lookup and one fetch of each kind, so the scene is not
            // charged with what any first picture costs.
            {
                QQuickItem* avatar = make(avatarType, { { QStringLiteral("nick"), QStringLiteral("calentamiento") }, { QStringLiteral("size"), 40 } },
                                          QRectF(0, 0, 40, 40));
                QQuickItem* thumb = make(thumbnailType,
                                         { { QStringLiteral("url"), api.http().url(QStringLiteral("/thumb/warm.gif")).toString() },
                                           { QStringLiteral("size"), 128 },
                                           { QStringLiteral("radius"), 8 } },
                                         QRectF(0, 0, 128, 107));
                if (!avatar || !thumb)
                    return fail("the warm-up views were not made");
                QElapsedTimer t;
                t.start();
                while (!(avatarShowsGif(avatar) && showsGif(gifIn(thumb)))) {
                    if (t.elapsed() > 20'000) {
                        std::fprintf(stderr, "bench_gif_avatars: warm-up avatar %s, thumbnail %s\n",
                                     avatarShowsGif(avatar) ? "shown" : "not shown", showsGif(gifIn(thumb)) ? "shown" : "not shown");
                        return fail("the warm-up views did not show their GIFs within 20 s");
                    }
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                }
                QTimer::singleShot(300, &app, [] {});
                while (t.elapsed() < 400)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                items.clear();
            }
            QCoreApplication::processEvents();
            api.clearRequests();

            const qint64 heapBefore = heapInUse();

            std::vector<QQuickItem*> avatars;
            std::vector<QQuickItem*> thumbnails;
            for (int i = 0; i < kAvatars; ++i) {
                QQuickItem* avatar = make(avatarType, { { QStringLiteral("nick"), nickOf(i % kDistinct) }, { QStringLiteral("size"), 40 } },
                                          QRectF(4 + (i % 20) * 42, 4 + (i / 20) * 42, 40, 40));
                if (!avatar)
                    return fail(qPrintable(QStringLiteral("an avatar view was not made: ") + avatarType.errorString()));
                avatars.push_back(avatar);
            }
            // The picker's thumbnails: cells of 128 × 107, the GIF covering them.
            for (int i = 0; i < kThumbnails; ++i) {
                QQuickItem* thumb = make(thumbnailType,
                                         { { QStringLiteral("url"), api.http().url(QStringLiteral("/thumb/%1.gif").arg(i)).toString() },
                                           { QStringLiteral("size"), 128 },
                                           { QStringLiteral("radius"), 8 } },
                                         QRectF(850 + (i % 3) * 130, 4 + (i / 3) * 109, 128, 107));
                if (!thumb)
                    return fail("a thumbnail was not made");
                thumbnails.push_back(thumb);
            }

            // Until every view shows its GIF.
            QElapsedTimer loading;
            loading.start();
            const auto allShown = [&] {
                for (QQuickItem* avatar : avatars)
                    if (!avatarShowsGif(avatar))
                        return false;
                for (QQuickItem* thumb : thumbnails)
                    if (!showsGif(gifIn(thumb)))
                        return false;
                return true;
            };
            while (!allShown()) {
                if (loading.elapsed() > 60'000) {
                    int shown = 0;
                    for (QQuickItem* avatar : avatars)
                        shown += avatarShowsGif(avatar) ? 1 : 0;
                    std::fprintf(stderr, "bench_gif_avatars: %d of %d avatars show their GIF\n", shown, kAvatars);
                    return fail("not every view showed its GIF within 60 s");
                }
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            const double loadMs = loading.elapsed();
            std::fprintf(stderr, "bench_gif_avatars: heap after loading %.1f MiB\n", (heapInUse() - heapBefore) / 1048576.0);
            const int heads = api.count(FakeNetworkWebApi::AvatarProxy, "HEAD");
            const int gets = int(api.http().requests().size()) - heads;
            std::vector<PacedGifImage*> views;
            for (QQuickItem* item : avatars)
                views.push_back(gifIn(item));
            for (QQuickItem* item : thumbnails)
                views.push_back(gifIn(item));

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
                std::fprintf(stderr, "bench_gif_avatars: another timer fired %d times: %s\n", it.value(),
                             watch.names.value(it.key()).constData());
            }
            const double framesPerView = double(framesShown) / views.size() / (wall.elapsed() / 1000.0);
            int tickerFirings = 0;
            for (QObject* timer : std::as_const(watch.tickerTimers))
                tickerFirings += watch.fired.value(timer);
            // The watch must have seen the tickers' own timer, or it saw nothing.
            if (tickerFirings == 0)
                return fail("no timer event of the picture tick was seen");
            std::fprintf(stderr, "bench_gif_avatars: %zu avatar views and %zu thumbnails, %d avatar HEADs, %d GETs, "
                                 "loaded in %.0f ms, GIF bytes %.1f MiB, the tickers fired %d times\n",
                         avatars.size(), thumbnails.size(), heads, gets, loadMs, gifBytes / 1048576.0, tickerFirings);
            std::printf("{\"heap_mib\":%.2f,\"gui_busy_pct\":%.2f,\"other_timers\":%d,\"frames_per_view\":%.2f,"
                        "\"views\":%zu,\"avatar_views\":%zu,\"heads\":%d,\"requests\":%d,\"gif_mib\":%.2f}\n",
                        (heapAfter - heapBefore) / 1048576.0, busyPct, otherTimers, framesPerView, views.size(),
                        avatars.size(), heads, heads + gets, gifBytes / 1048576.0);
            return 0;
        }();
    }
    return status;
}
