// An https radio stream over the real media player, on the PulseAudio null
// sink: it is trusted as every other connection, so with the test CA as
// the deployment's extra bundle it plays, and without it the start fails
// saying that the certificate is not trusted.

#include "config/deployment_settings.h"
#include "fake_stream_server.h"
#include "platform/media_stream_player.h"
#include "recording_sound_service.h"
#include "services/radio_service.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"
#include "utils/time_source.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QScopeGuard>
#include <QtTest>

#include <memory>
#include <optional>

class TestRadioStreamTlsReal : public QObject {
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
        bool finished = false;
        std::optional<AsyncError> error;

        void play()
        {
            radio.playStation(RadioStation(QStringLiteral("local"), QStringLiteral("Local"), QString(), server.url()),
                              [this](std::optional<AsyncError> e) {
                                  finished = true;
                                  error = std::move(e);
                              });
        }
    };

private slots:
    void initTestCase()
    {
        WL_REQUIRE_SERVICE(!QMediaDevices::audioOutputs().isEmpty(), "an audio output (PulseAudio null sink)");
    }

    // An https stream is trusted as every other connection: with the test
    // CA as the deployment's extra bundle it plays; without it the start
    // fails saying the certificate is not trusted.
    void httpsStream_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("extra bundle") << true;
        QTest::newRow("system store only") << false;
    }
    void httpsStream()
    {
        QFETCH(bool, trusted);
        QVERIFY(TestCa::instance().isValid());
        Rig r;
        QVERIFY2(r.server.listen(true), qPrintable(r.server.errorString()));
        QVERIFY(r.server.url().startsWith("https://"));
        const DeploymentSettings before = DeploymentSettings::instance();
        auto restore = qScopeGuard([&] { DeploymentSettings::setInstance(before); });
        DeploymentSettings::setInstance(
            loopbackDeploymentSettings(QHostAddress::LocalHost, trusted ? TestCa::instance().caCertPath() : QString()));
        r.play();
        QTRY_VERIFY_WITH_TIMEOUT(r.finished, 40'000);
        if (trusted) {
            QVERIFY2(!r.error, qPrintable(r.error ? r.error->message : QString()));
            QVERIFY(r.radio.isPlaying());
            QTRY_VERIFY_WITH_TIMEOUT(r.player && r.player->positionMs().value_or(0) > 500, 10'000);
        } else {
            QVERIFY(r.error);
            QCOMPARE(r.error->message, QStringLiteral("No se pudo iniciar la reproducción: el certificado del "
                                                      "servidor de la emisora no es de confianza."));
            QVERIFY(!r.radio.isPlaying());
        }
        r.radio.stop();
    }
};

WL_TEST_GUILESS_MAIN(TestRadioStreamTlsReal)
#include "tst_radio_stream_tls_real.moc"
