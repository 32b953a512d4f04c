// Uploads of attached files to the media host: the file part's name and
// type for each MIME type, the meaning of each answer, and the wire against
// a local HTTPS server trusted through the extra CA bundle, with the request
// time-out on a manual clock.

#include "fake_http_server.h"
#include "manual_time_source.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"

#include "config/deployment_settings.h"
#include "services/media_upload_client.h"

#include <QTest>

#include <optional>

using namespace media_upload;

namespace {

// The account is the second segment of both upload paths below, so changing it here means changing
// them too.
const QString kAccount = QStringLiteral("cuenta");
// The expected 401 texts in answers_data() and answersOverTheWire_data() spell this value out
// instead of using the constant, so they have to change along with it.
const QString kPreset = QStringLiteral("sin_firma");
const QString kImagePath = QStringLiteral("/v1_1/cuenta/image/upload");
const QString kVideoPath = QStringLiteral("/v1_1/cuenta/video/upload");

} // namespace

// Checks the media upload code at two levels. The name, type and answer rules are called directly
// as functions with tables of inputs, while the rest sends real uploads through upload() to one
// local HTTPS server that lives for the whole run. The client finds that server through the
// process-wide DeploymentSettings instance, which initTestCase() fills and cleanupTestCase() puts
// back to defaults. Routes and recorded requests are emptied before each test, so a test sets its
// own route first and can then count requests from zero.
class TstMediaUploadClient : public QObject {
    Q_OBJECT

    FakeHttpServer _http;
    // Moves only when upload() advances it, and is not reset between tests, so what matters is how
    // far it moves during one upload, not its reading. The fake server is not given this clock:
    // its delayMs runs in real time.
    ManualTimeSource _time;

    // Uploads and waits for the end (advancing the manual clock by
    // `advanceMs` once the request reached the server).
    UploadResult upload(const UploadKind& kind, const QByteArray& bytes, const QString& mime, qint64 advanceMs = 0)
    {
        // Stays empty until the callback runs, which is how the wait below tells a finished upload
        // from a pending one.
        std::optional<UploadResult> result;
        // Taken before sending, because a test may upload more than once: sizeLimit() calls this
        // twice without clearing the recorded requests.
        const int before = int(_http.requests().size());
        uploadMedia(_time, kind, bytes, mime, [&](const UploadResult& r) { result = r; });
        if (advanceMs > 0) {
            // The clock may move only once the request is under way, otherwise the advance could
            // be spent before there is a request to time out. Uploads that are refused without a
            // request must therefore leave advanceMs at 0.
            if (!_http.waitForRequests(before + 1, 10000))
                return UploadResult::failed(QStringLiteral("(no request)"));
            _time.advance(advanceMs);
        }
        // This limit is in real time, whatever the manual clock says. Waiting runs the event loop,
        // which network replies need in order to arrive, and a callback that has already run ends
        // the wait at once.
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 20000))
            return UploadResult::failed(QStringLiteral("(no answer)"));
        return *result;
    }

private slots:
    void initTestCase()
    {
        // The order matters: the CA has to exist before an HTTPS server can use it, and the server
        // has to listen before its address can go into the settings. A failure here makes Qt Test
        // skip the test functions.
        QVERIFY(TestCa::instance().isValid());
        QVERIFY2(_http.listen(FakeHttpServer::Mode::Https), qPrintable(_http.errorString()));
        DeploymentSettings settings = loopbackDeploymentSettings(_http.address(), TestCa::instance().caCertPath());
        QVERIFY(settings.set(QStringLiteral("upload/api_host"), _http.baseUrl()));
        QVERIFY(settings.set(QStringLiteral("upload/account"), kAccount));
        QVERIFY(settings.set(QStringLiteral("upload/preset"), kPreset));
        // Installed last, once each value has been accepted, so uploads see the complete settings.
        DeploymentSettings::setInstance(settings);
    }
    void cleanupTestCase() { DeploymentSettings::setInstance(DeploymentSettings()); }
    // Qt Test runs this before each data row as well as before each plain test, so no row can be
    // answered by the route of the row before it.
    void init()
    {
        _http.clearRoutes();
        _http.clearRequests();
    }

    // The extension and the content type follow separate rules. The extension is the piece after
    // the slash if the kind knows it, otherwise the kind's fallback: jpg for images, mp4 for
    // videos. The content type is the MIME text without parameters, and is empty unless it has
    // exactly two pieces.
    void fileNameAndType_data()
    {
        QTest::addColumn<bool>("isVideo");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("contentType");
        QTest::newRow("heic") << false << "image/heic"
                              << "heic"
                              << "image/heic";
        QTest::newRow("png") << false << "image/png"
                             << "png"
                             << "image/png";
        QTest::newRow("jpeg") << false << "image/jpeg"
                              << "jpeg"
                              << "image/jpeg";
        // The text from the semicolon on is dropped before either value is derived, so "; q=1"
        // reaches neither of them.
        QTest::newRow("parameters cut") << false << "image/webp; q=1"
                                        << "webp"
                                        << "image/webp";
        // PNG is recognised despite its case, since it does not fall back to jpg, yet neither
        // value is lowered.
        QTest::newRow("upper case kept") << false << "image/PNG"
                                         << "PNG"
                                         << "image/PNG";
        // Only the extension falls back; the content type still tells the host image/tiff.
        QTest::newRow("unknown image") << false << "image/tiff"
                                       << "jpg"
                                       << "image/tiff";
        QTest::newRow("no slash") << false << "jpeg"
                                  << "jpg"
                                  << "";
        // The second piece, png, is enough for the extension, but three pieces do not make a valid
        // type, so the content type is empty.
        QTest::newRow("three pieces") << false << "image/png/x"
                                      << "png"
                                      << "";
        // The name and the type differ on purpose here: the file is called mp4 while its part is
        // still declared as quicktime.
        QTest::newRow("quicktime") << true << "video/quicktime"
                                   << "mp4"
                                   << "video/quicktime";
        QTest::newRow("webm") << true << "video/webm"
                              << "webm"
                              << "video/webm";
        QTest::newRow("mp4") << true << "video/mp4"
                             << "mp4"
                             << "video/mp4";
        // The kind decides which extensions count, not the MIME text: gif is not accepted for a
        // video, so the video fallback applies.
        QTest::newRow("image sent as video") << true << "image/gif"
                                             << "mp4"
                                             << "image/gif";
    }
    void fileNameAndType()
    {
        QFETCH(bool, isVideo);
        QFETCH(QString, mime);
        QFETCH(QString, extension);
        QFETCH(QString, contentType);
        QCOMPARE(uploadExtension(uploadKind(isVideo), mime), extension);
        QCOMPARE(uploadContentType(mime), contentType);
    }

    // Each answer of the host, as the user reads it after the kind's prefix.
    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Each row fills either address or failure and leaves the other empty.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("failure");
        const QString preset = QStringLiteral(
            "Exception: Error de autenticación (401): El upload preset \"sin_firma\" no existe o no está configurado "
            "correctamente en Cloudinary. Verifica que el preset exista y esté habilitado en tu cuenta de Cloudinary.");
        QTest::newRow("address") << 200 << QByteArray("{\"secure_url\":\"https://m.example/a.png\"}")
                                 << "https://m.example/a.png"
                                 << "";
        QTest::newRow("no address, error") << 200 << QByteArray("{\"error\":{\"message\":\"Cuota agotada\"}}") << ""
                                           << "Exception: Error de Cloudinary: Cuota agotada";
        QTest::newRow("no address, no error")
            << 200 << QByteArray("{}") << ""
            << "Exception: Error de Cloudinary: Error desconocido";
        // A null address counts as a missing one, so the error is read. Here it is a plain string,
        // which is used as it stands, unlike the object with a message two rows up.
        QTest::newRow("null address") << 200 << QByteArray("{\"secure_url\":null,\"error\":\"mal\"}") << ""
                                      << "Exception: Error de Cloudinary: mal";
        // Unlike null, a value of the wrong type is reported as a parsing error.
        QTest::newRow("address not a string")
            << 200 << QByteArray("{\"secure_url\":5}") << ""
            << "Exception: Error parseando respuesta de Cloudinary: \"secure_url\" no es un texto";
        // Valid JSON, but fields can only be looked up in an object.
        QTest::newRow("array") << 200 << QByteArray("[]") << ""
                               << "Exception: Error parseando respuesta de Cloudinary: la respuesta no es un objeto "
                                  "JSON";
        QTest::newRow("401 whatever the body") << 401 << QByteArray("{\"error\":\"otra cosa\"}") << "" << preset;
        QTest::newRow("500 text") << 500 << QByteArray("Se rompió") << ""
                                  << "Exception: Error HTTP 500: Se rompió";
        // With no body to quote, the status text stands in for the message, which is why it
        // appears twice.
        QTest::newRow("500 empty") << 500 << QByteArray() << ""
                                   << "Exception: Error HTTP 500: Error HTTP 500";
        QTest::newRow("400 json error") << 400 << QByteArray("{\"error\":{\"message\":\"Archivo inválido\"}}") << ""
                                        << "Exception: Error HTTP 400: Archivo inválido";
        // JSON that has no error is not shown raw; it gives the same doubled text as an empty
        // body.
        QTest::newRow("502 json without error")
            << 502 << QByteArray("{\"x\":1}") << ""
            << "Exception: Error HTTP 502: Error HTTP 502";
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, address);
        QFETCH(QString, failure);
        // The preset is passed in because the 401 message quotes it.
        const UploadResult result = readUploadAnswer(status, body, kPreset);
        QCOMPARE(result.address.value_or(QString()), address);
        QCOMPARE(result.failure, failure);
    }

    // Not JSON at all: the parser's own description follows the prefix.
    void htmlAnswer()
    {
        const UploadResult html = readUploadAnswer(200, "<html>", kPreset);
        QVERIFY(!html.address);
        QVERIFY(html.failure.startsWith(QStringLiteral("Exception: Error parseando respuesta de Cloudinary: ")));
        // The prefix is 52 characters long, so more than 60 means that at least 9 characters of
        // the parser's description follow it.
        QVERIFY(html.failure.size() > 60);
    }

    // What reaches the host: the path, the file part and the preset field.
    void wire_data()
    {
        QTest::addColumn<bool>("isVideo");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("heic image") << false << "image/heic" << kImagePath << "image.heic" << QByteArray("image/heic");
        QTest::newRow("quicktime video") << true << "video/quicktime" << kVideoPath << "video.mp4"
                                         << QByteArray("video/quicktime");
    }
    void wire()
    {
        QFETCH(bool, isVideo);
        QFETCH(QString, mime);
        QFETCH(QString, path);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, contentType);
        // Only the expected path has a route, so an upload sent to the other kind's path would not
        // get this address back.
        _http.route("POST", path, FakeHttpServer::Response::json("{\"secure_url\":\"https://m.example/f\"}"));
        // The explicit length is needed because the data starts with a zero byte, where a length
        // measured from the C string would stop. The line break followed by two hyphens resembles
        // the start of a multipart delimiter, so the content must survive both.
        const QByteArray bytes("\x00\x01contenido\r\n--x", 16);
        const UploadResult result = upload(uploadKind(isVideo), bytes, mime);
        QCOMPARE(result.failure, QString());
        QCOMPARE(result.address.value_or(QString()), QStringLiteral("https://m.example/f"));
        QCOMPARE(_http.requests().size(), 1);
        const QList<FakeHttpServer::MultipartPart> parts = _http.requests().first().multipart();
        // Checked before the parts are indexed: a failed QCOMPARE leaves the function, so a short
        // list is never read past its end.
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].name, QStringLiteral("file"));
        QCOMPARE(parts[0].fileName, fileName);
        QCOMPARE(parts[0].contentType, contentType);
        QCOMPARE(parts[0].data, bytes);
        QCOMPARE(parts[1].name, QStringLiteral("upload_preset"));
        QCOMPARE(parts[1].data, kPreset.toUtf8());
    }

    // The host's answers over HTTPS end as the table says.
    void answersOverTheWire_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // the address, or the failure
        QTest::newRow("200 address") << 200 << QByteArray("{\"secure_url\":\"https://m.example/x.jpg\"}")
                                     << "https://m.example/x.jpg";
        QTest::newRow("200 without address")
            << 200 << QByteArray("{}") << "Exception: Error de Cloudinary: Error desconocido";
        QTest::newRow("401") << 401 << QByteArray("{}")
                             << "Exception: Error de autenticación (401): El upload preset \"sin_firma\" no existe o "
                                "no está configurado correctamente en Cloudinary. Verifica que el preset exista y esté "
                                "habilitado en tu cuenta de Cloudinary.";
        QTest::newRow("500 with body") << 500 << QByteArray("caído") << "Exception: Error HTTP 500: caído";
        QTest::newRow("500 empty") << 500 << QByteArray() << "Exception: Error HTTP 500: Error HTTP 500";
    }
    void answersOverTheWire()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        _http.route("POST", kImagePath, FakeHttpServer::Response::bytes(body, "application/json", status));
        const UploadResult result = upload(imageKind(), "datos", QStringLiteral("image/png"));
        // Address and failure share one column, so a row passes only if the upload ended on the
        // side its text belongs to.
        QCOMPARE(result.address ? *result.address : result.failure, expected);
    }

    // A stalled host: the request gives up after the kind's time-out on
    // the manual clock.
    void stall()
    {
        FakeHttpServer::Response late = FakeHttpServer::Response::json("{\"secure_url\":\"https://m.example/t\"}");
        // Longer than the 20 s of real time upload() waits, so the answer cannot arrive first and
        // only the manual clock can end the request.
        late.delayMs = 60000;
        _http.route("POST", kImagePath, late);
        // 31 s goes past the image limit of 30 s in a single step, without the test taking that
        // long.
        const UploadResult result = upload(imageKind(), "datos", QStringLiteral("image/png"), 31000);
        QCOMPARE(result.failure, QStringLiteral("TimeoutException: Timeout al subir imagen a Cloudinary"));
    }

    // 29 s is still within the image's 30 s.
    void noTimeoutBefore30s()
    {
        FakeHttpServer::Response late = FakeHttpServer::Response::json("{\"secure_url\":\"https://m.example/t\"}");
        // A short real delay keeps the request open while the clock jumps 29 s. With an immediate
        // answer the upload could be over before the jump, and the limit would not be exercised.
        late.delayMs = 500;
        _http.route("POST", kImagePath, late);
        const UploadResult result = upload(imageKind(), "datos", QStringLiteral("image/png"), 29000);
        QCOMPARE(result.address.value_or(result.failure), QStringLiteral("https://m.example/t"));
    }

    // Exactly the limit goes; one byte more is refused without a request.
    void sizeLimit()
    {
        _http.route("POST", kImagePath, FakeHttpServer::Response::json("{\"secure_url\":\"https://m.example/big\"}"));
        // 10 × 1024 × 1024 bytes, the 10MB that the refusal message names.
        const QByteArray limit(10485760, 'a');
        QCOMPARE(upload(imageKind(), limit, QStringLiteral("image/jpeg")).address.value_or(QString()),
                 QStringLiteral("https://m.example/big"));
        QCOMPARE(_http.requests().size(), 1);
        // value(0) yields an empty part when there is none, so a missing part shows up as a size
        // mismatch.
        QCOMPARE(_http.requests().first().multipart().value(0).data.size(), limit.size());
        // One byte more makes 10485761.
        const UploadResult over = upload(imageKind(), limit + 'b', QStringLiteral("image/jpeg"));
        QCOMPARE(over.failure, QStringLiteral("Exception: Imagen demasiado grande (máximo 10MB)"));
        // Still the one request of the first upload, which shows that the refusal came before
        // anything was sent.
        QCOMPARE(_http.requests().size(), 1);
    }

    // Nothing listens at the host: the platform's own description.
    void unreachable()
    {
        // This is a copy, so the changed host takes effect only through setInstance().
        DeploymentSettings settings = DeploymentSettings::instance();
        QVERIFY(settings.set(QStringLiteral("upload/api_host"), QStringLiteral("https://127.0.0.1:1")));
        DeploymentSettings::setInstance(settings);
        const UploadResult result = upload(videoKind(), "datos", QStringLiteral("video/mp4"));
        QVERIFY(!result.address);
        QVERIFY(!result.failure.isEmpty());
        // The "Exception" prefix belongs to the client's own messages; the exact wording of a
        // connection error depends on the platform, so it is not compared.
        QVERIFY(!result.failure.startsWith(QStringLiteral("Exception")));
        // init() resets routes and requests but not the settings, so the working host has to be
        // put back here for whatever runs next.
        QVERIFY(settings.set(QStringLiteral("upload/api_host"), _http.baseUrl()));
        DeploymentSettings::setInstance(settings);
    }
};

WL_TEST_GUILESS_MAIN(TstMediaUploadClient)
#include "tst_media_upload_client.moc"
