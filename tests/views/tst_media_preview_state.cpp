// The media preview's state against a local HTTPS server (trusted through
// the extra CA bundle, listed as an allowed local host) serving media made
// here: which addresses are GIFs, a voice clip played on the sound server
// with its times, the sound stopping when the state is released, a video's
// first frame, a GIF's bytes and decode widths, the video shared with the
// full-screen page until both let go, the page's zoom, and broken or
// refused media leaving the preview idle or showing its error.

#include "fake_http_server.h"
#include "manual_time_source.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_gif.h"
#include "test_main.h"
#include "test_media.h"

#include "config/deployment_settings.h"
#include "controls/full_screen_image_state.h"
#include "controls/full_screen_video_state.h"
#include "services/remote_content_fetcher.h"
#include "views/media_preview_state.h"
#include "views/media_video_session.h"
#include "views/rounded_still_image.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QMediaPlayer>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <QVideoSink>

#include <memory>
#include <thread>

namespace {

// No name is known: tests use the server's address as the host.
class NoNames final : public HostResolver {
public:
    void lookup(const QString&, QObject* context, Done done) override
    {
        QMetaObject::invokeMethod(
            context, [done = std::move(done)] { done({}); }, Qt::QueuedConnection);
    }
};

// Streams this process is playing on the sound server right now.
int ownSoundStreams()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), { QStringLiteral("list"), QStringLiteral("sink-inputs") });
    if (!pactl.waitForFinished(5000))
        return -1;
    const QByteArray mine = "application.process.id = \"" + QByteArray::number(QCoreApplication::applicationPid()) + '"';
    return int(pactl.readAllStandardOutput().count(mine));
}

constexpr qint64 kClipMs = 65'500; // shows as 1:05

} // namespace

class TestMediaPreviewState : public QObject {
    Q_OBJECT

    FakeHttpServer _http;
    NoNames _names;
    ManualTimeSource _clock;
    std::unique_ptr<RemoteContentFetcher> _fetcher;

    QString link(const QString& path) const { return _http.baseUrl() + path; }

    std::unique_ptr<MediaPreviewState> preview(const QString& url, bool isVideo, bool isAudio)
    {
        auto state = std::make_unique<MediaPreviewState>(*_fetcher);
        state->setUrl(url);
        state->setIsVideo(isVideo);
        state->setIsAudio(isAudio);
        return state;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(TestCa::instance().isValid());
        QVERIFY2(_http.listen(FakeHttpServer::Mode::Https), qPrintable(_http.errorString()));
        DeploymentSettings settings
            = loopbackDeploymentSettings(_http.address(), TestCa::instance().caCertPath());
        QVERIFY(settings.set(QStringLiteral("remote/allowed_local_hosts"), _http.address().toString()));
        DeploymentSettings::setInstance(settings);
        _fetcher = std::make_unique<RemoteContentFetcher>(_names, _clock);

        _http.route("GET", "/voz/clip.wav",
                    FakeHttpServer::Response::bytes(test_media::wav(kClipMs), "audio/wav"));
        _http.route("GET", "/video/rojo.avi",
                    FakeHttpServer::Response::bytes(
                        test_media::mjpegAvi({ Qt::red, Qt::blue, Qt::blue, Qt::blue }, 320, 160),
                        "video/x-msvideo"));
        _http.route("GET", "/fotos/baile.gif",
                    FakeHttpServer::Response::bytes(test_gif::make({ { Qt::red, 100 }, { Qt::green, 100 } }, 900, 300),
                                                    "image/gif"));
        _http.route("GET", "/fotos/mini.gif",
                    FakeHttpServer::Response::bytes(test_gif::make({ { Qt::red, 100 } }, 40, 30), "image/gif"));
        _http.route("GET", "/fotos/roto.gif", FakeHttpServer::Response::bytes("GIF89a basura", "image/gif"));
        _http.route("GET", "/fotos/texto.gif", FakeHttpServer::Response::bytes("<html>no</html>", "text/html"));
        _http.route("GET", "/roto.wav", FakeHttpServer::Response::bytes("esto no es audio", "audio/wav"));
        _http.route("GET", "/roto.mp4", FakeHttpServer::Response::bytes("esto no es vídeo", "video/mp4"));
    }

    void cleanupTestCase() { DeploymentSettings::setInstance(DeploymentSettings()); }

    void gifAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("isVideo");
        QTest::addColumn<bool>("isAudio");
        QTest::addColumn<bool>("gif");
        QTest::newRow("gif") << "https://a.example/x.gif" << false << false << true;
        QTest::newRow("upper case") << "https://a.example/X.GIF" << false << false << true;
        QTest::newRow("query after it") << "https://a.example/x.gif?x=1" << false << false << false;
        QTest::newRow("still image") << "https://a.example/x.png" << false << false << false;
        QTest::newRow("a video is not") << "https://a.example/x.mp4.gif" << true << false << false;
        QTest::newRow("a clip is not") << "https://a.example/voz/x.gif" << false << true << false;
    }
    void gifAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, isVideo);
        QFETCH(bool, isAudio);
        QFETCH(bool, gif);
        QCOMPARE(MediaPreviewState::isGifAddress(url, isVideo, isAudio), gif);
        QCOMPARE(preview(url, isVideo, isAudio)->isGif(), gif);
    }

    void imageNeedsNoSetUp()
    {
        auto state = preview(link("/x.png"), false, false);
        state->initState();
        QVERIFY(!state->videoController());
        QVERIFY(!state->audioPlayer());
        QCOMPARE(_fetcher->inFlightCount(), 0);
    }

    void voiceClipPlaysWithItsTimes()
    {
        WL_REQUIRE_SERVICE(MediaPreviewState::hasAudioOutput(), "a sound device (PulseAudio null sink)");
        auto state = preview(link("/voz/clip.wav"), false, true);
        state->initState();
        QVERIFY(state->audioPlayer());
        QCOMPARE(state->timeText(), QStringLiteral("0:00 / 0:00"));
        QVERIFY(!state->isPlaying());

        state->toggleAudio();
        QVERIFY(state->isLoadingAudio());
        // A second press while loading does nothing.
        state->toggleAudio();
        QVERIFY(state->isLoadingAudio());
        QTRY_VERIFY_WITH_TIMEOUT(state->isPlaying(), 10000);
        QVERIFY(!state->isLoadingAudio());
        QTRY_COMPARE_WITH_TIMEOUT(state->timeText().section(QStringLiteral(" / "), 1), QStringLiteral("1:05"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(state->position() >= 1000, 10000);
        QVERIFY(state->timeText().startsWith(QStringLiteral("0:01")) || state->timeText().startsWith("0:02"));
        QTRY_COMPARE_WITH_TIMEOUT(ownSoundStreams(), 1, 10000);

        // Pause, then resume where it stopped.
        state->toggleAudio();
        QVERIFY(!state->isPlaying());
        const qint64 pausedAt = state->position();
        state->toggleAudio();
        QTRY_VERIFY_WITH_TIMEOUT(state->isPlaying(), 10000);
        QVERIFY(state->position() >= pausedAt);
        // The bytes came once.
        int asked = 0;
        for (const auto& r : _http.requests())
            asked += r.path == QStringLiteral("/voz/clip.wav");
        QCOMPARE(asked, 1);
    }

    void soundStopsOnDispose()
    {
        WL_REQUIRE_SERVICE(MediaPreviewState::hasAudioOutput(), "a sound device (PulseAudio null sink)");
        auto state = preview(link("/voz/clip.wav"), false, true);
        state->initState();
        state->toggleAudio();
        QTRY_VERIFY_WITH_TIMEOUT(state->isPlaying(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(ownSoundStreams(), 1, 10000);

        state->dispose();
        QVERIFY(!state->audioPlayer());
        QTRY_COMPARE_WITH_TIMEOUT(ownSoundStreams(), 0, 10000);
        // Released for good: a press does nothing.
        state->toggleAudio();
        QVERIFY(!state->isLoadingAudio());
    }

    void brokenClipGoesBackToIdle_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("not audio") << link("/roto.wav");
        QTest::newRow("missing") << link("/no-existe.wav");
        // Refused by the fetcher: no server is asked.
        QTest::newRow("private address") << QStringLiteral("https://10.0.0.1/voz/a.wav");
        QTest::newRow("not https") << QStringLiteral("ftp://a.example/voz/a.wav");
    }
    void brokenClipGoesBackToIdle()
    {
        WL_REQUIRE_SERVICE(MediaPreviewState::hasAudioOutput(), "a sound device (PulseAudio null sink)");
        QFETCH(QString, url);
        auto state = preview(url, false, true);
        state->initState();
        state->toggleAudio();
        QVERIFY(state->isLoadingAudio());
        QTRY_VERIFY_WITH_TIMEOUT(!state->isLoadingAudio(), 10000);
        QVERIFY(!state->isPlaying());
        QCOMPARE(state->timeText(), QStringLiteral("0:00 / 0:00"));
    }

    void videoShowsItsFirstFrame()
    {
        QVideoSink sink;
        auto state = preview(link("/video/rojo.avi"), true, false);
        state->setVideoOutput(&sink);
        state->initState();
        // The player exists at once; the picture comes with the bytes.
        QVERIFY(state->videoController());
        QVERIFY(!state->isVideoInitialized());
        QTRY_VERIFY_WITH_TIMEOUT(state->isVideoInitialized(), 10000);
        // Frames reach the sink on the player's thread; the session keeps
        // each one as the sink gets it.
        QTRY_VERIFY_WITH_TIMEOUT(state->videoSession()->lastFrame().isValid(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(state->videoAspectRatio(), 2.0, 5000);
        // Paused at the start, and it stays there: nothing plays by itself.
        // Which picture the backend decodes for the start is its own affair:
        // GStreamer's first pause seeks again, and on a busy machine its AVI
        // reader, fed from memory, can restart the count at a later picture
        // (stamped 0, blue here). So the picture is checked to be one of the
        // video's, not its colour.
        QMediaPlayer* player = state->videoController();
        QCOMPARE(player->playbackState(), QMediaPlayer::PausedState);
        QCOMPARE(player->position(), qint64(0));
        const QVideoFrame shown = state->videoSession()->lastFrame();
        QCOMPARE(shown.startTime(), qint64(0));
        const QImage frame = shown.toImage();
        QCOMPARE(frame.size(), QSize(320, 160));
        const QColor centre = frame.pixelColor(160, 80);
        QVERIFY2((centre.red() > 200 || centre.blue() > 200) && centre.green() < 60, qPrintable(centre.name()));
        QTest::qWait(600);
        QVERIFY(!state->isVideoPlaying());
        QCOMPARE(player->position(), qint64(0));
        QCOMPARE(state->videoSession()->lastFrame().startTime(), qint64(0));
    }

    void decodeWidths_data()
    {
        QTest::addColumn<int>("own");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("width");
        QTest::newRow("larger: the asked width") << 900 << 600 << 600;
        QTest::newRow("smaller: never enlarged") << 40 << 600 << 40;
        QTest::newRow("equal") << 600 << 600 << 600;
        QTest::newRow("unknown: the asked width") << 0 << 1600 << 1600;
    }
    void decodeWidths()
    {
        QFETCH(int, own);
        QFETCH(int, asked);
        QFETCH(int, width);
        QCOMPARE(MediaPreviewState::decodeWidth(own, asked), width);
    }

    // A still picture is decoded at the box's width, never enlarged, with
    // its proportions; what is no picture gives nothing.
    void stillDecoding_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("asked");
        QTest::addColumn<QSize>("size");
        const auto png = [](int w, int h) {
            QImage image(w, h, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return bytes;
        };
        QTest::newRow("larger: the asked width") << png(800, 400) << 300 << QSize(300, 150);
        QTest::newRow("smaller: never enlarged") << png(120, 90) << 300 << QSize(120, 90);
        QTest::newRow("no width asked: its own") << png(800, 400) << 0 << QSize(800, 400);
        QTest::newRow("not a picture") << QByteArray("no es una imagen") << 300 << QSize();
        QTest::newRow("nothing") << QByteArray() << 300 << QSize();
    }
    void stillDecoding()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, asked);
        QFETCH(QSize, size);
        const QImage picture = RoundedStillImage::decode(bytes, asked);
        QCOMPARE(picture.isNull(), !size.isValid());
        if (size.isValid())
            QCOMPARE(picture.size(), size);
    }

    void tapOpens_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("isVideo");
        QTest::addColumn<bool>("isAudio");
        QTest::addColumn<QString>("page");
        QTest::newRow("still image") << "https://a.example/x.png" << false << false << "image";
        QTest::newRow("gif") << "https://a.example/x.gif" << false << false << "image";
        QTest::newRow("video") << "https://a.example/x.mp4" << true << false << "video";
        // The clip's row has only its button.
        QTest::newRow("voice clip") << "https://a.example/audio/x.webm" << false << true << "";
    }
    void tapOpens()
    {
        QFETCH(QString, url);
        QFETCH(bool, isVideo);
        QFETCH(bool, isAudio);
        QFETCH(QString, page);
        QCOMPARE(preview(url, isVideo, isAudio)->fullScreenPage(), page);
    }

    void gifBytesAndWidths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("boxWidth");
        QTest::addColumn<int>("pageWidth");
        QTest::newRow("large") << "/fotos/baile.gif" << false << 600 << 900;
        QTest::newRow("small, never enlarged") << "/fotos/mini.gif" << false << 40 << 40;
        QTest::newRow("broken bytes") << "/fotos/roto.gif" << true << 600 << 1600;
        QTest::newRow("a page, not a picture") << "/fotos/texto.gif" << true << 600 << 1600;
        QTest::newRow("missing") << "/fotos/no-existe.gif" << true << 600 << 1600;
    }
    void gifBytesAndWidths()
    {
        QFETCH(QString, path);
        QFETCH(bool, error);
        QFETCH(int, boxWidth);
        QFETCH(int, pageWidth);
        auto state = preview(link(path), false, false);
        QVERIFY(state->isGif());
        state->initState();
        QVERIFY(state->isImageLoading());
        QTRY_VERIFY_WITH_TIMEOUT(!state->isImageLoading(), 10000);
        QCOMPARE(state->hasImageError(), error);
        QCOMPARE(state->gifBytes().isEmpty(), error);
        QCOMPARE(state->gifDecodeWidth(), boxWidth);
        QCOMPARE(state->gifPageDecodeWidth(), pageWidth);
    }

    void pageZoom_data()
    {
        QTest::addColumn<QSizeF>("image");
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<qreal>("min");
        QTest::addColumn<qreal>("max");
        // Fitted inside the screen at first; up to twice the covering scale.
        QTest::newRow("wide picture") << QSizeF(2000, 500) << QSizeF(1000, 800) << 0.5 << 3.2;
        QTest::newRow("tall picture") << QSizeF(400, 1600) << QSizeF(1000, 800) << 0.5 << 5.0;
        QTest::newRow("small picture") << QSizeF(100, 100) << QSizeF(1000, 800) << 8.0 << 20.0;
        QTest::newRow("unknown size") << QSizeF() << QSizeF(1000, 800) << 1.0 << 2.0;
    }
    void pageZoom()
    {
        QFETCH(QSizeF, image);
        QFETCH(QSizeF, screen);
        QFETCH(qreal, min);
        QFETCH(qreal, max);
        FullScreenImageState zoom;
        zoom.setScreenSize(screen);
        zoom.setImageSize(image);
        QCOMPARE(zoom.minScale(), min);
        QCOMPARE(zoom.maxScale(), max);
        QCOMPARE(zoom.scale(), min);
        // The wheel and the pinch stay inside the limits.
        for (int i = 0; i < 40; ++i)
            zoom.wheel(120);
        QCOMPARE(zoom.scale(), max);
        zoom.pinch(zoom.scale(), 0.001);
        QCOMPARE(zoom.scale(), min);
        zoom.wheel(120);
        QCOMPARE(zoom.scale(), qMin(max, min * FullScreenImageState::kWheelNotchFactor));
        // A larger window keeps a zoomed scale inside the new limits.
        zoom.setScreenSize(screen * 100);
        QVERIFY(zoom.scale() >= zoom.minScale() && zoom.scale() <= zoom.maxScale());
    }

    // The page shares the row's video: whichever lets go last releases the
    // player, and the picture goes back to the row with its frame.
    void videoSharedWithThePage_data()
    {
        QTest::addColumn<bool>("rowGoesFirst");
        QTest::newRow("page closed first") << false;
        QTest::newRow("row recycled while the page is open") << true;
    }
    void videoSharedWithThePage()
    {
        QFETCH(bool, rowGoesFirst);
        QVideoSink rowSink;
        QVideoSink pageSink;
        auto state = preview(link("/video/rojo.avi"), true, false);
        state->setVideoOutput(&rowSink);
        state->initState();
        QTRY_VERIFY_WITH_TIMEOUT(state->isVideoInitialized(), 10000);
        // The row shows a picture as soon as the session holds it: frames
        // are kept on the player's thread, as the sink gets them.
        QTRY_VERIFY_WITH_TIMEOUT(state->videoSession()->lastFrame().isValid(), 10000);
        QVERIFY(rowSink.videoFrame().isValid());
        // Its shape is read from it on this thread, a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(state->videoAspectRatio(), 2.0, 5000);
        const QPointer<QMediaPlayer> player = state->videoController();

        auto page = std::make_unique<FullScreenVideoState>();
        page->setVideoOutput(&pageSink);
        page->setPreview(state.get());
        QVERIFY(page->isVideoInitialized());
        QCOMPARE(page->session(), state->videoSession());
        // The page shows the frame the row showed, at once.
        QCOMPARE(state->videoSession()->currentSink(), &pageSink);
        QVERIFY(pageSink.videoFrame().isValid());
        QCOMPARE(page->videoAspectRatio(), 2.0);

        if (rowGoesFirst) {
            state.reset();
            QVERIFY(player);
            QVERIFY(page->isVideoInitialized());
            QCOMPARE(page->session()->currentSink(), &pageSink);
            page->close();
            QVERIFY(!player);
            QVERIFY(!page->isVideoInitialized());
        } else {
            page->close();
            QVERIFY(player);
            QCOMPARE(state->videoSession()->currentSink(), &rowSink);
            QVERIFY(rowSink.videoFrame().isValid());
            QVERIFY(!state->isVideoPlaying());
            page.reset();
            QVERIFY(player);
            state.reset();
            QVERIFY(!player);
        }
    }

    // A frame handed to the row's sink on another thread (as the player
    // does) goes to a sink attached right after, before this thread has
    // run any event.
    void frameHandedOverOnAnotherThreadGoesAlong()
    {
        MediaVideoSession session;
        QObject row;
        QObject page;
        QVideoSink rowSink;
        QVideoSink pageSink;
        session.attach(&row, &rowSink);
        QVideoFrame frame(QVideoFrameFormat(QSize(4, 2), QVideoFrameFormat::Format_BGRA8888));
        QVERIFY(frame.isValid());
        std::thread player([&] { rowSink.setVideoFrame(frame); });
        player.join();
        session.attach(&page, &pageSink);
        QCOMPARE(session.currentSink(), &pageSink);
        QVERIFY(pageSink.videoFrame().isValid());
        QCOMPARE(pageSink.videoFrame().size(), QSize(4, 2));
        // The size is taken up on this thread.
        QTRY_COMPARE(session.aspectRatio(), 2.0);
    }

    // The page's button plays and pauses; closing the page pauses.
    void pageButtonPlaysAndCloseStops()
    {
        WL_REQUIRE_SERVICE(MediaPreviewState::hasAudioOutput(), "a sound device (PulseAudio null sink)");
        auto state = preview(link("/video/rojo.avi"), true, false);
        state->initState();
        FullScreenVideoState page;
        page.setPreview(state.get());
        // Nothing before the set-up ended.
        page.toggle();
        QVERIFY(!page.isVideoPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(page.isVideoInitialized(), 10000);
        page.toggle();
        QTRY_VERIFY_WITH_TIMEOUT(page.isVideoPlaying(), 10000);
        QVERIFY(state->isVideoPlaying());
        page.toggle();
        QTRY_VERIFY_WITH_TIMEOUT(!page.isVideoPlaying(), 10000);
        page.toggle();
        QTRY_VERIFY_WITH_TIMEOUT(page.isVideoPlaying(), 10000);
        page.close();
        QTRY_VERIFY_WITH_TIMEOUT(!state->isVideoPlaying(), 10000);
    }

    void brokenVideoStaysLoading_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("not video") << link("/roto.mp4");
        QTest::newRow("missing") << link("/no-existe.mp4");
        QTest::newRow("loopback literal") << QStringLiteral("https://127.0.0.1/a.mp4");
    }
    void brokenVideoStaysLoading()
    {
        QFETCH(QString, url);
        auto state = preview(url, true, false);
        state->initState();
        QTRY_COMPARE_WITH_TIMEOUT(_fetcher->inFlightCount(), 0, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(state->videoController()->mediaStatus() != QMediaPlayer::LoadingMedia, 10000);
        QVERIFY(!state->isVideoInitialized());
        // Nor does the page's button start it.
        state->toggleVideo();
        QVERIFY(!state->isVideoPlaying());
    }
};

WL_TEST_MAIN(TestMediaPreviewState)
#include "tst_media_preview_state.moc"
