// The zones the critters crawl along: the half-pixel rule that keeps a part
// rebuilt in place from rewriting its zone, the order in which zones are
// offered (an empty one skipped), the top strip when none is known, and a
// reporter following its part, its name and its own end.

#include "controls/screen_zones.h"
#include "controls/zone_reporter.h"
#include "test_main.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

// Checks the shared registry of window rectangles behind ScreenZones, first through its static
// calls, then through ZoneReporter, which writes to it for a QQuickItem. The registry outlives a
// single test, so init() and cleanup() empty it around each test function and data row; otherwise
// a zone left by one row could change what firstAvailable() gives in the next. Counting the
// changed signal tells a real write from an ignored one.
class TstGloamtideZones : public QObject {
    Q_OBJECT

    static void clear()
    {
        // A name that a test reports has to be in this list, or its zone survives into the next
        // row; "other" is here for the unknown-name row below.
        for (const QString& name : { ScreenZones::kTopic, ScreenZones::kTopBar, ScreenZones::kInput,
                                     ScreenZones::kSidebar, QStringLiteral("other") })
            ScreenZones::forget(name);
    }

private slots:
    void init() { clear(); }
    void cleanup() { clear(); }

    void halfPixelRule_data()
    {
        QTest::addColumn<QRectF>("second");
        QTest::addColumn<bool>("replaced");
        const QRectF first(10, 20, 300, 40);
        QTest::newRow("same") << first << false;
        QTest::newRow("left 0.4") << first.translated(0.4, 0) << false;
        QTest::newRow("top -0.4") << first.translated(0, -0.4) << false;
        // x, y, width and height are each compared alone: the right edge moves from 310 to 310.98,
        // yet the old zone stays because no single value differs by half a pixel.
        QTest::newRow("all four by 0.49") << QRectF(10.49, 20.49, 300.49, 40.49) << false;
        // The limit itself counts as a change: 10.5 against 10 replaces the zone, while 10.4 above
        // does not.
        QTest::newRow("left 0.5") << first.translated(0.5, 0) << true;
        QTest::newRow("top -0.5") << first.translated(0, -0.5) << true;
        QTest::newRow("width 0.5") << QRectF(10, 20, 300.5, 40) << true;
        QTest::newRow("height -0.6") << QRectF(10, 20, 300, 39.4) << true;
    }
    void halfPixelRule()
    {
        QFETCH(QRectF, second);
        QFETCH(bool, replaced);
        const QRectF first(10, 20, 300, 40);
        ScreenZones::report(ScreenZones::kTopic, first);
        // The spy starts after the first report, so its count covers the second one alone.
        QSignalSpy changed(&ScreenZones::instance(), &ScreenZones::changed);
        ScreenZones::report(ScreenZones::kTopic, second);
        QCOMPARE(*ScreenZones::zone(ScreenZones::kTopic), replaced ? second : first);
        QCOMPARE(changed.count(), replaced ? 1 : 0);
    }

    void firstAvailable_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QRectF>>("rects");
        QTest::addColumn<QString>("expected"); // empty: none
        const QRectF some(0, 0, 100, 30);
        QTest::newRow("nothing reported") << QStringList {} << QList<QRectF> {} << QString();
        // Rank decides, not the order of reporting: the sidebar comes in first and the topic still
        // wins. The shifts by 1 and 2 make the three rectangles differ, so the result shows which
        // one was picked.
        QTest::newRow("topic first") << QStringList { "sidebar", "topic", "topbar" }
                                     << QList<QRectF> { some, some.translated(1, 0), some.translated(2, 0) }
                                     << "topic";
        QTest::newRow("zero-width topic skipped")
            << QStringList { "topic", "topbar" } << QList<QRectF> { QRectF(0, 0, 0, 30), some } << "topbar";
        QTest::newRow("zero-height top bar skipped")
            << QStringList { "topbar", "input" } << QList<QRectF> { QRectF(0, 0, 100, 0), some } << "input";
        QTest::newRow("only the sidebar") << QStringList { "sidebar" } << QList<QRectF> { QRectF(0, 56, 220, 600) }
                                          << "sidebar";
        QTest::newRow("unknown names ignored") << QStringList { "other" } << QList<QRectF> { some } << QString();
        // One zero side is enough to be empty: the second rectangle has a width of 10 but no
        // height.
        QTest::newRow("all empty") << QStringList { "topic", "sidebar" }
                                   << QList<QRectF> { QRectF(0, 0, 0, 0), QRectF(5, 5, 10, 0) } << QString();
    }
    void firstAvailable()
    {
        QFETCH(QStringList, names);
        QFETCH(QList<QRectF>, rects);
        QFETCH(QString, expected);
        for (int i = 0; i < names.size(); ++i)
            ScreenZones::report(names.at(i), rects.at(i));
        const std::optional<QRectF> got = ScreenZones::firstAvailable();
        if (expected.isEmpty()) {
            QVERIFY(!got);
        } else {
            QVERIFY(got);
            // expected must be one of the row's names, since its index picks the rectangle to
            // compare with.
            QCOMPARE(*got, rects.at(names.indexOf(expected)));
        }
    }

    void topFallback()
    {
        QCOMPARE(ScreenZones::topFallback(1024), QRectF(0, 0, 1024, 56));
        // The second argument makes the strip taller without moving its top: 44 + 56 gives 100.
        QCOMPARE(ScreenZones::topFallback(390, 44), QRectF(0, 0, 390, 100));
    }

    void forgetAbsentIsQuiet()
    {
        QSignalSpy changed(&ScreenZones::instance(), &ScreenZones::changed);
        ScreenZones::forget(ScreenZones::kInput);
        QCOMPARE(changed.count(), 0);
        ScreenZones::report(ScreenZones::kInput, QRectF(0, 0, 10, 10));
        ScreenZones::forget(ScreenZones::kInput);
        QVERIFY(!ScreenZones::zone(ScreenZones::kInput));
        // One signal for the report and one for the forget that removed something; the first
        // forget added none.
        QCOMPARE(changed.count(), 2);
    }

    // A reporter keeps its part's window rectangle under its name: it
    // follows the part and its parent, hands the zone over when renamed,
    // forgets it while the part is hidden and when it goes away.
    void reporterFollowsItsPart()
    {
        QQuickWindow window;
        auto* holder = new QQuickItem(window.contentItem());
        holder->setPosition(QPointF(100, 50));
        auto* part = new QQuickItem(holder);
        part->setPosition(QPointF(20, 10));
        part->setSize(QSizeF(300, 40));

        auto* reporter = new ZoneReporter(part);
        // The QML engine makes the classBegin() and componentComplete() calls for an item it
        // builds; this reporter is created in C++, so the test makes them itself.
        reporter->classBegin();
        reporter->setZone(ScreenZones::kTopic);
        reporter->componentComplete();
        QCOMPARE(*ScreenZones::zone(ScreenZones::kTopic), QRectF(120, 60, 300, 40));

        part->setWidth(250);
        QCOMPARE(*ScreenZones::zone(ScreenZones::kTopic), QRectF(120, 60, 250, 40));
        // The parent moves: caught at the next measure (after a frame).
        holder->setPosition(QPointF(0, 0));
        reporter->measure();
        QCOMPARE(*ScreenZones::zone(ScreenZones::kTopic), QRectF(20, 10, 250, 40));

        reporter->setZone(ScreenZones::kInput);
        QVERIFY(!ScreenZones::zone(ScreenZones::kTopic));
        QCOMPARE(*ScreenZones::zone(ScreenZones::kInput), QRectF(20, 10, 250, 40));

        part->setVisible(false);
        QVERIFY(!ScreenZones::zone(ScreenZones::kInput));
        // Showing the part again is enough to bring the zone back, with no measure() call.
        part->setVisible(true);
        QVERIFY(ScreenZones::zone(ScreenZones::kInput));

        delete reporter;
        QVERIFY(!ScreenZones::zone(ScreenZones::kInput));
    }

    // Two reporters under one name: the later report wins, and either one
    // going away forgets the name.
    void twoReportersOneName()
    {
        QQuickWindow window;
        auto* a = new QQuickItem(window.contentItem());
        a->setSize(QSizeF(100, 40));
        auto* b = new QQuickItem(window.contentItem());
        b->setPosition(QPointF(0, 300));
        b->setSize(QSizeF(100, 40));
        // The part at the top reports first and the one at y 300 second, so top() tells whose
        // rectangle is stored.
        auto* first = new ZoneReporter(a);
        first->setZone(ScreenZones::kTopBar);
        first->componentComplete();
        auto* second = new ZoneReporter(b);
        second->setZone(ScreenZones::kTopBar);
        second->componentComplete();
        QCOMPARE(ScreenZones::zone(ScreenZones::kTopBar)->top(), 300.0);
        delete first;
        // The stored rectangle was the second reporter's, yet it goes: forgetting works by name,
        // whoever wrote last.
        QVERIFY(!ScreenZones::zone(ScreenZones::kTopBar));
        delete second;
    }
};

WL_TEST_MAIN(TstGloamtideZones)
#include "tst_gloamtide_zones.moc"
