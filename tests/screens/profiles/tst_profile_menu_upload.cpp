// "Cambiar Foto de Perfil" against the network's web API on a local HTTPS
// server: the form that goes out (key, nick, file name and type), how each
// answer ends (one snack bar), the time-out, a host whose certificate is
// not trusted, large stills scaled down to JPEG, GIFs sent as they are, and
// files that never leave the machine (unreadable, too large, no picture).

#include "../../providers/scope_fixture.h"
#include "fake_network_web_api.h"
#include "providers/avatar_providers.h"
#include "screens/profiles/menu/profile_photo_upload.h"
#include "services/avatar_service.h"
#include "test_main.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using Api = FakeNetworkWebApi;

namespace {

// QByteArrayLiteral takes its length from the literal itself, so the zero bytes inside stay in the
// array; building it from a plain char pointer would stop at the first zero.
const QByteArray kGif = QByteArrayLiteral("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x00\x00\x00\x00"
                                          "\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3b");

// Encodes a one-colour image in memory and returns the file bytes, so no picture files are needed
// beside the test. With alpha the fill is half transparent (128 of 255), which gives a PNG whose
// transparency must be dealt with when it is turned into a JPEG.
QByteArray picture(int width, int height, const char* format, bool alpha = false)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(alpha ? QColor(200, 40, 40, 128) : QColor(30, 120, 200));
    QByteArray bytes;
    // The buffer writes straight into bytes through the pointer, so bytes is declared first and
    // outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// What one test run works with: scope, web API server, the upload object and two spies. The order
// of the members matters, because they are destroyed from last to first: the spies go before the
// upload object, and that goes before the scope it was built on. The upload is held by pointer so
// that a test can destroy it early while the spies keep what they recorded.
struct Env {
    ScopeFixture fx;
    Api api;
    std::unique_ptr<ProfilePhotoUpload> upload;
    std::unique_ptr<QSignalSpy> snacks;
    std::unique_ptr<QSignalSpy> refreshes;

    // AvatarService is reset through a static call, before the upload object exists and again in
    // the destructor. Both spies are attached before a test can start an upload, so the first
    // snack bar is recorded too.
    Env()
    {
        AvatarService::resetForTests();
        upload = std::make_unique<ProfilePhotoUpload>(*fx.scope);
        snacks = std::make_unique<QSignalSpy>(upload.get(), &ProfilePhotoUpload::snackBarRequested);
        refreshes = std::make_unique<QSignalSpy>(&fx.scope->read(avatarRefreshProvider), &AvatarRefreshNotifier::stamped);
    }
    ~Env() { AvatarService::resetForTests(); }
    // The text is argument 0 of the signal. The tests also read argument 1, a number, and argument
    // 3, which is compared with kGreen or kRed.
    QStringList texts() const
    {
        QStringList out;
        for (const QList<QVariant>& call : *snacks)
            out << call.at(0).toString();
        return out;
    }
    // "Subiendo foto..." and then the outcome.
    bool waitOutcome()
    {
        // Runs the event loop until the second snack bar, and returns false after 20 seconds. It
        // accepts more than two, so a test that wants exactly two has to check the size itself.
        return QTest::qWaitFor([this] { return snacks->size() >= 2; }, 20000);
    }
    // Empty until the second snack bar has come, so a comparison with the expected text fails
    // cleanly instead of indexing past the end.
    QString outcome() const { return snacks->size() >= 2 ? snacks->at(1).at(0).toString() : QString(); }
    // Finds the picture in the first POST by the part's name, not by its position. Without a POST
    // or without that part it returns a default part, whose empty fields make the caller's
    // comparisons fail.
    FakeHttpServer::MultipartPart filePart() const
    {
        const QList<Api::Request> posts = api.requests(Api::AvatarUpload, "POST");
        if (posts.isEmpty())
            return {};
        for (const FakeHttpServer::MultipartPart& part : posts.first().multipart())
            if (part.name == QLatin1String("avatar"))
                return part;
        return {};
    }
};

} // namespace

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data fills a table. Each run builds its own Env, so request counts, snack bars and refreshes
// start from zero. The usual course is: set up the server's behaviour, call uploadBytes or
// uploadFile, wait for the outcome, then compare what the server received with what the spies
// recorded.
class TstProfileMenuUpload : public QObject {
    Q_OBJECT

private slots:
    // The form: the key and the trimmed nick as text fields, then the file
    // named after the key with the type the bytes say.
    void formFields()
    {
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        // The path says PNG but the bytes are a GIF, so the .gif name and image/gif type checked
        // below can only come from the content. The spaces around the nick must be gone from both
        // the username field and the hash.
        env.upload->uploadBytes(QStringLiteral("/fotos/yo.png"), kGif, QStringLiteral("  Ana  "));
        QVERIFY(env.waitOutcome());
        const QList<Api::Request> posts = env.api.requests(Api::AvatarUpload, "POST");
        // Stops here when there is no POST, since the next line takes the first one.
        QCOMPARE(posts.size(), 1);
        const QList<FakeHttpServer::MultipartPart> parts = posts.first().multipart();
        QCOMPARE(parts.size(), 3);
        const QString hash = Api::hashOf(QStringLiteral("Ana"));
        // The fake server and the app each compute the key. They have to agree, or the checks
        // below would compare against a key the app does not use.
        QCOMPARE(hash, AvatarService::_generateAvatarHash(QStringLiteral("Ana")));
        QCOMPARE(parts.at(0).name, "hash");
        QCOMPARE(QString::fromUtf8(parts.at(0).data), hash);
        QCOMPARE(parts.at(1).name, "username");
        QCOMPARE(QString::fromUtf8(parts.at(1).data), "Ana");
        QCOMPARE(parts.at(2).name, "avatar");
        QCOMPARE(parts.at(2).fileName, hash + ".gif");
        QCOMPARE(parts.at(2).contentType, "image/gif");
        QCOMPARE(parts.at(2).data, kGif);
        QCOMPARE(env.texts().first(), ProfilePhotoUpload::kUploadingText);
        QCOMPARE(env.snacks->first().at(1).toInt(), 2000);
    }

    // Each answer ends in one snack bar; only a JSON true counts as done,
    // and only then do the nick's avatars reload.
    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("done");
        // Only this row has done set, so it is the one that expects the green snack bar and a
        // refresh.
        QTest::newRow("success") << 200 << QByteArray(R"({"success":true,"message":"Guardado"})")
                                 << "Foto de perfil actualizada" << true;
        QTest::newRow("refused with a reason") << 200 << QByteArray(R"({"success":false,"message":"Nick ocupado"})")
                                               << "Error: Nick ocupado" << false;
        QTest::newRow("refused without a reason") << 200 << QByteArray(R"({"success":false})") << "Error: desconocido"
                                                  << false;
        // The text "true" is not the boolean true. With no message in the body either, the reason
        // falls back to "desconocido".
        QTest::newRow("success as text is no success") << 200 << QByteArray(R"({"success":"true"})")
                                                       << "Error: desconocido" << false;
        // The body is not JSON, yet the expected text names the HTTP status: the status is judged
        // before the body. The "not JSON" row has status 200 and so gets the invalid answer text
        // instead.
        QTest::newRow("server error") << 500 << QByteArray("caído") << "Error HTTP 500" << false;
        QTest::newRow("not found") << 404 << QByteArray() << "Error HTTP 404" << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>ok</html>")
                                  << "Error al subir foto: respuesta no válida del servidor" << false;
        // This body parses as valid JSON, but an array has no success field to read, so it ends
        // like a body that does not parse.
        QTest::newRow("JSON but no object") << 200 << QByteArray("[true]")
                                            << "Error al subir foto: respuesta no válida del servidor" << false;
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, snack);
        QFETCH(bool, done);
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        // The lambda copies status and body, so the handler does not depend on this function's
        // locals when the server calls it.
        env.api.setHandler(Api::AvatarUpload,
                           [status, body](const Api::Request&) { return Api::Response::json(body, status); });
        env.upload->uploadBytes(QStringLiteral("yo.gif"), kGif, QStringLiteral("Ana"));
        QVERIFY(env.waitOutcome());
        // waitOutcome is content with two or more, so this line is what rules out a third snack
        // bar.
        QCOMPARE(env.snacks->size(), 2);
        // Compared as a prefix, so a row may give just the start of the text.
        QVERIFY2(env.outcome().startsWith(snack), qPrintable(env.outcome()));
        QCOMPARE(env.snacks->at(1).at(1).toInt(), 4000);
        QCOMPARE(env.snacks->at(1).at(3).toString(), done ? ProfilePhotoUpload::kGreen : ProfilePhotoUpload::kRed);
        QCOMPARE(env.refreshes->size(), done ? 1 : 0);
        // The refresh carries the nick in lower case, although the upload was given "Ana".
        if (done)
            QCOMPARE(env.refreshes->first().first().toString(), "ana");
    }

    // No answer within the time-out, or a host whose certificate is not
    // trusted: the failure, and nothing reloads.
    void noAnswer_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("snack");
        QTest::newRow("time-out") << "slow"
                                  << "Error al subir foto: tiempo de espera agotado";
        QTest::newRow("untrusted certificate") << "untrusted"
                                               << "Error al subir foto: no se pudo conectar con el servidor de forma segura";
    }
    void noAnswer()
    {
        QFETCH(QString, failure);
        QFETCH(QString, snack);
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        if (failure == "slow") {
            // The server answers after 5000 ms and the upload gives up after 300 ms, so the
            // time-out comes first by a wide margin.
            env.api.setDelay(Api::AvatarUpload, 5000);
            env.upload->setTimeoutMs(300);
        } else {
            // A copy of the settings is changed and then installed whole. It has to be in place
            // before uploadBytes: without the extra CA bundle, the local server's certificate no
            // longer leads to a trusted root.
            DeploymentSettings settings = DeploymentSettings::instance();
            settings.set("tls/extra_ca_bundle", QString());
            DeploymentSettings::setInstance(settings);
        }
        env.upload->uploadBytes(QStringLiteral("yo.gif"), kGif, QStringLiteral("Ana"));
        QVERIFY(env.waitOutcome());
        QCOMPARE(env.outcome(), snack);
        QCOMPARE(env.refreshes->size(), 0);
        // A slow server has received the request and may have stored the photo although the client
        // gave up, so only the certificate row demands that nothing was stored.
        QVERIFY(!env.api.avatarOf(QStringLiteral("Ana")) || failure == "slow");
    }

    // Stills larger than 512 × 512 go scaled to fit, as JPEG; smaller ones
    // and GIFs go as they are.
    void picturePreparation_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("unchanged");
        // The longer side sets the scale: 512 / 1200 is about 0.427, and 800 times that is 341.3,
        // so the height becomes 341.
        QTest::newRow("large PNG") << "grande.png" << picture(1200, 800, "PNG") << "jpg" << QSize(512, 341) << false;
        // Here the height is the longer side: 600 × 512 / 2400 = 128.
        QTest::newRow("tall JPEG") << "alta.jpg" << picture(600, 2400, "JPEG") << "jpg" << QSize(128, 512) << false;
        // JPEG has no transparency, so this row shows that a half transparent picture still goes
        // out as a valid JPEG.
        QTest::newRow("large PNG with transparency") << "trans.png" << picture(1024, 1024, "PNG", true) << "jpg"
                                                     << QSize(512, 512) << false;
        QTest::newRow("small PNG") << "peque.png" << picture(100, 80, "PNG") << "png" << QSize(100, 80) << true;
        // The limit itself counts as small enough: the bytes must arrive unchanged, not encoded a
        // second time.
        QTest::newRow("exactly 512") << "justa.jpg" << picture(512, 512, "JPEG") << "jpg" << QSize(512, 512) << true;
        // QSize() is invalid, which makes the test skip the size check for this row.
        QTest::newRow("GIF") << "baile.gif" << kGif << "gif" << QSize() << true;
    }
    void picturePreparation()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, fileType);
        QFETCH(QSize, size);
        QFETCH(bool, unchanged);
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        env.upload->uploadBytes(path, bytes, QStringLiteral("Ana"));
        QVERIFY(env.waitOutcome());
        QCOMPARE(env.outcome(), ProfilePhotoUpload::kDoneText);
        const FakeHttpServer::MultipartPart part = env.filePart();
        QCOMPARE(part.fileName, Api::hashOf(QStringLiteral("Ana")) + u'.' + fileType);
        // The expected type comes from the class's own contentTypeOf, so this checks that name and
        // type agree; formFields checks the literal "image/gif".
        QCOMPARE(part.contentType, ProfilePhotoUpload::contentTypeOf(fileType));
        if (unchanged)
            QCOMPARE(part.data, bytes);
        // QImageReader opens the buffer for reading itself. It judges the bytes that were sent,
        // independently of the part's file name and type.
        QBuffer sent;
        sent.setData(part.data);
        QImageReader reader(&sent);
        if (size.isValid())
            QCOMPARE(reader.size(), size);
        if (!unchanged)
            QCOMPARE(reader.format(), "jpeg");
    }

    // Files that cannot be read, are over 10 MB or hold no picture end in
    // the failure snack bar; nothing is sent.
    void filesThatStayHome_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("snack");
        QTest::newRow("missing file") << "missing"
                                      << "Error al subir foto: no se pudo leer el archivo";
        QTest::newRow("over 10 MB") << "huge"
                                    << "Error al subir foto: la imagen ocupa más de 10 MB";
        QTest::newRow("no picture") << "text"
                                    << "Error al subir foto: el archivo no es una imagen válida";
        QTest::newRow("empty") << "empty"
                               << "Error al subir foto: el archivo está vacío";
    }
    void filesThatStayHome()
    {
        QFETCH(QString, kind);
        QFETCH(QString, snack);
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("foto.png"));
        // For "missing" the path is never created. For "empty" the file is opened but gets no
        // bytes. The block closes the file at its end, so the text is on disk before uploadFile
        // reads it.
        if (kind != "missing") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One byte over the limit is the smallest size that must be refused. Resizing gives
            // the file that size without building its content in memory.
            if (kind == "huge")
                QVERIFY(file.resize(ProfilePhotoUpload::kMaxFileBytes + 1));
            else if (kind == "text")
                file.write("no soy una foto, solo texto");
        }
        env.upload->uploadFile(QUrl::fromLocalFile(path), QStringLiteral("Ana"));
        // There is no wait here: both snack bars must already be there when uploadFile returns.
        QCOMPARE(env.texts(), (QStringList { ProfilePhotoUpload::kUploadingText, snack }));
        QCOMPARE(env.snacks->at(1).at(3).toString(), ProfilePhotoUpload::kRed);
        // Gives a request sent by mistake time to reach the server before the count is taken.
        QTest::qWait(50);
        QCOMPARE(env.api.count(Api::AvatarUpload), 0);
    }

    // The picker gave nothing: no message at all.
    void nothingPicked()
    {
        Env env;
        env.upload->uploadFile(QUrl(), QStringLiteral("Ana"));
        QCOMPARE(env.snacks->size(), 0);
    }

    // The chat screen went while the upload was under way: the upload still
    // completes and the avatars reload, with nobody left to tell.
    void completesWhenTheScreenHasGone()
    {
        Env env;
        QVERIFY2(env.api.isReady(), qPrintable(env.api.errorString()));
        // The delay keeps the answer back, so that the upload object can be destroyed between the
        // request's arrival and the reply.
        env.api.setDelay(Api::AvatarUpload, 300);
        env.upload->uploadBytes(QStringLiteral("yo.gif"), kGif, QStringLiteral("Ana"));
        QVERIFY(env.api.waitFor(Api::AvatarUpload, 1));
        // The snack bar spy outlives its sender and keeps its one record, the "uploading" text.
        // The refresh spy watches a notifier read from the scope, which is still alive.
        env.upload.reset();
        QVERIFY(QTest::qWaitFor([&] { return env.refreshes->size() == 1; }, 10000));
        QCOMPARE(env.snacks->size(), 1);
        QCOMPARE(env.api.avatarOf(QStringLiteral("Ana")), std::optional<QByteArray>(kGif));
    }
};

WL_TEST_GUILESS_MAIN(TstProfileMenuUpload)
#include "tst_profile_menu_upload.moc"
