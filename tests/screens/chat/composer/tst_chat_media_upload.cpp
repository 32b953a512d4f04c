// Attaching a file to a conversation, from the picker or a drop, against a
// scripted IRC server and a local HTTPS media host: what is refused and
// when, what is read, what is posted, and the snack bars in their order.

#include "../chat_fixture.h"
#include "fake_http_server.h"
#include "test_ca.h"
#include "test_main.h"

#include "screens/chat/composer/chat_media_upload.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>

namespace {

// "cuenta" in the path is the account that ready() puts into the settings. The two must change
// together, or the uploads no longer hit the scripted routes.
const QString kImagePath = QStringLiteral("/v1_1/cuenta/image/upload");
const QString kVideoPath = QStringLiteral("/v1_1/cuenta/video/upload");
// The length is given explicitly: 8 bytes of PNG signature plus the 6 of "imagen" make 14.
const QByteArray kPng("\x89PNG\r\n\x1a\nimagen", 14);
// The content starts with zero bytes, so without the length of 4 + 8 + 5 = 17 the array would end
// before its first byte. The literal is split after \x18 because the "f" of "ftypisom" is a hex
// digit and would be read as part of the escape.
const QByteArray kMp4("\x00\x00\x00\x18"
                      "ftypisom"
                      "video",
                      17);

struct UploadFixture : ChatFixture {
    FakeHttpServer http;
    QTemporaryDir dir;
    std::unique_ptr<ChatMediaUpload> upload;
    // Each snack bar as "text|ms|icon|busy".
    QStringList snacks;
    // Counts the requests to open the picker. No dialog is shown; a test plays the user's answer
    // by calling filesPicked().
    int pickers = 0;

    UploadFixture()
    {
        // The scope belongs to the base class and exists by the time this body runs.
        upload = std::make_unique<ChatMediaUpload>(*scope);
        QObject::connect(upload.get(), &ChatMediaUpload::snackBarRequested,
                         [this](const QString& text, int ms, const QString& icon, bool busy) {
                             snacks << snack(text, ms, icon, busy);
                         });
        QObject::connect(upload.get(), &ChatMediaUpload::pickerRequested, [this] { ++pickers; });
    }
    // The uploader goes first, while the scope and the local host it uses are still there. The
    // settings instance is shared by the whole process, so it is put back to defaults; otherwise a
    // later test would start with the address of a host that is gone.
    ~UploadFixture()
    {
        upload.reset();
        DeploymentSettings::setInstance(DeploymentSettings());
    }

    // Builds expected entries in the form the recording lambda uses. A success is "Imagen subida y
    // URL enviada|4000|check_circle|" and a spinner ends in "|busy"; with neither icon nor spinner
    // the text ends in two bars, as in "…|5000||". Static, so the data slots can call it without a
    // fixture.
    static QString snack(const QString& text, int ms, const QString& icon = {}, bool busy = false)
    {
        return text + u'|' + QString::number(ms) + u'|' + icon + u'|' + (busy ? QStringLiteral("busy") : QString());
    }

    // Connected as ana in #sala, the media host the local one.
    bool ready()
    {
        // Stops at the first condition that fails. The media host has to be listening before its
        // base URL is read for the settings below.
        if (!TestCa::instance().isValid() || !dir.isValid() || !http.listen(FakeHttpServer::Mode::Https)
            || !connect())
            return false;
        // Carries the test authority's certificate, so that the HTTPS connection to the local
        // media host can be verified.
        DeploymentSettings settings = loopbackDeploymentSettings(server.address(), TestCa::instance().caCertPath());
        settings.set(QStringLiteral("upload/api_host"), http.baseUrl());
        settings.set(QStringLiteral("upload/account"), QStringLiteral("cuenta"));
        settings.set(QStringLiteral("upload/preset"), QStringLiteral("sin_firma"));
        DeploymentSettings::setInstance(settings);
        line(QStringLiteral(":ana!u@h JOIN #sala"));
        clearWire();
        // Confirms that the engine has taken in the JOIN. Otherwise uploads to #sala would be
        // refused for the wrong reason.
        return engine().isChannelJoined(QStringLiteral("#sala"));
    }

    // An empty URL means that the file could not be written in full. The QFile is closed on
    // return, so the content is on disk before the caller uses the address.
    QUrl file(const QString& name, const QByteArray& content)
    {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            return {};
        return QUrl::fromLocalFile(f.fileName());
    }
    // A file of `size` bytes that takes no room on the disk.
    QUrl sparse(const QString& name, qint64 size)
    {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || !f.resize(size))
            return {};
        return QUrl::fromLocalFile(f.fileName());
    }

    // Until the last snack bar is a result (no spinner).
    bool waitForResult()
    {
        // Waits up to 20 s of real time, since the upload runs over real sockets and not on the
        // fixture's clock. An empty list does not count as a result.
        return QTest::qWaitFor([&] { return !snacks.isEmpty() && !snacks.last().endsWith(u"|busy"); }, 20000);
    }
};

} // namespace

// Follows an attachment from pickAndSendImage() with filesPicked(), or from filesDropped(), to its
// end. The fixture gathers the evidence: snack bars as flat strings, picker requests as a count,
// uploads at the local HTTPS host and posted lines on the IRC wire. ready() must succeed first,
// and a route is scripted before the file is handed over. Since uploads are asynchronous, tests
// that expect a result wait for it, and those that expect nothing wait a short while before they
// check that nothing came.
class TstChatMediaUpload : public QObject {
    Q_OBJECT

private slots:
    // Where nothing can be sent: told at once, no picker, nothing read or
    // uploaded. A private conversation is allowed.
    void refusals_data()
    {
        QTest::addColumn<bool>("picked"); // the menu's picker, else a drop
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("snacks");
        QTest::addColumn<int>("pickers");
        const QString none = UploadFixture::snack(ChatMediaUpload::kNoConversationText, 2000);
        QTest::newRow("pick, no conversation") << true << "" << QStringList { none } << 0;
        // Picker and drop are refused with different words, "imágenes" against "archivos", so the
        // two rows cannot share one expected text.
        QTest::newRow("pick, channel not joined")
            << true << "#Otra"
            << QStringList { UploadFixture::snack("No estás en #Otra. No puedes enviar imágenes.", 3000) } << 0;
        QTest::newRow("pick, private") << true << "bob" << QStringList {} << 1;
        QTest::newRow("pick, joined channel") << true << "#sala" << QStringList {} << 1;
        QTest::newRow("drop, no conversation") << false << "" << QStringList { none } << 0;
        QTest::newRow("drop, channel not joined")
            << false << "#Otra"
            << QStringList { UploadFixture::snack("No estás en #Otra. No puedes enviar archivos.", 3000) } << 0;
    }
    void refusals()
    {
        QFETCH(bool, picked);
        QFETCH(QString, current);
        QFETCH(QStringList, snacks);
        QFETCH(int, pickers);
        UploadFixture f;
        QVERIFY(f.ready());
        // The route would answer if asked, so zero requests at the end means that no upload was
        // tried.
        f.http.route("POST", kImagePath, FakeHttpServer::Response::json("{\"secure_url\":\"https://m.example/a\"}"));
        // An empty column stands for no conversation at all, which is passed on as nullopt and not
        // as an empty name.
        f.setCurrent(current.isEmpty() ? std::nullopt : std::optional(current));
        if (picked)
            f.upload->pickAndSendImage();
        else
            f.upload->filesDropped({ f.file(QStringLiteral("foto.png"), kPng) });
        // Compared without any waiting: a refusal has to be there as soon as the call returns.
        QCOMPARE(f.snacks, snacks);
        QCOMPARE(f.pickers, pickers);
        if (!snacks.isEmpty()) {
            // Gives a stray upload or a second snack bar time to appear before its absence is
            // checked. Rows that opened the picker skip this, having no refusal to confirm.
            QTest::qWait(200);
            QCOMPARE(f.snacks, snacks);
            QCOMPARE(f.http.requests().size(), 0);
        }
    }

    // A file over its kind's limit is refused from its size alone (a sparse
    // file of 4 GiB is not read) and nothing reaches the host. Exactly the
    // limit goes.
    void sizeLimit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("refusal"); // empty: uploaded
        // 10 MB here means 10 × 1024 × 1024 = 10485760 bytes, so this file is one byte over. In
        // the same way the video limit is 100 × 1024 × 1024 = 104857600.
        QTest::newRow("image one byte over")
            << "grande.png" << qint64(10485761)
            << UploadFixture::snack("Error al subir imagen: Exception: Imagen demasiado grande (máximo 10MB)", 5000);
        QTest::newRow("video one byte over")
            << "grande.mp4" << qint64(104857601)
            << UploadFixture::snack("Error al subir video: Exception: Video demasiado grande (máximo 100MB)", 5000);
        QTest::newRow("image of 4 GiB") << "enorme.jpg" << qint64(4) * 1024 * 1024 * 1024
                                        << UploadFixture::snack(
                                               "Error al subir imagen: Exception: Imagen demasiado grande (máximo "
                                               "10MB)",
                                               5000);
        QTest::newRow("image exactly the limit") << "justa.png" << qint64(10485760) << "";
    }
    void sizeLimit()
    {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(QString, refusal);
        UploadFixture f;
        QVERIFY(f.ready());
        f.http.route("POST", kImagePath, FakeHttpServer::Response::json("{\"secure_url\":\"https://m.example/j\"}"));
        const QUrl url = f.sparse(name, size);
        // Catches a disk or file system that could not make the file. Without it the test would go
        // on with an empty address.
        QVERIFY(url.isValid());
        f.setCurrent(QStringLiteral("#sala"));
        f.upload->filesDropped({ url });
        if (!refusal.isEmpty()) {
            QTRY_COMPARE(f.snacks, QStringList { refusal });
            // The list is compared again after a pause, because a refusal followed by an upload or
            // a second message would pass the first check.
            QTest::qWait(200);
            QCOMPARE(f.snacks, QStringList { refusal });
            QCOMPARE(f.http.requests().size(), 0);
            QCOMPARE(f.wire("^PRIVMSG "), QStringList {});
            return;
        }
        QVERIFY(f.waitForResult());
        QCOMPARE(f.snacks.last(), UploadFixture::snack("Imagen subida y URL enviada", 4000, "check_circle"));
        QCOMPARE(f.http.requests().size(), 1);
        // The host received all 10485760 bytes in the first part of the form, so a file at the
        // limit is neither refused nor cut short.
        QCOMPARE(f.http.requests().first().multipart().value(0).data.size(), size);
    }

    // From the file to the result: the progress snack bars with their
    // spinner, then the outcome; the address alone posted where it belongs.
    void snackBarOrder_data()
    {
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("conversation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("snacks");
        QTest::addColumn<QStringList>("posted");
        const QString up = UploadFixture::snack("Subiendo imagen a Cloudinary...", 30000, {}, true);
        const QString sending = UploadFixture::snack("Enviando imagen al canal...", 30000, {}, true);
        const QString done = UploadFixture::snack("Imagen subida y URL enviada", 4000, "check_circle");
        const QByteArray address("{\"secure_url\":\"https://m.example/a.png\"}");
        // The conversation is written "#Sala" but the line goes to "#sala". The next row does the
        // same with Bob and bob: the target on the wire is in lower case.
        QTest::newRow("picked image to a channel")
            << true << "foto.png" << kPng << "#Sala" << kImagePath << 200 << address
            << QStringList { up, sending, done } << QStringList { "PRIVMSG #sala :https://m.example/a.png" };
        QTest::newRow("dropped image to a private conversation")
            << false << "foto.png" << kPng << "Bob" << kImagePath << 200 << address
            << QStringList { up, sending, done } << QStringList { "PRIVMSG bob :https://m.example/a.png" };
        // A video uses the other upload path, and its progress snack bars last 60 s where those of
        // an image last 30 s.
        QTest::newRow("picked video")
            << true << "clip.mp4" << kMp4 << "#sala" << kVideoPath << 200 << address
            << QStringList { UploadFixture::snack("Subiendo video a Cloudinary...", 60000, {}, true),
                             UploadFixture::snack("Enviando video al canal...", 60000, {}, true),
                             UploadFixture::snack("Video subido y URL enviada", 4000, "check_circle") }
            << QStringList { "PRIVMSG #sala :https://m.example/a.png" };
        // The host's status and body both end up in the message. There is no "Enviando" step and
        // no posted line, because without an address there is nothing to send.
        QTest::newRow("host error") << false << "foto.png" << kPng << "#sala" << kImagePath << 500
                                    << QByteArray("caído")
                                    << QStringList { up,
                                                     UploadFixture::snack(
                                                         "Error al subir imagen: Exception: Error HTTP 500: caído",
                                                         5000) }
                                    << QStringList {};
        // Status 200 alone is not success: the answer has no secure_url, so it is reported as an
        // error and nothing is posted.
        QTest::newRow("no address") << true << "foto.png" << kPng << "#sala" << kImagePath << 200
                                    << QByteArray("{}")
                                    << QStringList { up,
                                                     UploadFixture::snack("Error al subir imagen: Exception: Error de "
                                                                          "Cloudinary: Error desconocido",
                                                                          5000) }
                                    << QStringList {};
    }
    void snackBarOrder()
    {
        QFETCH(bool, picked);
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, conversation);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, snacks);
        QFETCH(QStringList, posted);
        UploadFixture f;
        QVERIFY(f.ready());
        f.http.route("POST", path, FakeHttpServer::Response::json(body, status));
        f.setCurrent(conversation);
        const QUrl url = f.file(name, content);
        if (picked) {
            f.upload->pickAndSendImage();
            // The picker must have been requested exactly once before its answer is played back
            // with filesPicked().
            QCOMPARE(f.pickers, 1);
            f.upload->filesPicked({ url });
        } else {
            f.upload->filesDropped({ url });
        }
        QVERIFY(f.waitForResult());
        // The full list in order: a step that is missing, repeated or out of place fails, and so
        // does a result that comes before the sending step.
        QCOMPARE(f.snacks, snacks);
        QCOMPARE(f.wire("^PRIVMSG "), posted);
        QCOMPARE(f.http.requests().size(), 1);
        QCOMPARE(f.http.requests().first().multipart().value(0).data, content);
    }

    // The connection was lost while the file was on its way, so its line
    // never goes out and no copy of it comes back: the not-posted text once
    // the 10 s wait is over, not before, and never the success.
    void echoNeverArrives()
    {
        UploadFixture f;
        QVERIFY(f.ready());
        f.http.route("POST", kImagePath, [&](const FakeHttpServer::Request&) {
            // Cut while the host is handling the upload, so the file has already left but the chat
            // connection is gone by the time its address comes back.
            f.server.abortConnection();
            FakeHttpServer::Response r = FakeHttpServer::Response::json("{\"secure_url\":\"https://m.example/k.png\"}");
            // Holds the answer back so that the client can notice the lost connection before it
            // tries to post the address.
            r.delayMs = 300;
            return r;
        });
        f.setCurrent(QStringLiteral("#sala"));
        f.upload->filesDropped({ f.file(QStringLiteral("foto.png"), kPng) });
        QTRY_COMPARE(f.snacks.size(), 2);
        QCOMPARE(f.snacks.last(), UploadFixture::snack("Enviando imagen al canal...", 30000, {}, true));
        // 9 s is still inside the 10 s wait, so no third snack bar may appear. The further 1.5 s
        // below bring the total to 10.5 s and end it. The short real wait in between lets pending
        // events run.
        f.clock.advance(9000);
        QTest::qWait(50);
        QVERIFY2(f.snacks.size() == 2, qPrintable(f.snacks.join(u'\n')));
        f.clock.advance(1500);
        QTRY_COMPARE(f.snacks.size(), 3);
        QCOMPARE(f.snacks.last(),
                 UploadFixture::snack("Imagen subida, pero no se pudo enviar al chat. Comprueba la conexión e "
                                      "inténtalo de nuevo.",
                                      6000));
        // The address must not have reached the server, or the text saying that it was not posted
        // would be untrue.
        QVERIFY(!f.server.texts().contains(QStringLiteral("PRIVMSG #sala :https://m.example/k.png")));
    }

    // Files that cannot be sent as one: "Error al adjuntar: " and why;
    // nothing uploaded. A closed picker says nothing.
    void attachFailures_data()
    {
        // A keyword, not a file name: the test body turns it into addresses, since the temporary
        // folder is only known once the fixture exists.
        QTest::addColumn<QString>("files"); // what the picker answers
        QTest::addColumn<QString>("snack"); // empty: none; "*": any text after the prefix
        QTest::newRow("picker closed") << "none"
                                       << "";
        QTest::newRow("several files") << "two"
                                       << UploadFixture::snack("Error al adjuntar: Exception: Elige un solo archivo",
                                                               5000);
        QTest::newRow("empty file") << "empty"
                                    << UploadFixture::snack(
                                           "Error al adjuntar: Exception: No se pudo leer el archivo seleccionado",
                                           5000);
        // Here and for the folder only the prefix, the duration and the missing icon are fixed;
        // the wording of the reason is left open.
        QTest::newRow("gone before reading") << "missing"
                                             << "*";
        QTest::newRow("a folder") << "folder"
                                  << "*";
        // Picked through "Todos los archivos": never read, the window free.
        QTest::newRow("/dev/zero") << "zero"
                                   << UploadFixture::snack("Error al adjuntar: «zero» no es un archivo normal", 5000);
        QTest::newRow("FIFO without a writer")
            << "fifo" << UploadFixture::snack("Error al adjuntar: «tuberia.png» no es un archivo normal", 5000);
    }
    void attachFailures()
    {
        QFETCH(QString, files);
        QFETCH(QString, snack);
        UploadFixture f;
        QVERIFY(f.ready());
        f.http.route("POST", kImagePath, FakeHttpServer::Response::json("{\"secure_url\":\"https://m.example/a\"}"));
        QList<QUrl> urls;
        if (files == u"two")
            urls = { f.file(QStringLiteral("a.png"), kPng), f.file(QStringLiteral("b.png"), kPng) };
        else if (files == u"empty")
            urls = { f.file(QStringLiteral("vacia.png"), {}) };
        else if (files == u"missing")
            urls = { QUrl::fromLocalFile(f.dir.filePath(QStringLiteral("borrada.png"))) };
        else if (files == u"folder")
            urls = { QUrl::fromLocalFile(f.dir.path()) };
        else if (files == u"zero")
            urls = { QUrl::fromLocalFile(QStringLiteral("/dev/zero")) };
        else if (files == u"fifo") {
            const QString fifo = f.dir.filePath(QStringLiteral("tuberia.png"));
            // Opening a FIFO for reading normally blocks until a writer appears, and none ever
            // does here. The file type therefore has to be checked before opening, and the .png
            // ending must not be enough to pass.
            QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
            urls = { QUrl::fromLocalFile(fifo) };
        }
        f.setCurrent(QStringLiteral("#sala"));
        f.upload->pickAndSendImage();
        f.upload->filesPicked(urls);
        if (snack.isEmpty()) {
            // Silence has no event to wait for, so a fixed pause gives an unwanted message the
            // chance to show up.
            QTest::qWait(200);
            QCOMPARE(f.snacks, QStringList {});
        } else {
            QVERIFY(f.waitForResult());
            QCOMPARE(f.snacks.size(), 1);
            if (snack == u"*") {
                QVERIFY2(f.snacks.first().startsWith(ChatMediaUpload::kAttachFailurePrefix), qPrintable(f.snacks.first()));
                QVERIFY2(f.snacks.first().size() > ChatMediaUpload::kAttachFailurePrefix.size() + 4,
                         qPrintable(f.snacks.first()));
                QVERIFY(f.snacks.first().endsWith(u"|5000||"));
            } else {
                QCOMPARE(f.snacks.first(), snack);
            }
        }
        // Holds for every row, the closed picker included: no request to the host and no line in
        // the chat.
        QCOMPARE(f.http.requests().size(), 0);
        QCOMPARE(f.wire("^PRIVMSG "), QStringList {});
    }
};

WL_TEST_GUILESS_MAIN(TstChatMediaUpload)
#include "tst_chat_media_upload.moc"
