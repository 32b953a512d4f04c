// The radio over the real media player and a local stream server, on the
// PulseAudio null sink: a start is confirmed and plays on, a stream the
// server closes comes back after 3 s with one reconnect, a stream that
// stalls is recovered, and streams that are no audio fail the start saying
// what they are.

#include "fake_stream_server.h"
#include "platform/media_stream_player.h"
#include "recording_sound_service.h"
#include "services/radio_service.h"
#include "test_env.h"
#include "test_main.h"
#include "utils/time_source.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

struct Outcome {
    bool finished = false;
    std::optional<AsyncError> error;
};

} // namespace

class TestRadioStreamReal : public QObject {
    Q_OBJECT

    struct Rig {
        FakeStreamServer server;
        RecordingSoundService sounds;
        QPointer<MediaStreamPlayer> player; // the last one made
        RadioService radio { TimeSource::system(), sounds, [this] {
                                auto made = std::make_unique<MediaStreamPlayer>(TimeSource::system());
                                player = made.get();
                                return made;
                            } };

        std::shared_ptr<Outcome> play()
        {
            auto outcome = std::make_shared<Outcome>();
            radio.playStation(RadioStation(QStringLiteral("local"), QStringLiteral("Local"), QString(), server.url()),
                              [outcome](std::optional<AsyncError> error) {
                                  outcome->finished = true;
                                  outcome->error = std::move(error);
                              });
            return outcome;
        }
    };

private slots:
    void initTestCase()
    {
        WL_REQUIRE_SERVICE(!QMediaDevices::audioOutputs().isEmpty(), "an audio output (PulseAudio null sink)");
    }

    void confirmedAndMoving()
    {
        Rig r;
        QVERIFY2(r.server.listen(), qPrintable(r.server.errorString()));
        auto outcome = r.play();
        QTRY_VERIFY_WITH_TIMEOUT(outcome->finished, 10'000);
        QVERIFY2(!outcome->error, qPrintable(outcome->error ? outcome->error->message : QString()));
        QVERIFY(r.radio.isPlaying());
        QVERIFY(r.player);
        const qint64 first = r.player->positionMs().value_or(-1);
        QTest::qWait(1200);
        QVERIFY(r.player->positionMs().value_or(-1) > first + 500);
        QCOMPARE(r.sounds.stopConnectionMusicRequests(), 1);
        r.radio.stop();
        QVERIFY(!r.radio.hasPlayer());
    }

    // The server closing the stream is one end of stream: one reconnect
    // (3 s, the first in a row), and the station plays again.
    void endOfStreamReconnects()
    {
        Rig r;
        QVERIFY2(r.server.listen(), qPrintable(r.server.errorString()));
        auto outcome = r.play();
        QTRY_VERIFY_WITH_TIMEOUT(outcome->finished && r.radio.isPlaying(), 10'000);
        const int requests = r.server.requestCount();

        QElapsedTimer clock;
        clock.start();
        r.server.endStream();
        QTRY_VERIFY_WITH_TIMEOUT(!r.radio.isPlaying(), 10'000);
        // Let a second event of the same end arrive, if there were one.
        QTest::qWait(500);
        QCOMPARE(r.radio.pendingRestartDelayMs(), std::optional<qint64>(3000));
        QTRY_VERIFY_WITH_TIMEOUT(r.radio.isPlaying(), 15'000);
        QVERIFY(clock.elapsed() >= 3000);
        QCOMPARE(r.server.requestCount(), requests + 1);
        QVERIFY(r.server.liveStreams() == 1);
        r.radio.stop();
    }

    // A server that keeps the connection but sends nothing: the position
    // freezes, one resume, then a stall recovered by a new connection.
    void stallRecovered()
    {
        Rig r;
        r.radio.setHealthPeriodMsForTesting(2000);
        QVERIFY2(r.server.listen(), qPrintable(r.server.errorString()));
        auto outcome = r.play();
        QTRY_VERIFY_WITH_TIMEOUT(outcome->finished && r.radio.isPlaying(), 10'000);
        const int requests = r.server.requestCount();

        r.server.stall();
        QTRY_VERIFY_WITH_TIMEOUT(r.server.requestCount() == requests + 1, 25'000);
        QTRY_VERIFY_WITH_TIMEOUT(r.radio.isPlaying(), 10'000);
        QVERIFY(r.player);
        const qint64 first = r.player->positionMs().value_or(-1);
        QTest::qWait(1200);
        QVERIFY(r.player->positionMs().value_or(-1) > first + 500);
        r.radio.stop();
    }

    // What is no audio stream fails the start, both tries, saying what it
    // is; nothing is left playing.
    void notAStream_data()
    {
        QTest::addColumn<FakeStreamServer::Mode>("mode");
        QTest::addColumn<QString>("error");
        QTest::newRow("404") << FakeStreamServer::Mode::NotFound
                             << "No se pudo iniciar la reproducción: la emisora no está en esa dirección (error 404).";
        QTest::newRow("html page") << FakeStreamServer::Mode::Html
                                   << "No se pudo iniciar la reproducción: la dirección de la emisora es una página "
                                      "web, no un stream de audio.";
    }

    void notAStream()
    {
        QFETCH(FakeStreamServer::Mode, mode);
        Rig r;
        QVERIFY2(r.server.listen(), qPrintable(r.server.errorString()));
        if (mode == FakeStreamServer::Mode::NotFound)
            r.server.refuse();
        else
            r.server.serveHtml();
        auto outcome = r.play();
        QTRY_VERIFY_WITH_TIMEOUT(outcome->finished, 40'000);
        QVERIFY(outcome->error);
        QTEST(outcome->error->message, "error");
        // Two tries of the player; each failure was looked into.
        QCOMPARE(r.server.requestsFrom("GStreamer"), 2);
        QVERIFY(r.server.requestCount() >= 4);
        QVERIFY(!r.radio.isPlaying());
        QVERIFY(!r.radio.hasPlayer());
    }
};

WL_TEST_GUILESS_MAIN(TestRadioStreamReal)
#include "tst_radio_stream_real.moc"
