// An inline emoji's picture through its fall-back chain, against a local
// HTTPS server standing in for both image hosts: the animated picture,
// else the still one, else the emoji's characters drawn from the colour
// font; decoded at the chain's width, never at the host's full size.

#include "fake_http_server.h"
#include "manual_time_source.h"
#include "qml_test_engine.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"

#include "config/deployment_settings.h"
#include "screens/chat/content/emoji_text.h"
#include "views/emoji_chain_image.h"
#include "views/emoji_glyphs.h"
#include "views/emoji_remote_images.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageResponse>
#include <QQuickItem>
#include <QQuickTextureFactory>
#include <QQuickView>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>

#include "emoji_test_helpers.h"

#include <memory>

using namespace emoji_test;

namespace {

const QString kStillGif = QStringLiteral("/s/e/notoemoji/latest/1f44d/512.gif");
const QString kStillPng = QStringLiteral("/joypixels/assets/9.0/png/unicode/64/1f44d.png");
const QString kAnimatedGif = QStringLiteral("/s/e/notoemoji/latest/1f680/512.gif");

struct Answer {
    QImage image;
    QString error;
};

// The provider asked as the image reader asks it, waited on to the end.
Answer ask(const QUrl& url, QSize requested = {})
{
    EmojiChainImageProvider provider;
    std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(providerId(url), requested));
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    if (!finished.wait(10'000))
        return { {}, QStringLiteral("never finished") };
    Answer answer;
    answer.error = response->errorString();
    if (std::unique_ptr<QQuickTextureFactory> factory { response->textureFactory() })
        answer.image = factory->image();
    return answer;
}

// The PNG chunk checksum.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return crc ^ 0xFFFFFFFF;
}

} // namespace

class TestEmojiChainImage : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        _clock = std::make_unique<ManualTimeSource>();
        _images = std::make_unique<EmojiRemoteImages>(*_clock);
        EmojiRemoteImages::setInstance(_images.get());
    }
    void cleanup()
    {
        EmojiRemoteImages::setInstance(nullptr);
        _images.reset();
        _clock.reset();
        DeploymentSettings::setInstance(DeploymentSettings());
    }

    // status 0: the route is absent (404).
    void chain_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("animatedStatus");
        QTest::addColumn<int>("stillStatus");
        QTest::addColumn<QColor>("shown"); // invalid: the characters
        QTest::addColumn<QStringList>("asked");

        QTest::newRow("animated picture") << ":thumbsup:" << 200 << 200 << QColor(Qt::blue) << QStringList { kStillGif };
        QTest::newRow("failing animated picture: the still one")
            << ":thumbsup:" << 404 << 200 << QColor(Qt::green) << QStringList { kStillGif, kStillPng };
        QTest::newRow("animated picture that is no picture: the still one")
            << ":thumbsup:" << -1 << 200 << QColor(Qt::green) << QStringList { kStillGif, kStillPng };
        QTest::newRow("both failing: the characters")
            << ":thumbsup:" << 404 << 404 << QColor() << QStringList { kStillGif, kStillPng };
        QTest::newRow("animated-only emoji failing: the characters")
            << ":rocket:" << 404 << 0 << QColor() << QStringList { kAnimatedGif };
    }
    void chain()
    {
        QFETCH(QString, code);
        QFETCH(int, animatedStatus);
        QFETCH(int, stillStatus);
        Hosts hosts;
        QVERIFY2(hosts.ready, qPrintable(hosts.http.errorString()));
        const auto route = [&](const QString& path, int status, const QColor& colour) {
            if (status == 200)
                hosts.http.route("GET", path, FakeHttpServer::Response::bytes(pictureBytes(colour, 512), "image/png"));
            else if (status == -1)
                hosts.http.route("GET", path, FakeHttpServer::Response::bytes("GIF89a", "image/gif"));
            else if (status > 0)
                hosts.http.route("GET", path, FakeHttpServer::Response::empty(status));
        };
        route(code == QLatin1String(":rocket:") ? kAnimatedGif : kStillGif, animatedStatus, Qt::blue);
        route(kStillPng, stillStatus, Qt::green);

        const Answer answer = ask(EmojiChainImageProvider::url(code, 40));
        QFETCH(QColor, shown);
        QVERIFY2(answer.error.isEmpty(), qPrintable(answer.error)); // nothing to log
        // Decoded at twice the emoji's side, not at the host's 512.
        const int side = code == QLatin1String(":rocket:") ? 84 : 80;
        QCOMPARE(answer.image.size(), QSize(side, side));
        if (shown.isValid()) {
            QCOMPARE(answer.image.pixelColor(side / 2, side / 2), shown);
        } else {
            const std::optional<QString> characters = message_content::inlineEmojiFor(code, 40)->fallbackText;
            QCOMPARE(answer.image, EmojiGlyphs::image(*EmojiGlyphs::drawableText(*characters), side));
        }
        QStringList asked;
        for (const FakeHttpServer::Request& r : hosts.http.requests())
            asked << r.path;
        QTEST(asked, "asked");
    }

    // The width the Image asks for wins over the chain's own.
    void requestedWidth()
    {
        Hosts hosts;
        QVERIFY2(hosts.ready, qPrintable(hosts.http.errorString()));
        hosts.http.route("GET", kStillGif, FakeHttpServer::Response::bytes(pictureBytes(Qt::blue, 512), "image/png"));
        QCOMPARE(ask(EmojiChainImageProvider::url(QStringLiteral(":thumbsup:"), 40), QSize(50, 50)).image.size(), QSize(50, 50));
        // Never enlarged beyond the source.
        hosts.http.route("GET", kStillGif, FakeHttpServer::Response::bytes(pictureBytes(Qt::blue, 32), "image/png"));
        QCOMPARE(ask(EmojiChainImageProvider::url(QStringLiteral(":thumbsup:"), 24)).image.size(), QSize(32, 32));
    }

    // Our own pictures need no host: the GIF's first frame at the width.
    void ownPicture()
    {
        bool off = true;
        DeploymentSettings settings;
        for (const QString& key : { QStringLiteral("emoji/noto_host"), QStringLiteral("emoji/cdn_host") })
            off = settings.set(key, QString()) && off;
        QVERIFY(off);
        DeploymentSettings::setInstance(settings);
        const Answer answer = ask(EmojiChainImageProvider::url(QStringLiteral(":zarpi:"), 12));
        QVERIFY2(answer.error.isEmpty(), qPrintable(answer.error));
        QCOMPARE(answer.image.width(), 28);
        QVERIFY(opaquePixels(answer.image) > 0);
        // With the hosts off a host-only emoji shows its characters.
        const Answer characters = ask(EmojiChainImageProvider::url(QStringLiteral(":thumbsup:"), 40));
        QCOMPARE(characters.image, EmojiGlyphs::image(*EmojiGlyphs::drawableText(QStringLiteral("👍")), 80));
    }

    // A picture declaring a huge size is refused before it is decoded.
    void hugePictureIsRefused()
    {
        Hosts hosts;
        QVERIFY2(hosts.ready, qPrintable(hosts.http.errorString()));
        QByteArray bomb = pictureBytes(Qt::blue, 64);
        // The PNG header's width and height (bytes 16..23) say 60000 x
        // 60000, its checksum made to match.
        const QByteArray side = QByteArray::fromHex("0000ea60");
        bomb.replace(16, 4, side);
        bomb.replace(20, 4, side);
        const quint32 crc = crc32(bomb.mid(12, 17));
        for (int i = 0; i < 4; ++i)
            bomb[29 + i] = char((crc >> (24 - 8 * i)) & 0xFF);
        QBuffer header(&bomb);
        QCOMPARE(QImageReader(&header).size(), QSize(60000, 60000));
        hosts.http.route("GET", kStillGif, FakeHttpServer::Response::bytes(bomb, "image/png"));
        hosts.http.route("GET", kStillPng, FakeHttpServer::Response::bytes(pictureBytes(Qt::green, 64), "image/png"));
        const Answer answer = ask(EmojiChainImageProvider::url(QStringLiteral(":thumbsup:"), 40));
        QCOMPARE(answer.image.pixelColor(40, 40), QColor(Qt::green));
    }

    // The address markup writes is the provider's address, for every
    // shortcode the tables know and for codes and sizes that go through QUrl.
    void sourceIsTheAddress()
    {
        QStringList codes;
        for (const auto* map : { &EmojiService::emojiMap(), &EmojiService::animatedEmojiMap(),
                                 &EmojiService::fallbackEmojiMap(), &EmojiService::specialEmojiMap() })
            codes << map->keys();
        QVERIFY(codes.size() > 100);
        codes << QStringLiteral(":+1:") << QStringLiteral(":-1:") << QStringLiteral(":A_b-9:") << QString()
              << QStringLiteral(":a\"b' c>:") << QStringLiteral(":50%:") << QStringLiteral(":a/b?c#d:")
              << QStringLiteral(":ñandú:") << QStringLiteral(":a.b~c:");
        for (const qreal size : { 12.0, 24.0, 40.0, 42.5, 20.25, 1e6, -3.0 }) {
            for (const QString& code : std::as_const(codes))
                QCOMPARE(EmojiChainImageProvider::source(code, size),
                         EmojiChainImageProvider::url(code, size).toString(QUrl::FullyEncoded));
        }
    }

    void badAddresses_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("no size") << ":thumbsup:";
        QTest::newRow("size not a number") << "abc/%3Athumbsup%3A";
        QTest::newRow("negative size") << "-4/%3Athumbsup%3A";
        QTest::newRow("huge size") << "1e9/%3Athumbsup%3A";
        QTest::newRow("not a number") << "nan/%3Athumbsup%3A";
        QTest::newRow("unknown code") << "40/%3Ano_existe_jamas%3A";
        QTest::newRow("empty") << "";
    }
    void badAddresses()
    {
        QFETCH(QString, id);
        EmojiChainImageProvider provider;
        std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, {}));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        QVERIFY(finished.wait(5000));
        QVERIFY(!response->textureFactory());
    }

    // Through a QML Image, whose reader asks from its own thread: the
    // picture, else the characters, at the chain's width either way.
    void qmlImage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<qreal>("size"); // one per row: Qt keeps loaded pictures by address
        QTest::newRow("picture") << 200 << 40.0;
        QTest::newRow("no picture") << 404 << 30.0;
    }
    void qmlImage()
    {
        QFETCH(int, status);
        QFETCH(qreal, size);
        Hosts hosts;
        QVERIFY2(hosts.ready, qPrintable(hosts.http.errorString()));
        if (status == 200)
            hosts.http.route("GET", kStillGif, FakeHttpServer::Response::bytes(pictureBytes(Qt::blue, 512), "image/png"));
        QQmlEngine engine;
        prepareQmlEngine(engine);
        EmojiImageProvider::install(engine);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nImage { asynchronous: true }", QUrl(QStringLiteral("qrc:/tst_chain.qml")));
        std::unique_ptr<QObject> image(component.createWithInitialProperties(
            { { QStringLiteral("source"), EmojiChainImageProvider::url(QStringLiteral(":thumbsup:"), size) } }));
        QVERIFY2(image, qPrintable(component.errorString()));
        QTRY_COMPARE_WITH_TIMEOUT(image->property("status").toInt(), 1 /* Image.Ready */, 10000);
        QCOMPARE(image->property("sourceSize").toSize(), QSize(2 * int(size), 2 * int(size)));
    }

    // Inside StyledText an <img> cannot fall back to text, so the picture
    // itself carries the characters: with every host failing, the message
    // text still shows the emoji where its <img> stands.
    void styledTextShowsTheCharacters()
    {
        Hosts hosts;
        QVERIFY2(hosts.ready, qPrintable(hosts.http.errorString()));
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        QQuickView view;
        prepareQmlEngine(*view.engine());
        EmojiImageProvider::install(*view.engine());
        view.setColor(Qt::white);
        view.resize(120, 60);
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nText { textFormat: Text.StyledText }", QUrl(QStringLiteral("qrc:/tst_text.qml")));
        std::unique_ptr<QObject> text(component.createWithInitialProperties(
            { { QStringLiteral("text"), QStringLiteral("<img src=\"%1\" width=\"40\" height=\"40\">").arg(EmojiChainImageProvider::url(QStringLiteral(":thumbsup:"), 40).toString()) } }));
        QVERIFY2(text, qPrintable(component.errorString()));
        qobject_cast<QQuickItem*>(text.get())->setParentItem(view.contentItem());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The thumb's yellow, drawn where the picture stands.
        const auto showsColour = [&view] {
            const QImage shot = view.grabWindow();
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 40; ++x)
                    if (const QColor c = shot.pixelColor(x, y); c.saturation() > 100)
                        return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(showsColour(), 10000);
        QVERIFY(!hosts.http.requests().isEmpty()); // the hosts were asked first
    }

    // An engine that shows emoji pictures can show inline emoji too.
    void installedBesideTheGlyphs()
    {
        QQmlEngine engine;
        EmojiImageProvider::install(engine);
        QVERIFY(engine.imageProvider(QString::fromLatin1(EmojiChainImageProvider::kProviderId)));
    }

private:
    // A local HTTPS server as both image hosts, trusted through the extra
    // CA bundle.
    struct Hosts {
        FakeHttpServer http;
        bool ready = false;
        Hosts()
        {
            if (!TestCa::instance().isValid() || !http.listen(FakeHttpServer::Mode::Https))
                return;
            DeploymentSettings settings = loopbackDeploymentSettings(http.address(), TestCa::instance().caCertPath());
            for (const QString& key : { QStringLiteral("emoji/noto_host"), QStringLiteral("emoji/cdn_host") })
                if (!settings.set(key, http.baseUrl()))
                    return;
            DeploymentSettings::setInstance(settings);
            ready = true;
        }
    };

    std::unique_ptr<ManualTimeSource> _clock;
    std::unique_ptr<EmojiRemoteImages> _images;
};

WL_TEST_MAIN(TestEmojiChainImage)
#include "tst_emoji_chain_image.moc"
