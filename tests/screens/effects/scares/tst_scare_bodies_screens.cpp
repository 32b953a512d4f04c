// The scare bodies in a real X window, each frozen at a telling moment of
// its run: the nun slamming in, the stare, a spider down the sidebar zone
// and a cockroach across the topic bar, the hand on the glass and the
// blackout's ember; taps end the stare and pass through the nun; under
// reduced motion a body stands still.

#include "../../../qml/shot_case.h"
#include "controls/screen_zones.h"
#include "providers/composer_preference_providers.h"
#include "screens/effects/scares/scare_bodies.h"
#include "test_main.h"

#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>

class TstScareBodiesScreens : public ShotCase {
    Q_OBJECT

    static QUrl stage()
    {
        const QString source = qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
        const QString dir = source.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                                             : source + QStringLiteral("/tests/screens/effects/scares");
        return QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("ScareBodiesStage.qml")));
    }
    ScareBodies* stageBodies()
    {
        QObject* stageItem = _saver->find(QStringLiteral("scareStage"));
        return stageItem ? qvariant_cast<ScareBodies*>(stageItem->property("bodies")) : nullptr;
    }
    // Every picture of the scare layer is loaded.
    static bool imagesReady(QQuickItem* item)
    {
        if (item->inherits("QQuickImage") && item->property("status").toInt() != 1 /* Ready */)
            return false;
        const auto children = item->childItems();
        return std::all_of(children.begin(), children.end(), [](QQuickItem* c) { return imagesReady(c); });
    }
    bool imagesReady()
    {
        auto* layer = qobject_cast<QQuickItem*>(_saver->find(QStringLiteral("scareBodiesLayer")));
        return layer && imagesReady(layer);
    }
    void settle()
    {
        QTRY_VERIFY(imagesReady());
        QTest::qWait(100);
    }

private slots:
    void bodies_data() { themeRows({ "Oscuro" }); }
    void bodies()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("scare"), theme);
        _fx->scope->read(reduceMotionProvider).setReduceMotion(false);
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QVERIFY(s.load(QSize(900, 600), stage()));
        ScareBodies* b = stageBodies();
        QVERIFY(b);
        b->setCoin([] { return false; });

        // The nun at 40 ms: slamming in, shaking, under the fading flash.
        b->setSeekMs(40);
        b->showNunSlam();
        settle();
        saved(QStringLiteral("nun-slam-flash"));
        // At 1700 ms: the last frame, close and still.
        b->setSeekMs(1700);
        settle();
        saved(QStringLiteral("nun-slam-close"));
        _fx->clock.advance(2600);
        QTRY_COMPARE(b->count(), 0);

        // The stare at 1000 ms, then at 1700 ms in its blink.
        b->setSeekMs(1000);
        b->showStare();
        settle();
        saved(QStringLiteral("stare"));
        b->setSeekMs(1700);
        QTest::qWait(50);
        QObject* blink = s.find(QStringLiteral("stareBlink"));
        QVERIFY(blink);
        QCOMPARE(blink->property("opacity").toDouble(), 1.0);
        _fx->clock.advance(3400);
        QTRY_COMPARE(b->count(), 0);

        // The hand on the glass at 1400 ms.
        b->setSeekMs(1400);
        b->showHandGlass();
        settle();
        saved(QStringLiteral("hand-glass"));
        _fx->clock.advance(3800);
        QTRY_COMPARE(b->count(), 0);

        // The blackout at 1000 ms, its ember glowing.
        b->setSeekMs(1000);
        b->showBlackout();
        settle();
        QObject* glow = s.find(QStringLiteral("blackoutGlow"));
        QVERIFY(glow);
        QVERIFY(glow->property("opacity").toDouble() > 0.05);
        saved(QStringLiteral("blackout-glow"));
        _fx->clock.advance(2100);
        QTRY_COMPARE(b->count(), 0);
    }

    // The critters over the chat, which shows through: both themes.
    void critters_data() { themeRows({ "Oscuro", "Claro" }); }
    void critters()
    {
        QFETCH(QString, theme);
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("scare"), theme);
        _fx->scope->read(reduceMotionProvider).setReduceMotion(false);
        QVERIFY(ScreenshotSaver::setTheme(*_fx->scope, theme));
        QVERIFY(s.load(QSize(900, 600), stage()));
        ScareBodies* b = stageBodies();
        QVERIFY(b);
        b->setCoin([] { return false; });

        // The spider a third of the way down the sidebar (no topic zone).
        QVERIFY(!ScreenZones::zone(ScreenZones::kTopic));
        QCOMPARE(ScreenZones::firstAvailable().value_or(QRectF()), QRectF(0, 56, 220, 544));
        b->setSeekMs(2900);
        b->showZoneCritter(false);
        settle();
        saved(QStringLiteral("spider-sidebar"));
        _fx->clock.advance(7600);
        QTRY_COMPARE(b->count(), 0);

        // With the topic bar shown, a cockroach crosses it.
        s.find(QStringLiteral("scareStage"))->setProperty("withTopic", true);
        QTRY_VERIFY(ScreenZones::zone(ScreenZones::kTopic));
        b->setSeekMs(1800);
        b->showZoneCritter(true);
        settle();
        saved(QStringLiteral("roach-topic"));
        _fx->clock.advance(4800);
        QTRY_COMPARE(b->count(), 0);
    }

    // The real chat screen reports its four strips; the topic bar comes
    // first, and the zones go with the screen.
    void chatScreenZones()
    {
        joinOrbelnetAsNube();
        QVERIFY(openChat(QStringLiteral("Oscuro")));
        for (const QString& name : { ScreenZones::kTopic, ScreenZones::kTopBar, ScreenZones::kInput,
                                     ScreenZones::kSidebar })
            QTRY_VERIFY2(ScreenZones::zone(name), qPrintable(name));
        const QRectF topBar = *ScreenZones::zone(ScreenZones::kTopBar);
        const QRectF topic = *ScreenZones::zone(ScreenZones::kTopic);
        const QRectF input = *ScreenZones::zone(ScreenZones::kInput);
        QCOMPARE(topBar.top(), 0.0);
        QVERIFY(topBar.height() > 0 && topBar.width() == kWide.width());
        QVERIFY(topic.top() >= topBar.bottom());
        QVERIFY(input.top() > topic.bottom());
        QCOMPARE(ScreenZones::firstAvailable().value_or(QRectF()), topic);
        _saver.reset();
        QTRY_VERIFY(!ScreenZones::firstAvailable());
    }

    // All five running at once on their animators: they draw side by side
    // without a warning and leave on the scope's clock.
    void running()
    {
        ScreenshotSaver& s = *_saver;
        _fx->scope->read(reduceMotionProvider).setReduceMotion(false);
        QVERIFY(s.load(QSize(600, 400), stage()));
        ScareBodies* b = stageBodies();
        QVERIFY(b);
        QVERIFY(b->animate());
        b->showNunSlam();
        b->showStare();
        b->showZoneCritter(true);
        b->showZoneCritter(false);
        b->showHandGlass();
        b->showBlackout();
        QCOMPARE(b->count(), 6);
        settle();
        QTest::qWait(300);
        _fx->clock.advance(7600);
        QTRY_COMPARE(b->count(), 0);
    }

    // Taps: the stare takes the tap and ends; the nun lets it through.
    void taps()
    {
        ScreenshotSaver& s = *_saver;
        QVERIFY(s.load(QSize(600, 400), stage()));
        ScareBodies* b = stageBodies();
        QVERIFY(b);
        auto* stageItem = qobject_cast<QQuickItem*>(s.find(QStringLiteral("scareStage")));
        QVERIFY(stageItem);
        QQuickWindow* window = stageItem->window();
        QVERIFY(window);

        b->setSeekMs(1000);
        b->showNunSlam();
        settle();
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(300, 200));
        QCOMPARE(b->count(), 1);

        b->showStare();
        QCOMPARE(b->count(), 2);
        settle();
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(300, 200));
        QTRY_COMPARE(b->count(), 1);
        QCOMPARE(b->data(b->index(0), ScareBodies::KindRole).toString(), QStringLiteral("nunSlam"));
    }

    // Under reduced motion the nun stands still: no flash, no shake, the
    // last frame, whenever it is looked at.
    void reducedMotion()
    {
        ScreenshotSaver& s = *_saver;
        const auto saved = saverFor(QStringLiteral("scare"), QStringLiteral("Oscuro"));
        _fx->scope->read(reduceMotionProvider).setReduceMotion(true);
        QVERIFY(s.load(QSize(900, 600), stage()));
        ScareBodies* b = stageBodies();
        QVERIFY(b);
        QVERIFY(!b->animate());
        b->showNunSlam();
        settle();
        QVERIFY(s.find(QStringLiteral("nunFlash")) && s.find(QStringLiteral("nunFrame3")));
        QCOMPARE(s.find(QStringLiteral("nunFlash"))->property("opacity").toDouble(), 0.0);
        QCOMPARE(s.find(QStringLiteral("nunFrame3"))->property("opacity").toDouble(), 1.0);
        QCOMPARE(s.find(QStringLiteral("nunFrame0"))->property("opacity").toDouble(), 0.0);
        saved(QStringLiteral("nun-slam-reduced-motion"));
        _fx->clock.advance(2600);
        QTRY_COMPARE(b->count(), 0);
    }
};

WL_SHOTS_MAIN(TstScareBodiesScreens)
#include "tst_scare_bodies_screens.moc"
