// The now-playing strip drawn by the real QML in a window, in the dark bar
// of the radio channel and on the theme's surface: a DJ on air with a long
// song scrolling, the automated DJ with a short one, and the first status
// loading with its spinner, in "Oscuro" and "Claro". The strips join the
// application's interface tick only while their text moves and leave it
// when they go. Saved into the build tree's artifacts folder to be looked
// at.

#include "../../providers/scope_fixture.h"
#include "models/tessaly_radio_status.h"
#include "qml_test_engine.h"
#include "screens/radio/now_playing_marquee_state.h"
#include "screenshot_saver.h"
#include "services/shared_ticker.h"
#include "test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>

#include <memory>

namespace {

const QSize kSize(312, 150);

QUrl stageUrl()
{
    QString dir = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
    dir = dir.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                        : dir + QStringLiteral("/tests/screens/radio");
    return QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("NowPlayingMarqueeStage.qml")));
}

QVariant statusOf(qint64 serverTime, const QString& nowPlaying, bool onAir)
{
    return QVariant::fromValue(
        DirudozEvuzeStatus(true, serverTime, std::nullopt, onAir, QString(), nowPlaying, false));
}

// Items made by a Loader are not QObject children of it: searched by the
// item tree.
QQuickItem* itemNamed(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

class TstNowPlayingMarqueeScreens : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        _fx = std::make_unique<ScopeFixture>();
        ProviderScope::setRoot(_fx->scope.get());
        _saver = std::make_unique<ScreenshotSaver>();
    }
    void cleanup()
    {
        _saver.reset();
        ProviderScope::setRoot(nullptr);
        _fx.reset();
        QVERIFY(qml_warnings::checkpoint());
    }

    void marquee_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("Oscuro") << QStringLiteral("Oscuro");
        QTest::newRow("Claro") << QStringLiteral("Claro");
    }
    void marquee()
    {
        QFETCH(QString, theme);
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QQuickView* view = _saver->load(kSize, stageUrl());
        QVERIFY(view);
        QObject* stage = view->rootObject();
        const auto strip = [view](const char* name) {
            QObject* marquee = itemNamed(view->contentItem(), QString::fromLatin1(name));
            return marquee ? qobject_cast<NowPlayingMarqueeState*>(
                       marquee->property("marqueeState").value<QObject*>())
                           : nullptr;
        };
        const auto saved = [&](const QString& scene) {
            QVERIFY(_saver->settle());
            const QString path = _saver->save(QStringLiteral("now-playing-marquee"), scene, theme);
            QVERIFY(!path.isEmpty() && QFileInfo::exists(path));
        };
        SharedTicker& ticker = SharedTicker::ui();

        // A DJ on air and a song far wider than the strip: it scrolls.
        stage->setProperty("liveDjName", QStringLiteral("Marta"));
        stage->setProperty("status",
                           statusOf(1000,
                                    QStringLiteral("Marta DJ - Sesión de los miércoles con clásicos del rock "
                                                   "<i>en español</i>"),
                                    true));
        QTRY_VERIFY(strip("darkMarquee") && strip("darkMarquee")->moving());
        QTRY_VERIFY(strip("themeMarquee")->moving());
        QVERIFY(strip("darkMarquee")->_isLive());
        QVERIFY(ticker.contains(strip("darkMarquee"), &NowPlayingMarqueeState::_onTick));
        // Measured after layout: the whole song's width, not the last text's.
        QVERIFY(_saver->settle());
        QVERIFY(strip("darkMarquee")->scrollDistance() > 300);
        _fx->clock.advance(SharedTicker::kUiPeriodMs * 30);
        QVERIFY(strip("darkMarquee")->scrollOffset() > 60);
        saved(QStringLiteral("live"));

        // The automated DJ with a song that fits: still, off the tick.
        stage->setProperty("liveDjName", QString());
        stage->setProperty("stationName", QStringLiteral("Rock"));
        stage->setProperty("status", statusOf(1010, QStringLiteral("Tema"), false));
        QTRY_VERIFY(!strip("darkMarquee")->listening());
        QTRY_VERIFY(!strip("themeMarquee")->listening());
        QVERIFY(!strip("darkMarquee")->_isLive());
        QCOMPARE(strip("darkMarquee")->scrollOffset(), 0.0);
        QVERIFY(!ticker.isRunning());
        saved(QStringLiteral("auto-dj"));

        // The first status loading: the spinner turns.
        stage->setProperty("status", QVariant());
        stage->setProperty("stationName", QStringLiteral("Tessaly Radio"));
        stage->setProperty("loadingStatus", true);
        QObject* spinner = itemNamed(view->contentItem(), QStringLiteral("nowPlayingSpinner"));
        QVERIFY(spinner);
        QTRY_VERIFY(spinner->property("visible").toBool());
        QCOMPARE(strip("darkMarquee")->text(), QStringLiteral("Tessaly Radio — cargando estado…"));
        saved(QStringLiteral("loading"));

        // Scrolling again, then the strips go: nothing stays on the tick.
        stage->setProperty("loadingStatus", false);
        stage->setProperty("stationSong", QStringLiteral("Una canción con un título larguísimo que no cabe entera"));
        QTRY_VERIFY(strip("darkMarquee")->listening());
        QVERIFY(ticker.isRunning());
        stage->setProperty("shown", false);
        QTRY_COMPARE(ticker.callbackCount(), 0);
        QVERIFY(!ticker.isRunning());
    }

private:
    std::unique_ptr<ScopeFixture> _fx;
    std::unique_ptr<ScreenshotSaver> _saver;
};

WL_TEST_ENTRY(argc, argv)
{
    ScreenshotSaver::prepareApplication();
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);
    TstNowPlayingMarqueeScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_now_playing_marquee_screens.moc"
