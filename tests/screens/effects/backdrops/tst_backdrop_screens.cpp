// The backdrops behind the messages and the topic line in a real X window:
// the idle clock at a known time, the ASCII banner, the two brand logos
// (Corvane's address unreachable: its broken-picture icon), and a long
// topic caught mid-scroll; in the dark and light themes.

#include "../../../qml/shot_case.h"
#include "config/deployment_settings.h"
#include "controls/topic_scroll_state.h"
#include "fake_http_server.h"
#include "providers/composer_preference_providers.h"
#include "services/shared_ticker.h"
#include "test_ca.h"
#include "test_main.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickView>

// Loads one QML stage, picks through its show property what is drawn, waits for the state under
// test and saves a picture of it, once per theme. Data rows supply the theme, and saverFor yields
// the function that stores each shot. The backdrop test serves a logo from a local HTTPS server,
// and installs the settings that name it before the stage loads. The idle clock and the scrolling
// topic follow the fixture's clock, so they move by the amounts a test advances.
class TstBackdropScreens : public ShotCase {
    Q_OBJECT

    static QUrl stage()
    {
        const QString source = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
        // Without the variable the stage is looked for beside this source file, which relies on
        // the path the compiler put into __FILE__.
        const QString dir = source.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                                             : source + QStringLiteral("/tests/screens/effects/backdrops");
        return QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("BackdropsStage.qml")));
    }
    static FakeHttpServer::Response logo(QColor ground, QColor mark)
    {
        QImage image(640, 320, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, so the margin of 40 around the rounded box must be
        // cleared to transparent first.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(ground);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(40, 40, 560, 240), 40, 40);
        p.setBrush(mark);
        p.drawEllipse(QPointF(320, 160), 90, 90);
        // Painting has to be finished before the image is encoded below.
        p.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return FakeHttpServer::Response::bytes(png, "image/png");
    }
    void show(const QString& what)
    {
        _saver->find(QStringLiteral("backdropsStage"))->setProperty("show", what);
    }

private slots:
    void backdrops_data() { themeRows({ "Oscuro", "Claro" }); }
    void backdrops()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);

        FakeHttpServer http;
        // Listening comes first, since the settings below are built from the server's address and
        // base URL.
        QVERIFY2(http.listen(FakeHttpServer::Mode::Https), qPrintable(http.errorString()));
        http.route("GET", QStringLiteral("/img/brand/lumenfall_logo.png"),
                   logo(QColor(0xF4, 0xB9, 0x42), QColor(0x3A, 0x2A, 0x6E)));
        // A changed copy: nothing takes effect until setInstance puts it in place.
        DeploymentSettings settings = DeploymentSettings::instance();
        QVERIFY(settings.set(QStringLiteral("tls/extra_ca_bundle"), TestCa::instance().caCertPath()));
        QVERIFY(settings.set(QStringLiteral("remote/allowed_local_hosts"), http.address().toString()));
        QVERIFY(settings.set(QStringLiteral("brand/lumenfall_logo"), http.baseUrl() + "/img/brand/lumenfall_logo.png"));
        // Nobody listens there: the network is out of reach.
        QVERIFY(settings.set(QStringLiteral("brand/corvane_logo"),
                             QStringLiteral("https://") + http.address().toString() + QStringLiteral(":9/c.jpg")));
        DeploymentSettings::setInstance(settings);

        // Set before the stage loads; from here the seconds shown change only through advance, as
        // 1000 ms takes 00:30 to 00:29.
        _fx->clock.setNowMs(QDateTime::fromString(QStringLiteral("2026-12-16T12:52:30Z"), Qt::ISODate)
                                .toMSecsSinceEpoch());
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QVERIFY(s.load(QSize(720, 480), stage()));

        // The idle clock at 12:52:30: one minute left, thirty seconds.
        QTRY_COMPARE(s.find(QStringLiteral("idleClockMinutes"))->property("text").toString(), QStringLiteral("1"));
        QCOMPARE(s.find(QStringLiteral("idleClockSeconds"))->property("text").toString(), QStringLiteral("00:30"));
        QVERIFY(s.find(QStringLiteral("idleClockState"))->property("ticking").toBool());
        _fx->clock.advance(1000);
        QTRY_COMPARE(s.find(QStringLiteral("idleClockSeconds"))->property("text").toString(),
                     QStringLiteral("00:29"));
        saved(QStringLiteral("idle-clock"), QStringLiteral("last-minute"));

        show(QStringLiteral("ascii"));
        // A hidden idle clock must stop ticking; it is checked at once, as the new value of show
        // has to take effect without waiting.
        QVERIFY(!s.find(QStringLiteral("idleClockState"))->property("ticking").toBool());
        QVERIFY(s.find(QStringLiteral("asciiBackground"))->property("visible").toBool());
        saved(QStringLiteral("backdrop"), QStringLiteral("ascii"));

        show(QStringLiteral("lumenfall"));
        QTRY_VERIFY(s.find(QStringLiteral("brandLogo"))->property("visible").toBool());
        QVERIFY(!s.find(QStringLiteral("asciiBackground"))->property("visible").toBool());
        saved(QStringLiteral("backdrop"), QStringLiteral("lumenfall"));

        show(QStringLiteral("corvane"));
        // A failed connection can take longer than the 5 seconds QTRY_VERIFY allows by default,
        // hence 15.
        QTRY_VERIFY_WITH_TIMEOUT(s.find(QStringLiteral("brandLogoBroken"))->property("visible").toBool(), 15000);
        QVERIFY(!s.find(QStringLiteral("brandLogo"))->property("visible").toBool());
        // With the spinner gone too, the scene shows a failure and not a load still under way.
        QVERIFY(!s.find(QStringLiteral("brandLogoSpinner"))->property("visible").toBool());
        saved(QStringLiteral("backdrop"), QStringLiteral("corvane-offline"));
    }

    void topic_data() { themeRows({ "Oscuro", "Claro" }); }
    void topic()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(theme);
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        // Scrolling depends on this preference, so it is turned off here and the last step turns
        // it on.
        _fx->scope->read(reduceMotionProvider).setReduceMotion(false);
        QVERIFY(s.load(QSize(520, 120), stage()));
        show(QStringLiteral("topic"));
        QObject* stageItem = s.find(QStringLiteral("backdropsStage"));
        QObject* line = s.find(QStringLiteral("topicScrollState"));
        QVERIFY(line);

        // A short topic stands centred and asks for no tick.
        stageItem->setProperty("topic", QStringLiteral("Bienvenidos a #orbelnet"));
        // Before the text is measured, scrolling being false would prove nothing about its width.
        QTRY_VERIFY(line->property("measured").toBool());
        QVERIFY(!line->property("scrolling").toBool());
        saved(QStringLiteral("topic"), QStringLiteral("standing"));

        // A long one scrolls: caught a third of the way through its cycle.
        stageItem->setProperty("topic",
                               QStringLiteral("Bienvenidos a #orbelnet · normas en www.orbelnet.net/normas · sed amables, "
                                              "no hagáis flood y pasadlo bien 🎉 · esta noche: trivial a las 22:00"));
        QTRY_VERIFY(line->property("scrolling").toBool());
        // Time moves one ticker period at a step instead of in one jump of 5 s. Integer division
        // rounds down: a period of 16 ms, say, would give 312 steps, or 4992 ms.
        for (int i = 0; i < 5000 / SharedTicker::kUiPeriodMs; ++i)
            _fx->clock.advance(SharedTicker::kUiPeriodMs);
        QVERIFY(line->property("scrollOffset").toReal() > 0);
        // Real time, not the fixture's clock: qWait runs the event loop, so pending scene updates
        // can be carried out.
        QTest::qWait(200);
        auto* strip = qobject_cast<QQuickItem*>(s.find(QStringLiteral("topicStrip")));
        QVERIFY(strip);
        // The strip moves left by the offset: 120 scrolled puts x at -120.
        QTRY_COMPARE(strip->x(), -line->property("scrollOffset").toReal());
        saved(QStringLiteral("topic"), QStringLiteral("mid-scroll"));

        // Reduced motion: the same topic still, cut with an ellipsis.
        _fx->scope->read(reduceMotionProvider).setReduceMotion(true);
        QTRY_VERIFY(!line->property("scrolling").toBool());
        QVERIFY(s.find(QStringLiteral("topicStanding"))->property("truncated").toBool());
        saved(QStringLiteral("topic"), QStringLiteral("reduced-motion"));
    }
};

WL_SHOTS_MAIN(TstBackdropScreens)
#include "tst_backdrop_screens.moc"
