// Paced GIFs from an address, against a local HTTPS server trusted through
// the test CA, on a clock the test moves: what each kind of answer shows, a
// time-out, a change of address while a download runs, one request for
// every view of an address, views that go away midway, data addresses, and
// the message view built on it.

#include "fake_http_server.h"
#include "manual_time_source.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_gif.h"
#include "test_main.h"

#include "config/deployment_settings.h"
#include "services/remote_content_fetcher.h"
#include "services/shared_ticker.h"
#include "views/paced_gif_image.h"

#include <QBuffer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using test_gif::Frame;

Q_DECLARE_METATYPE(FakeHttpServer::Response)

namespace {

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);

QColor centreOf(const QImage& image)
{
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

QByteArray pngBytes(const QColor& colour, int side = 8)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// 32 px: wider than three times the sizes the tests show it at.
QByteArray twoFrames(const QColor& first, const QColor& second)
{
    return test_gif::make({ { first, 100 }, { second, 100 } }, 32, 32);
}

// The server, the clock every timer of the test runs on (the fetcher's
// time-out and the picture tick), and views loading through them.
struct Web {
    FakeHttpServer http;
    ManualTimeSource clock;
    SharedTicker ticker { SharedTicker::kGifsPeriodMs, clock };
    std::unique_ptr<RemoteContentFetcher> fetcher;
    bool ready = false;

    Web()
    {
        if (!TestCa::instance().isValid() || !http.listen(FakeHttpServer::Mode::Https))
            return;
        DeploymentSettings settings = loopbackDeploymentSettings(http.address(), TestCa::instance().caCertPath());
        if (!settings.set(QStringLiteral("remote/allowed_local_hosts"), http.address().toString()))
            return;
        DeploymentSettings::setInstance(settings);
        fetcher = std::make_unique<RemoteContentFetcher>(HostResolver::system(), clock);
        PacedGifImage::setFetcher(fetcher.get());
        ready = true;
    }
    ~Web()
    {
        PacedGifImage::setFetcher(nullptr);
        DeploymentSettings::setInstance(DeploymentSettings());
    }

    QString url(const QString& path) const { return http.url(path).toString(); }

    std::unique_ptr<PacedGifImage> view(const QString& url, qreal size = 4)
    {
        auto v = std::make_unique<PacedGifImage>();
        v->setTicker(&ticker);
        v->setEdgeSize(size);
        v->setUrl(url);
        return v;
    }

    // Serves the event loop (the network) and what falls due on the clock
    // until `done`.
    template <typename Done>
    bool until(Done done, int timeoutMs = 10'000)
    {
        return QTest::qWaitFor(
            [&] {
                clock.fireDue();
                return done();
            },
            timeoutMs);
    }
    // Until `view` settled: a frame shown or broken.
    bool settled(const PacedGifImage& view)
    {
        return until([&] { return view.hasFrame() || view.broken(); });
    }
};

} // namespace

class TstPacedGifNetwork : public QObject {
    Q_OBJECT

private slots:
    // What each answer shows: a GIF plays; a picture that is no GIF is
    // shown still (failed as a GIF, not broken); anything else shows
    // nothing and is broken.
    void answers_data()
    {
        QTest::addColumn<FakeHttpServer::Response>("response");
        QTest::addColumn<bool>("plays");
        QTest::addColumn<QColor>("shown"); // invalid: nothing
        using R = FakeHttpServer::Response;
        const QByteArray gif = twoFrames(kRed, kGreen);
        QTest::newRow("GIF") << R::bytes(gif, "image/gif") << true << kRed;
        QTest::newRow("PNG") << R::bytes(pngBytes(kBlue), "image/png") << false << kBlue;
        QTest::newRow("PNG labelled GIF") << R::bytes(pngBytes(kBlue), "image/gif") << false << kBlue;
        QTest::newRow("404 with a picture") << R::bytes(pngBytes(kBlue), "image/png", 404) << false << QColor();
        QTest::newRow("500") << R::empty(500) << false << QColor();
        QTest::newRow("empty 200") << R::bytes({}, "image/gif") << false << QColor();
        QTest::newRow("6 bytes of GIF8") << R::bytes("GIF89a", "image/gif") << false << QColor();
        QTest::newRow("text") << R::text("no hay imagen") << false << QColor();
        QTest::newRow("over 8 MiB") << R::bytes(gif + QByteArray(PacedGifImage::kMaxBytes + 1 - gif.size(), '\0'), "image/gif")
                                    << false << QColor();
        QTest::newRow("wider than 2048 px")
            << R::bytes(test_gif::make({ { kRed }, { kGreen } }, 4, 4, 2049, 4), "image/gif") << false << QColor();
        QTest::newRow("over the fetcher's limit")
            << R::bytes(gif + QByteArray(RemoteContentFetcher::kImageMaxBytes + 1 - gif.size(), '\0'), "image/gif")
            << false << QColor();
        // The connection closes before the announced length arrived.
        R cut = R::bytes(gif.left(gif.size() - 8), "image/gif");
        cut.withoutLength = true;
        cut.headers << qMakePair(QByteArray("Content-Length"), QByteArray::number(gif.size()));
        QTest::newRow("cut mid-body") << cut << false << QColor();
    }
    void answers()
    {
        QFETCH(FakeHttpServer::Response, response);
        QFETCH(bool, plays);
        QFETCH(QColor, shown);
        Web web;
        QVERIFY(web.ready);
        web.http.route("GET", QStringLiteral("/a.gif"), response);
        auto view = web.view(web.url(QStringLiteral("/a.gif")));
        QVERIFY(!view->hasFrame());
        QVERIFY(!view->broken());
        QVERIFY(web.settled(*view));
        QCOMPARE(view->failed(), !plays);
        QCOMPARE(view->broken(), !shown.isValid());
        QCOMPARE(centreOf(view->frame()), shown);
        QCOMPARE(view->_listening(), plays);
        if (plays) {
            web.clock.advance(100);
            QCOMPARE(centreOf(view->frame()), kGreen);
        } else if (shown.isValid()) {
            // The still at the bounded width, never larger than the picture.
            QCOMPARE(view->frame().width(), 8);
        }
        QCOMPARE(web.http.requests().size(), 1);
    }

    // No answer within 12 s: broken, nothing shown.
    void timeOut()
    {
        Web web;
        QVERIFY(web.ready);
        FakeHttpServer::Response slow = FakeHttpServer::Response::bytes(twoFrames(kRed, kGreen), "image/gif");
        slow.delayMs = 60'000;
        web.http.route("GET", QStringLiteral("/lento.gif"), slow);
        auto view = web.view(web.url(QStringLiteral("/lento.gif")));
        QVERIFY(web.http.waitForRequests(1));
        web.clock.advance(RemoteContentFetcher::kImageTimeoutMs - 1);
        QTest::qWait(50);
        QVERIFY(!view->broken());
        web.clock.advance(1);
        QVERIFY(web.until([&] { return view->broken(); }));
        QVERIFY(view->failed());
        QVERIFY(!view->hasFrame());
    }

    // A new address while the old one downloads: only the new GIF is ever
    // shown, the old answer is dropped when it comes.
    void addressChangedMidDownload()
    {
        Web web;
        QVERIFY(web.ready);
        FakeHttpServer::Response slow = FakeHttpServer::Response::bytes(twoFrames(kRed, kRed), "image/gif");
        slow.delayMs = 400;
        web.http.route("GET", QStringLiteral("/viejo.gif"), slow);
        web.http.route("GET", QStringLiteral("/nuevo.gif"),
                       FakeHttpServer::Response::bytes(twoFrames(kBlue, kBlue), "image/gif"));
        auto view = web.view(web.url(QStringLiteral("/viejo.gif")));
        QVERIFY(web.http.waitForRequests(1));
        QList<QColor> seen;
        connect(view.get(), &PacedGifImage::frameShown, this, [&] { seen << centreOf(view->frame()); });
        view->setUrl(web.url(QStringLiteral("/nuevo.gif")));
        QVERIFY(web.settled(*view));
        QCOMPARE(centreOf(view->frame()), kBlue);
        // Past the old answer (it is dropped: its only asker left).
        QVERIFY(web.until([&] { return web.fetcher->inFlightCount() == 0; }));
        QTest::qWait(500);
        web.clock.advance(300);
        QVERIFY(!seen.contains(kRed));
        QCOMPARE(centreOf(view->frame()), kBlue);
    }

    // Views of one address share its download; the same address set again,
    // or a new size, asks nothing more.
    void sameAddressOneRequest()
    {
        Web web;
        QVERIFY(web.ready);
        FakeHttpServer::Response gif = FakeHttpServer::Response::bytes(twoFrames(kRed, kGreen), "image/gif");
        gif.delayMs = 100;
        web.http.route("GET", QStringLiteral("/a.gif"), gif);
        const QString url = web.url(QStringLiteral("/a.gif"));
        auto one = web.view(url);
        auto two = web.view(url);
        QVERIFY(web.settled(*one));
        QVERIFY(web.settled(*two));
        QVERIFY(one->sharesDecoderWith(*two));
        const quint64 generation = one->_generation();
        one->setUrl(url);
        QCOMPARE(one->_generation(), generation);
        one->setEdgeSize(8);
        QVERIFY(web.until([&] { return one->frame().width() == 24; }));
        QVERIFY(!one->failed());
        QTest::qWait(100);
        QCOMPARE(web.http.requests().size(), 1);
    }

    // A view that goes away while its GIF downloads or decodes: nothing
    // is shown or kept for it, and the download is abandoned.
    void disposedMidway_data()
    {
        QTest::addColumn<bool>("downloaded");
        QTest::newRow("downloading") << false;
        QTest::newRow("decoding") << true;
    }
    void disposedMidway()
    {
        QFETCH(bool, downloaded);
        Web web;
        QVERIFY(web.ready);
        FakeHttpServer::Response gif = FakeHttpServer::Response::bytes(twoFrames(kRed, kGreen), "image/gif");
        gif.delayMs = downloaded ? 0 : 300;
        web.http.route("GET", QStringLiteral("/a.gif"), gif);
        auto view = web.view(web.url(QStringLiteral("/a.gif")));
        QVERIFY(web.http.waitForRequests(1));
        if (downloaded) {
            // The body is in; the decoder is due on the next clock turn.
            QVERIFY(QTest::qWaitFor([&] { return web.fetcher->inFlightCount() == 0; }, 5000));
            QVERIFY(web.clock.pendingCount() > 0);
            QVERIFY(!view->hasFrame());
        }
        view.reset();
        QCOMPARE(web.fetcher->inFlightCount(), 0);
        QTest::qWait(400);
        web.clock.advance(1000);
        QVERIFY(!web.ticker.isRunning());
    }

    // An address that carries its picture.
    void dataAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("plays");
        QTest::addColumn<QColor>("shown");
        const QString gif = QString::fromLatin1(twoFrames(kRed, kGreen).toBase64());
        QTest::newRow("GIF") << "data:image/gif;base64," + gif << true << kRed;
        QTest::newRow("PNG") << "data:image/png;base64," + QString::fromLatin1(pngBytes(kBlue).toBase64()) << false << kBlue;
        QTest::newRow("not Base64") << QStringLiteral("data:image/gif;base64,@@@@") << false << QColor();
        QTest::newRow("not marked Base64") << "data:image/gif," + gif << false << QColor();
        QTest::newRow("no payload") << QStringLiteral("data:image/gif;base64,") << false << QColor();
    }
    void dataAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, plays);
        QFETCH(QColor, shown);
        Web web;
        QVERIFY(web.ready);
        auto view = web.view(address);
        web.clock.fireDue();
        QCOMPARE(view->failed(), !plays);
        QCOMPARE(view->broken(), !shown.isValid());
        QCOMPARE(centreOf(view->frame()), shown);
        QCOMPARE(web.http.requests().size(), 0);
    }

    // The view of GIFs in messages: it plays through the paced frames, and
    // shows its error view when nothing can be shown.
    void animatedGifImage_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("plays");
        QTest::newRow("GIF") << "data:image/gif;base64," + QString::fromLatin1(twoFrames(kRed, kGreen).toBase64()) << true;
        QTest::newRow("not Base64") << QStringLiteral("data:image/gif;base64,%%%") << false;
        QTest::newRow("no address") << QString() << false;
    }
    void animatedGifImage()
    {
        QFETCH(QString, address);
        QFETCH(bool, plays);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Wyrmlight.Controls\n"
                          "AnimatedGifImage { errorView: Component { Rectangle { objectName: \"fallo\" } } }",
                          QUrl());
        std::unique_ptr<QObject> object(component.createWithInitialProperties({ { QStringLiteral("url"), address } }));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto* item = qobject_cast<QQuickItem*>(object.get());
        QCOMPARE(item->width(), 300.0);
        QCOMPARE(item->height(), 300.0);
        auto* frames = item->findChild<PacedGifImage*>(QStringLiteral("animatedGifFrames"));
        QVERIFY(frames);
        if (plays) {
            QSignalSpy shown(frames, &PacedGifImage::frameShown);
            // Frames on the application's picture tick: red, then green.
            QVERIFY(QTest::qWaitFor([&] { return centreOf(frames->frame()) == kGreen; }, 5000));
            QVERIFY(shown.count() >= 2);
            QVERIFY(frames->_listening());
            QVERIFY(!item->findChild<QQuickItem*>(QStringLiteral("fallo")));
        } else {
            QTRY_VERIFY(item->findChild<QQuickItem*>(QStringLiteral("fallo")));
            QVERIFY(item->property("failed").toBool());
            QVERIFY(!frames->isVisible());
        }
    }
};

WL_TEST_MAIN(TstPacedGifNetwork)
#include "tst_paced_gif_network.moc"
