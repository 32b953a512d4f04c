// The media preview's state against a local HTTPS server (trusted through
// the extra CA bundle, listed as an allowed local host) serving media made
// here: which addresses are GIFs, a voice clip played on the sound server
// with its times, the sound stopping when the state is released, a video's
// first frame, and broken or refused media leaving the preview idle.

#include "fake_http_server.h"
#include "manual_time_source.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_media.h"

#include "config/deployment_settings.h"
#include "services/remote_content_fetcher.h"
#include "views/media_preview_state.h"

#include <QCoreApplication>
#include <QMediaPlayer>
#include <QProcess>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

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

        state->_toggleAudio();
        QVERIFY(state->isLoadingAudio());
        // A second press while loading does nothing.
        state->_toggleAudio();
        QVERIFY(state->isLoadingAudio());
        QTRY_VERIFY_WITH_TIMEOUT(state->isPlaying(), 10000);
        QVERIFY(!state->isLoadingAudio());
        QTRY_COMPARE_WITH_TIMEOUT(state->timeText().section(QStringLiteral(" / "), 1), QStringLiteral("1:05"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(state->position() >= 1000, 10000);
        QVERIFY(state->timeText().startsWith(QStringLiteral("0:01")) || state->timeText().startsWith("0:02"));
        QTRY_COMPARE_WITH_TIMEOUT(ownSoundStreams(), 1, 10000);

        // Pause, then resume where it stopped.
        state->_toggleAudio();
        QVERIFY(!state->isPlaying());
        const qint64 pausedAt = state->position();
        state->_toggleAudio();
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
        state->_toggleAudio();
        QTRY_VERIFY_WITH_TIMEOUT(state->isPlaying(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(ownSoundStreams(), 1, 10000);

        state->dispose();
        QVERIFY(!state->audioPlayer());
        QTRY_COMPARE_WITH_TIMEOUT(ownSoundStreams(), 0, 10000);
        // Released for good: a press does nothing.
        state->_toggleAudio();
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
        state->_toggleAudio();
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
        QTRY_VERIFY_WITH_TIMEOUT(sink.videoFrame().isValid(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(state->videoAspectRatio(), 2.0, 5000);
        const QImage frame = sink.videoFrame().toImage();
        QCOMPARE(frame.size(), QSize(320, 160));
        const QColor centre = frame.pixelColor(160, 80);
        QVERIFY2(centre.red() > 200 && centre.blue() < 60, qPrintable(centre.name()));
        // Nothing plays by itself.
        QVERIFY(!state->isVideoPlaying());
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

QTEST_MAIN(TestMediaPreviewState)
#include "tst_media_preview_state.moc"
