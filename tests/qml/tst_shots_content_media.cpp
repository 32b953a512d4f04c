// Screenshots, rendered from the real QML into the build tree's artifacts
// folder for a person to look at. What the message rows show of links and media: link previews, image
// boxes, media previews.

#include "shot_case.h"
#include "test_main.h"

// Renders link previews, image boxes and media previews from the real QML and saves a picture of
// each state, once per theme row. Both tests start a local HTTPS server, route generated files on
// it and install settings that admit its address and the test CA before anything is fetched. The
// first loads a bare stage and sets its "pieces" property directly; the second sends IRC lines
// through the engine into a chat screen. After each change the code waits for a named item to be
// visible, in places with a given property value, then settles the view and saves.
class TstShotsContentMedia : public ShotCase {
    Q_OBJECT

private slots:
    // Supplies the "theme" column that the test of the same name fetches, so that test runs from
    // the start for each theme listed here.
    void linkPreviewAndImageBox_data() { themeRows({ "Oscuro", "Claro" }); }

    // A message with a link preview card while the page loads and once it
    // came, then a picture in an image box, served by a local HTTPS server.
    void linkPreviewAndImageBox()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        FakeHttpServer http;
        QVERIFY2(http.listen(FakeHttpServer::Mode::Https), qPrintable(http.errorString()));
        // Edited as a copy: nothing changes for the rest of the program until setInstance()
        // installs it. That has to happen before the pieces are set, since they start the requests
        // that need the test CA and the allowed local address.
        DeploymentSettings settings = DeploymentSettings::instance();
        QVERIFY(settings.set(QStringLiteral("tls/extra_ca_bundle"), TestCa::instance().caCertPath()));
        QVERIFY(settings.set(QStringLiteral("remote/allowed_local_hosts"), http.address().toString()));
        DeploymentSettings::setInstance(settings);
        const auto picture = [](int width, int height, QColor top, QColor bottom, QColor sun) {
            QImage image(width, height, QImage::Format_ARGB32);
            for (int y = 0; y < height; ++y) {
                // Runs from 0 at the top row to just under 1 at the last one: with a height of
                // 420, row 210 gives 0.5 and row 419 gives about 0.998. The cast matters, as an
                // integer division would give 0 for every row and a flat colour.
                const double t = double(y) / height;
                // Blends each channel on its own. For the cover picture red goes from 0x1E (30) to
                // 0xF2 (242), so halfway down it is 30 + 0.5 * 212 = 136.
                const QColor c = QColor::fromRgbF(top.redF() + t * (bottom.redF() - top.redF()),
                                                  top.greenF() + t * (bottom.greenF() - top.greenF()),
                                                  top.blueF() + t * (bottom.blueF() - top.blueF()));
                for (int x = 0; x < width; ++x)
                    image.setPixelColor(x, y, c);
            }
            // The disc's radius follows the height: 420 / 5 = 84. Squared distances are compared,
            // so no root is needed, and the edge itself is left out: 83 pixels from the centre
            // gives 6889, below 7056, while 84 gives 7056 and keeps the gradient.
            const int r = height / 5;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    if ((x - width / 2) * (x - width / 2) + (y - height / 2) * (y - height / 2) < r * r)
                        image.setPixelColor(x, y, sun);
            // The buffer writes straight into this array, so the PNG is complete as soon as save()
            // returns.
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            return FakeHttpServer::Response::bytes(png, "image/png");
        };
        // The picture is named by a path without a host, so it has to be resolved against the
        // page's own address to reach the "/img/portada.png" route below.
        FakeHttpServer::Response page = FakeHttpServer::Response::bytes(
            "<html><head>"
            "<meta property=\"og:title\" content=\"La tertulia del martes vuelve a la plaza mayor con música en directo\">"
            "<meta property=\"og:description\" content=\"Vecinos y visitantes se reúnen cada semana para charlar, "
            "escuchar música y compartir la merienda. Este martes, además, habrá un pequeño mercado de libros.\">"
            "<meta property=\"og:image\" content=\"/img/portada.png\">"
            "<meta property=\"og:site_name\" content=\"Noticias de Orbelnet\">"
            "</head></html>",
            "text/html; charset=utf-8");
        // Answered late enough for the loading row to be seen.
        page.delayMs = 1500;
        http.route("GET", QStringLiteral("/noticias/tertulia"), page);
        http.route("GET", QStringLiteral("/img/portada.png"), picture(800, 420, QColor(0x1E, 0x3C, 0x72), QColor(0xF2, 0x9E, 0x4C), QColor(0xFF, 0xE0, 0x82)));
        http.route("GET", QStringLiteral("/fotos/atardecer.png"), picture(640, 420, QColor(0x2C, 0x3E, 0x50), QColor(0xE6, 0x7E, 0x22), QColor(0xF1, 0xC4, 0x0F)));

        // The stage holds no messages of its own: what it shows is decided by the "pieces" lists
        // set further down.
        QVERIFY(s.load(QSize(520, 620), stageUrl(QStringLiteral("LinkPreviewStage.qml"))));
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        // Network pictures under the same rules as in the application.
        class RemoteImages final : public QQmlNetworkAccessManagerFactory {
        public:
            // Qt may call this from more than one thread, so a new manager is made for each call
            // and belongs to the parent passed in.
            QNetworkAccessManager* create(QObject* parent) override { return new RemoteContentAccessManager(nullptr, parent); }
        };
        // Static because the engine keeps just the pointer and does not own the factory. A failed
        // check returns from the test before the reset at its end, and the object must still exist
        // then.
        static RemoteImages images;
        // Called for its effect, the result is not used: the trust is read on this thread, after
        // the new settings are installed and before a picture is asked for.
        trustedTlsConfiguration();
        s.view()->engine()->setNetworkAccessManagerFactory(&images);
        QObject* content = s.find(QStringLiteral("stageContent"));
        QVERIFY(content);
        // The pieces' views are made by loaders: found through the items.
        const std::function<QQuickItem*(QQuickItem*, const QString&)> inItems = [&](QQuickItem* item, const QString& name) -> QQuickItem* {
            // Depth first, parent before children, and the first match wins whether or not it is
            // visible. The lambda is held in a std::function so that it can call itself.
            if (item->objectName() == name)
                return item;
            for (QQuickItem* child : item->childItems())
                if (QQuickItem* found = inItems(child, name))
                    return found;
            return nullptr;
        };
        // Searches anew at each call, as the loaders make and drop items when the pieces change. A
        // hidden first match counts as not shown, even if a later item has the same name.
        const auto shown = [&](const QString& name) {
            QQuickItem* item = inItems(s.view()->contentItem(), name);
            return item && item->isVisible() ? item : nullptr;
        };
        const QString link = http.baseUrl() + QStringLiteral("/noticias/tertulia");
        const QVariantMap text { { QStringLiteral("kind"), QStringLiteral("text") },
                                 { QStringLiteral("styled"), QStringLiteral("¿Os venís el martes? ") + link } };
        // The stage gets finished pieces, so the link appears twice: inside the styled text and as
        // the address of the preview piece.
        const QVariantMap preview { { QStringLiteral("kind"), QStringLiteral("linkPreview") }, { QStringLiteral("address"), link } };
        content->setProperty("pieces", QVariantList { text, preview });
        QTRY_VERIFY(shown(QStringLiteral("linkPreviewLoading")));
        QVERIFY(s.settle());
        saved(QStringLiteral("link-preview"), QStringLiteral("loading"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("linkPreviewCard")), 10'000);
        // The card can be visible before its picture is decoded, hence the wait for status 1
        // (Image.Ready). The first call guards the second, which would otherwise read a property
        // through null.
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("linkPreviewImage"))
                                     && shown(QStringLiteral("linkPreviewImage"))->property("status").toInt() == 1,
                                 10'000);
        QVERIFY(s.settle());
        saved(QStringLiteral("link-preview"), QStringLiteral("loaded"));

        const QString photo = http.baseUrl() + QStringLiteral("/fotos/atardecer.png");
        const QVariantMap caption { { QStringLiteral("kind"), QStringLiteral("text") },
                                    { QStringLiteral("styled"), QStringLiteral("El atardecer de ayer desde el puerto") } };
        // The photo is 640 by 420, larger than the 300 by 300 allowed here, so the shot shows the
        // limits at work.
        const QVariantMap box { { QStringLiteral("kind"), QStringLiteral("imageBox") }, { QStringLiteral("address"), photo }, { QStringLiteral("maxWidth"), 300 }, { QStringLiteral("maxHeight"), 300 }, { QStringLiteral("decodeWidth"), 1200 } };
        // Replaces the whole list, so the text and preview of the first part are gone from the
        // next shot.
        content->setProperty("pieces", QVariantList { caption, box });
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("imageBoxPicture")), 10'000);
        QVERIFY(s.settle());
        saved(QStringLiteral("image-box"), QStringLiteral("loaded"));
        // Detaches the factory, so the engine makes its network managers by default again.
        s.view()->engine()->setNetworkAccessManagerFactory(nullptr);
    }

    void chatMediaPreviews_data() { themeRows({ "Oscuro", "Claro" }); }

    // Media named in messages, served by a local HTTPS server: an image, a
    // GIF, a video's first frame and a voice clip's row.
    void chatMediaPreviews()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);
        // Checked first, so that a missing test certificate fails here and not as a timeout on
        // some picture later.
        QVERIFY(TestCa::instance().isValid());
        FakeHttpServer media;
        QVERIFY2(media.listen(FakeHttpServer::Mode::Https), qPrintable(media.errorString()));
        QImage picture(240, 160, QImage::Format_RGB32);
        picture.fill(QColor(0x4A, 0x90, 0xE2));
        // Centre (120, 80), radius 50: a pixel 49 to the side gives 2401, below 2500, and is
        // painted; one 50 away is not.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if ((x - 120) * (x - 120) + (y - 80) * (y - 80) < 50 * 50)
                    picture.setPixelColor(x, y, QColor(0xFF, 0xC1, 0x07));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        media.route("GET", "/fotos/sol.png", FakeHttpServer::Response::bytes(png, "image/png"));
        media.route("GET", "/fotos/baile.gif",
                    FakeHttpServer::Response::bytes(
                        test_gif::make({ { QColor(0xE9, 0x1E, 0x63), 400 }, { QColor(0x4C, 0xAF, 0x50), 400 } }, 40, 30),
                        "image/gif"));
        // Both frames have the same colour, so the shot looks the same whichever of them is shown.
        media.route("GET", "/video/playa.avi",
                    FakeHttpServer::Response::bytes(
                        test_media::mjpegAvi({ QColor(0x26, 0xA6, 0x9A), QColor(0x26, 0xA6, 0x9A) }, 320, 180),
                        "video/x-msvideo"));
        // Voice clips live under the file host's "/audio/" (this one is WAV
        // inside, whatever its name says; the player reads what it gets).
        media.route("GET", "/audio/saludo.webm", FakeHttpServer::Response::bytes(test_media::wav(12'000), "audio/wav"));

        joinOrbelnetAsNube();
        DeploymentSettings settings = DeploymentSettings::instance();
        // Besides access and trust, the server is named as the file host, which the voice clip's
        // "/audio/" address depends on. The chain stops at the first setting refused.
        QVERIFY(settings.set(QStringLiteral("remote/allowed_local_hosts"), media.address().toString())
                && settings.set(QStringLiteral("tls/extra_ca_bundle"), TestCa::instance().caCertPath())
                && settings.set(QStringLiteral("hosts/files"), media.baseUrl()));
        DeploymentSettings::setInstance(settings);
        // Read the trust once here, so the image thread finds it ready.
        trustedTlsConfiguration();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);
        const auto from = [this](const QString& nick, const QString& text) {
            // Builds a raw line, such as ":Lirio!u@h PRIVMSG #orbelnet :hola", so the text takes
            // the same way in as one from the network. Both places are filled in one arg() call,
            // so a "%1" inside the text would stay as it is.
            _fx->engine().handleIncomingLine(QStringLiteral(":%1!u@h PRIVMSG #orbelnet :%2").arg(nick, text));
        };
        from(QStringLiteral("Lirio"), QStringLiteral("Mirad: %1/fotos/sol.png").arg(media.baseUrl()));
        // Each preview as a person sees it once it loaded: the picture, the
        // GIF's first frame, the video's first frame. Rows are delegates:
        // looked for in the item tree.
        const auto shown = [&s](const char* name, const char* key, const QVariant& value) {
            std::function<bool(QQuickItem*)> walk = [&](QQuickItem* item) {
                // An item without this property gives an invalid value, which reads as 0; the
                // status asked for is 1, so it cannot match by accident.
                const QVariant has = item->property(key);
                // Enumerations (an image's status) compare as numbers.
                const bool same = value.typeId() == QMetaType::Int ? has.toInt() == value.toInt() : has == value;
                // A match needs name, visibility and value together. The walk goes on past an item
                // that fails one of them, because several rows can hold items of the same name.
                if (item->objectName() == QLatin1String(name) && item->isVisible() && same)
                    return true;
                for (QQuickItem* child : item->childItems())
                    if (walk(child))
                        return true;
                return false;
            };
            return walk(s.view()->contentItem());
        };
        QTRY_VERIFY_WITH_TIMEOUT(shown("mediaImage", "status", 1 /* Ready */), 10000);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-media"), QStringLiteral("image"));

        // A tap on the picture opens its full-screen page; the back arrow
        // closes it.
        const auto tap = [&s](const char* name) {
            std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* at) -> QQuickItem* {
                if (at->objectName() == QLatin1String(name) && at->isVisible())
                    return at;
                for (QQuickItem* child : at->childItems())
                    if (QQuickItem* found = walk(child))
                        return found;
                return nullptr;
            };
            QQuickItem* item = walk(s.view()->contentItem());
            // Reported to the caller, so a tap on something not shown fails the test there.
            if (!item)
                return false;
            // Clicks the middle of the item, converted from its own coordinates to the window's:
            // for an item of 240 by 160 placed at (60, 200), that is (180, 280).
            QTest::mouseClick(s.view(), Qt::LeftButton, {},
                              item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
            return true;
        };
        QVERIFY(tap("mediaImage"));
        QTRY_VERIFY_WITH_TIMEOUT(shown("mediaImagePageStill", "status", 1 /* Image.Ready */), 10000);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-media"), QStringLiteral("image-page"));
        QVERIFY(tap("mediaImagePageBack"));
        // The page must be gone before the test goes on, or it would cover the rows that are
        // looked at next.
        QTRY_VERIFY(!shown("mediaImagePageBar", "visible", true));

        // The three boxes do not fit the list together: the still picture
        // scrolls up out of view.
        from(QStringLiteral("Bruma"), QStringLiteral("%1/fotos/baile.gif").arg(media.baseUrl()));
        from(QStringLiteral("Lirio"), QStringLiteral("%1/video/playa.avi").arg(media.baseUrl()));
        QTRY_VERIFY(chat->messageArea()->rows()->rowCount() >= 3);
        // GIF frames are decoded on the scope's (manual) clock.
        for (int i = 0; i < 500 && !shown("mediaGif", "hasFrame", true); ++i) {
            // Two things have to move: the manual clock, for the decoding, and the event loop, for
            // the download. At 20 ms a round, 500 rounds give up after about ten seconds.
            _fx->clock.fireDue();
            QTest::qWait(20);
        }
        // The loop also ends when its rounds run out, so the frame is checked once more.
        QVERIFY(shown("mediaGif", "hasFrame", true));
        QTRY_VERIFY_WITH_TIMEOUT(shown("mediaVideoPicture", "hasFrame", true), 10000);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-media"), QStringLiteral("gif-video"));

        // A tap on the video box opens its full-screen page.
        QVERIFY(tap("mediaVideoBox"));
        QTRY_VERIFY_WITH_TIMEOUT(shown("mediaVideoPagePicture", "hasFrame", true), 10000);
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-media"), QStringLiteral("video-page"));
        QVERIFY(tap("mediaVideoPageBack"));
        QTRY_VERIFY(!shown("mediaVideoPageBar", "visible", true));

        from(QStringLiteral("Bruma"), QStringLiteral("%1/audio/saludo.webm").arg(media.baseUrl()));
        // Both times are still zero: nothing taps the row, so the shot is of a clip that has not
        // been started.
        QTRY_VERIFY(shown("mediaAudioTime", "text", QStringLiteral("0:00 / 0:00")));
        QVERIFY(s.settle());
        saved(QStringLiteral("chat-media"), QStringLiteral("voice"));
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file and
// not in a header.
WL_SHOTS_MAIN(TstShotsContentMedia)
#include "tst_shots_content_media.moc"
