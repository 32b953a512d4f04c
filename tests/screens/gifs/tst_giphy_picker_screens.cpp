// The GIF picker as a person sees it under the composer of the chat screen,
// in a real X window, against a local HTTPS stand-in for the GIF search API:
// waiting for a search text, searching, the hits, "Sin resultados", and,
// opened again on a deployment without a key, "Búsqueda de GIFs no
// disponible". Reopening starts afresh.

#include "../../qml/shot_case.h"
#include "screens/gifs/giphy_picker_state.h"
#include "services/shared_ticker.h"
#include "test_main.h"
#include "window_fixture.h"

namespace {

const QString kKey = QStringLiteral("Ab12Cd34Ef56Gh78Ij90Kl12Mn34Op56");

// 24 hits whose thumbnails are small GIFs of the stand-in itself.
QByteArray hitsAnswer(const FakeHttpServer& http)
{
    // Each hit after the first brings its own leading comma, so the joined text stays a valid JSON
    // array: g0 starts with a brace, g1 with a comma and a brace. The declared 240 by 200 is the
    // 1.2 ratio checked on the cells later.
    QByteArray data;
    for (int i = 0; i < 24; ++i) {
        const QByteArray base = http.baseUrl().toUtf8() + "/media/" + QByteArray::number(i);
        data += (i ? "," : "") + QByteArray("{\"id\":\"g") + QByteArray::number(i)
            + "\",\"images\":{\"fixed_height\":{\"url\":\"" + base + "/200.gif\",\"width\":\"240\",\"height\":\"200\"},"
            + "\"original\":{\"url\":\"" + base + "/giphy.gif\"}}}";
    }
    return "{\"data\":[" + data + "]}";
}

} // namespace

// One slot walks the picker through its states in a fixed order, once per theme. The stages lean
// on each other: the request count at the end covers all the searches before it, so a stage added
// or moved changes that number.
class TstGiphyPickerScreens : public ShotCase {
    Q_OBJECT

    GiphyPickerState* pickerState() const
    {
        // Looked up anew on each call, because closing the panel removes the item and reopening
        // makes another. Don't keep the pointer across a close; it is null while no picker exists.
        QObject* picker = _saver->find(QStringLiteral("gifPicker"));
        return picker ? qobject_cast<GiphyPickerState*>(picker->property("picker").value<QObject*>()) : nullptr;
    }
    bool shows(const QString& objectName) const
    {
        // False for an item that doesn't exist as well as for a hidden one, so a negated check
        // can't tell the two apart.
        const QObject* item = _saver->find(objectName);
        return item && item->property("visible").toBool();
    }

private slots:
    void picker_data() { themeRows({ "Claro", "Oscuro" }); }
    void picker()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("gif-picker"), theme);

        // The search API's stand-in: slow hits for "gatos", none for the rest.
        FakeHttpServer api;
        QVERIFY(TestCa::instance().isValid());
        QVERIFY(api.listen(FakeHttpServer::Mode::Https));
        // Built after listen(), as every address in it starts with the server's base URL. The
        // route below holds it by reference, so it has to stay alive while searches are answered.
        const QByteArray hits = hitsAnswer(api);
        api.route("GET", GiphyService::kPath, [&hits](const FakeHttpServer::Request& r) {
            if (r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded) != QLatin1String("gatos"))
                return FakeHttpServer::Response::json("{\"data\":[]}");
            FakeHttpServer::Response answer = FakeHttpServer::Response::json(hits);
            // Holds the answer back so that the loading state lasts through its checks and its
            // picture.
            answer.delayMs = 1'000;
            return answer;
        });
        const QList<QColor> colours { QColor(0xE5, 0x73, 0x73), QColor(0x64, 0xB5, 0xF6), QColor(0x81, 0xC7, 0x84),
                                      QColor(0xFF, 0xD5, 0x4F) };
        // Two frames per GIF, with colours wrapping round the list of four: number 3 takes the
        // last colour, then the first. The count has to match hitsAnswer(), or some thumbnails
        // would have no route.
        for (int i = 0; i < 24; ++i)
            api.route("GET", QStringLiteral("/media/%1/200.gif").arg(i),
                      FakeHttpServer::Response::bytes(test_gif::make({ { colours[i % 4], 200 }, { colours[(i + 1) % 4], 200 } }, 12, 10),
                                                      "image/gif"));

        ScriptedIrcServer server;
        QVERIFY(server.listen());
        QVERIFY(connectNube(server));
        // A working copy: the values take effect only through setInstance(). The same copy is
        // changed again further down for the stage without a key.
        DeploymentSettings settings = DeploymentSettings::instance();
        QVERIFY(settings.set(QStringLiteral("tls/extra_ca_bundle"), TestCa::instance().caCertPath()));
        QVERIFY(settings.set(QStringLiteral("hosts/gif_search"), api.baseUrl()));
        QVERIFY(settings.set(QStringLiteral("gif/api_key"), kKey));
        QVERIFY(settings.set(QStringLiteral("remote/allowed_local_hosts"), api.address().toString()));
        DeploymentSettings::setInstance(settings);
        joinOrbelnetAsNube();
        ChatScreenState* chat = openChat(theme);
        QVERIFY(chat);

        chat->setShowGifPicker(true);
        QTRY_VERIFY(shows(QStringLiteral("gifPicker")));
        QVERIFY(pickerState());
        QVERIFY(shows(QStringLiteral("gifIdleText")));
        QVERIFY(!shows(QStringLiteral("gifClearButton")));
        QVERIFY(s.settle());
        saved(QStringLiteral("idle"));

        QObject* field = s.find(QStringLiteral("gifSearchField"));
        QVERIFY(field);
        // The whole word arrives as one change, so a single debounce starts. That wait runs on the
        // test's clock and would never end without the advance that follows.
        field->setProperty("text", QStringLiteral("gatos"));
        _fx->clock.advance(GiphyPickerState::kDebounceMs);
        QVERIFY(api.waitForRequests(1));
        QVERIFY(shows(QStringLiteral("gifLoading")));
        QVERIFY(shows(QStringLiteral("gifClearButton")));
        QVERIFY(s.settle());
        saved(QStringLiteral("loading"));

        QTRY_VERIFY_WITH_TIMEOUT(pickerState()->view() == GiphyPickerState::Results, 10'000);
        // The grid's cells are items of the view, not children of the window.
        auto* grid = qobject_cast<QQuickItem*>(s.find(QStringLiteral("gifGrid")));
        QVERIFY(grid && grid->isVisible());
        QCOMPARE(grid->property("count").toInt(), 24);
        // The count comes from the model, while the view creates its cells in its own time, hence
        // the wait for the first one.
        QTRY_VERIFY(WindowFixture::descendant(grid, QStringLiteral("gifResult_0")));
        // Cells 1.2 times as wide as high, to the pixel.
        const QQuickItem* cell = WindowFixture::descendant(grid, QStringLiteral("gifResult_0"));
        // The tolerance allows for rounding to whole pixels: a height half a pixel off shifts the
        // product by 0.6, which passes, while two pixels off gives 2.4 and fails.
        QVERIFY2(qAbs(cell->width() - cell->height() * 1.2) < 1.2, qPrintable(QStringLiteral("%1 x %2").arg(cell->width()).arg(cell->height())));
        // The thumbnails on screen play before the picture is taken.
        for (int i = 0; i < 6; ++i) {
            QQuickItem* shown = WindowFixture::descendant(grid, QStringLiteral("gifResult_%1").arg(i));
            QVERIFY(shown);
            // Every cell names its thumbnail the same, so the search starts from the cell and not
            // from the grid.
            const QQuickItem* thumbnail = WindowFixture::descendant(shown, QStringLiteral("gifThumbnail"));
            QVERIFY(thumbnail);
            // Frames are decoded on the picture tick, which runs on the
            // test's clock.
            QTRY_VERIFY_WITH_TIMEOUT((_fx->clock.advance(SharedTicker::kGifsPeriodMs),
                                      thumbnail->property("hasFrame").toBool()),
                                     10'000);
            QVERIFY(!thumbnail->property("broken").toBool());
        }
        QVERIFY(s.settle());
        saved(QStringLiteral("results"));

        // Any text but "gatos" gets an empty list from the route, and without the delay.
        field->setProperty("text", QStringLiteral("zzqx"));
        _fx->clock.advance(GiphyPickerState::kDebounceMs);
        QTRY_VERIFY(pickerState()->view() == GiphyPickerState::NoResults);
        QVERIFY(shows(QStringLiteral("gifNoResults")));
        QVERIFY(s.settle());
        saved(QStringLiteral("no-results"));

        // Closed and opened again: afresh.
        chat->setShowGifPicker(false);
        // Waits until the item is gone, not just hidden; otherwise the lookups after reopening
        // could still find the old panel with its text and hits.
        QTRY_VERIFY(!s.find(QStringLiteral("gifPicker")));
        chat->setShowGifPicker(true);
        QTRY_VERIFY(shows(QStringLiteral("gifPicker")));
        QCOMPARE(s.find(QStringLiteral("gifSearchField"))->property("text").toString(), QString());
        QCOMPARE(pickerState()->view(), GiphyPickerState::Idle);

        // A deployment without a key.
        chat->setShowGifPicker(false);
        QTRY_VERIFY(!s.find(QStringLiteral("gifPicker")));
        // Changed while the panel is closed, so the picker opened next is built under the new
        // settings.
        settings.set(QStringLiteral("gif/api_key"), QString());
        DeploymentSettings::setInstance(settings);
        chat->setShowGifPicker(true);
        QTRY_VERIFY(shows(QStringLiteral("gifUnavailable")));
        QVERIFY(!s.find(QStringLiteral("gifSearchField"))->property("enabled").toBool());
        QVERIFY(s.settle());
        saved(QStringLiteral("unavailable"));
        // The server also logs the thumbnail requests, so only those on the search path are
        // counted. Two are expected, "gatos" and "zzqx": neither reopening nor the picker without
        // a key may add one.
        const int asked = int(std::count_if(api.requests().cbegin(), api.requests().cend(), [](const auto& r) {
            return r.path == GiphyService::kPath;
        }));
        QCOMPARE(asked, 2);
        chat->setShowGifPicker(false);
        _fx->scope->read(connectionStatusProvider).set(false);
    }
};

WL_SHOTS_MAIN(TstGiphyPickerScreens)
#include "tst_giphy_picker_screens.moc"
