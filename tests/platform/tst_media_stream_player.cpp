// Why a radio stream does not play, as the player tells it after a failed
// start: a plain request for the stream's address, over a fake HTTP(S)
// server, trusted as every other connection, answered by what failed (an
// error status in words, a web page, a refused connection, a certificate
// no trusted authority signed, a server that never answers), never by a
// guess.

#include "config/deployment_settings.h"
#include "fake_http_server.h"
#include "manual_time_source.h"
#include "platform/media_stream_player.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"

#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QTest>

#include <optional>

// Both tests give stream_failure::explain a network manager, an address and a clock, and collect
// the reason through its callback. The requests are real ones to a local server, while the clock
// moves only when a test advances it, so the time limit can be checked to the millisecond without
// waiting for it.
class TstMediaStreamPlayer : public QObject {
    Q_OBJECT

private slots:
    // With a successful status the content type decides the reason: HTML and plain text are named
    // as such, while audio means the stream was reached but cannot be played. The two HTTPS rows
    // give the same answer and differ only in whether the test authority is trusted.
    void whatFailed_data()
    {
        using R = FakeHttpServer::Response;
        QTest::addColumn<bool>("https");
        QTest::addColumn<bool>("trusted"); // the test CA as the extra bundle
        QTest::addColumn<R>("answer");
        QTest::addColumn<QString>("reason");

        QTest::newRow("not found") << false << false << R::text("No", 404)
                                   << "la emisora no está en esa dirección (error 404)";
        QTest::newRow("forbidden") << false << false << R::empty(403)
                                   << "el servidor de la emisora no da acceso (error 403)";
        QTest::newRow("server fault") << false << false << R::empty(503)
                                      << "el servidor de la emisora tiene un fallo (error 503)";
        QTest::newRow("bad request") << false << false << R::empty(400)
                                     << "el servidor de la emisora rechazó la petición (error 400)";
        QTest::newRow("a web page") << false << false << R::bytes("<html></html>", "text/html; charset=utf-8")
                                    << "la dirección de la emisora es una página web, no un stream de audio";
        QTest::newRow("plain text") << false << false << R::text("hola")
                                    << "la dirección de la emisora da texto, no un stream de audio";
        QTest::newRow("audio the player could not play")
            << false << false << R::bytes("ID3", "audio/mpeg") << "el audio de la emisora no se puede reproducir";
        QTest::newRow("https, extra bundle") << true << true << R::bytes("ID3", "audio/mpeg")
                                             << "el audio de la emisora no se puede reproducir";
        QTest::newRow("https, system store only")
            << true << false << R::bytes("ID3", "audio/mpeg")
            << "el certificado del servidor de la emisora no es de confianza";
    }
    void whatFailed()
    {
        QFETCH(bool, https);
        QFETCH(bool, trusted);
        QFETCH(FakeHttpServer::Response, answer);
        // The HTTPS rows depend on the test authority's certificate, so a broken set-up fails here
        // and not as a misleading reason later.
        QVERIFY(TestCa::instance().isValid());
        FakeHttpServer http;
        QVERIFY2(http.listen(https ? FakeHttpServer::Mode::Https : FakeHttpServer::Mode::Http),
                 qPrintable(http.errorString()));
        http.route("GET", QStringLiteral("/stream.mp3"), answer);
        const DeploymentSettings before = DeploymentSettings::instance();
        // The settings are shared by the whole process. The guard is in place before they are
        // changed, so they are put back even when a failed check leaves the function early.
        auto restore = qScopeGuard([&] { DeploymentSettings::setInstance(before); });
        // Without trust the bundle path is empty, so the test authority is not added.
        DeploymentSettings::setInstance(
            loopbackDeploymentSettings(http.address(), trusted ? TestCa::instance().caCertPath() : QString()));

        QNetworkAccessManager network;
        ManualTimeSource clock;
        // Empty until the callback runs, which keeps "not told yet" apart from a reason that is an
        // empty text.
        std::optional<QString> told;
        stream_failure::explain(network, http.url(QStringLiteral("/stream.mp3")), clock,
                                [&](const QString& reason) { told = reason; });
        QTRY_VERIFY_WITH_TIMEOUT(told.has_value(), 10'000);
        QTEST(*told, "reason");
        // For the 404 row the full text is "No se pudo iniciar la reproducción: la emisora no está
        // en esa dirección (error 404)."
        QCOMPARE(stream_failure::openingText(*told),
                 QStringLiteral("No se pudo iniciar la reproducción: ") + *told + QLatin1Char('.'));
    }

    // Nobody listening, and a server that never answers (8 s on the
    // player's clock): each said as what it is, once.
    void noServer()
    {
        FakeHttpServer http;
        QVERIFY2(http.listen(), qPrintable(http.errorString()));
        FakeHttpServer::Response late = FakeHttpServer::Response::bytes("ID3", "audio/mpeg");
        // Far longer than the real time this test takes, so the answer cannot arrive before the
        // player's limit is reached.
        late.delayMs = 60'000;
        http.route("GET", QStringLiteral("/stream.mp3"), late);
        QNetworkAccessManager network;
        ManualTimeSource clock;

        QStringList told;
        QUrl refused = http.url(QStringLiteral("/stream.mp3"));
        // Only the port changes: the host stays the local one, where port 1 is expected to have no
        // listener, so the connection is refused.
        refused.setPort(1);
        stream_failure::explain(network, refused, clock, [&](const QString& reason) { told << reason; });
        // The whole list is compared, so a reason told twice by then would not match.
        QTRY_COMPARE_WITH_TIMEOUT(told, QStringList { "el servidor de la emisora rechaza la conexión" }, 10'000);

        told.clear();
        stream_failure::explain(network, http.url(QStringLiteral("/stream.mp3")), clock,
                                [&](const QString& reason) { told << reason; });
        // The request must have reached the server before the clock moves, so that the limit runs
        // out on a request under way.
        QVERIFY(http.waitForRequests(1));
        // One millisecond short of the limit nothing may be told, even after pending events have
        // run; the single millisecond added below must bring the reason.
        clock.advance(MediaStreamPlayer::kProbeTimeoutMs - 1);
        QCoreApplication::processEvents();
        QVERIFY(told.isEmpty());
        clock.advance(1);
        QTRY_COMPARE_WITH_TIMEOUT(told, QStringList { "el servidor de la emisora no responde" }, 2000);
        // Nothing more comes of it.
        QCoreApplication::processEvents();
        QCOMPARE(told.size(), 1);
    }
};

WL_TEST_MAIN(TstMediaStreamPlayer)
#include "tst_media_stream_player.moc"
