// The backdrops behind the messages and the topic line, without a window:
// the idle clock's counts and ticking, the topic's measuring, overflow and
// scroll on the shared tick, and which backdrop each theme gets.

#include "../../../providers/scope_fixture.h"
#include "config/deployment_settings.h"
#include "controls/brand_backdrop_state.h"
#include "controls/idle_clock_state.h"
#include "controls/topic_scroll_state.h"
#include "providers/composer_preference_providers.h"
#include "screens/chat/timeline/message_area_state.h"
#include "services/shared_ticker.h"
#include "test_main.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Builds the state objects behind three backdrops directly and checks what they report, with no
// view involved. Time comes from the fixture's clock, which moves only when a test sets or
// advances it, so counts and scroll offsets can be compared with exact values. Pure rules are
// checked through static functions fed by data tables; ticking is checked by advancing the clock
// and reading the state again. Logo addresses depend on the process-wide deployment settings, so
// the cases that compare them install their own settings first and restore the previous ones
// afterwards.
qint64 utcMs(const char* iso)
{
    // The trailing Z in the strings makes them UTC, so the expected counts do not depend on the
    // time zone of the machine.
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// The delivered settings while it lives, then the ones before.
struct SettingsScope {
    // Initialised before the constructor body runs, so it holds the settings as they were before
    // setInstance replaces them.
    DeploymentSettings before = DeploymentSettings::instance();
    explicit SettingsScope(const DeploymentSettings& s) { DeploymentSettings::setInstance(s); }
    // Restoring in the destructor also covers a failed QCOMPARE, which returns from the test
    // early; otherwise the next case would run with these settings.
    ~SettingsScope() { DeploymentSettings::setInstance(before); }
};

} // namespace

// QTest runs each private slot as a case, and a slot with a matching _data slot once per row.
// Values in a row must follow the order and types of the addColumn calls, because QFETCH looks
// them up by column name and type.
class TstBackdropStates : public QObject {
    Q_OBJECT

private slots:
    // --- the idle clock -----------------------------------------------------------------

    void idleCounts_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("secondsText");
        QTest::addColumn<qreal>("progress");
        // The count runs to minute 53 of the hour, with minutes rounded up: 30 s before the end
        // still reads 1. Progress is 1 - (minutes - 1) / 60, so it stays at 1.0 for the whole last
        // minute.
        QTest::newRow("12:52:30, the last minute") << utcMs("2026-12-16T12:52:30Z") << 1 << 30 << "00:30" << 1.0;
        // On the boundary itself the new cycle has already begun: 60 minutes, never 0, and
        // progress 1 - 59/60 = 1/60.
        QTest::newRow("12:53:00, the count restarts") << utcMs("2026-12-16T12:53:00Z") << 60 << 0 << "00:00"
                                                      << 1.0 / 60;
        QTest::newRow("13:00:00") << utcMs("2026-12-16T13:00:00Z") << 53 << 0 << "00:00" << 1.0 - 52.0 / 60;
        // Milliseconds are dropped before subtracting: 60 - 59 = 1, so the last second does not
        // show 0 early.
        QTest::newRow("12:52:59.999, one second left") << utcMs("2026-12-16T12:52:59.999Z") << 1 << 1 << "00:01"
                                                       << 1.0;
        QTest::newRow("13:52:51, one digit padded")
            << utcMs("2026-12-16T13:52:51Z") << 1 << 9 << "00:09" << 1.0;
        // The time is -30000 ms here, and the C++ remainder of a negative number is negative, so
        // the count has to round down to the minute. From 23:59:30 to 00:53 is 53 min 30 s, read
        // as 54 and 30.
        QTest::newRow("before the epoch, 23:59:30") << utcMs("1969-12-31T23:59:30Z") << 54 << 30 << "00:30"
                                                    << 1.0 - 53.0 / 60;
    }
    void idleCounts()
    {
        QFETCH(qint64, now);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        QFETCH(QString, secondsText);
        QFETCH(qreal, progress);
        ScopeFixture fx;
        // Set before the state is built, because the counts are read right after construction,
        // with no tick in between.
        fx.clock.setNowMs(now);
        IdleClockState clock(fx.clock);
        QCOMPARE(clock.minutesLeft(), minutes);
        QCOMPARE(clock.secondsLeft(), seconds);
        QCOMPARE(clock.secondsText(), secondsText);
        // A relative comparison works since progress does not reach 0; its smallest value is 1/60.
        QVERIFY(qFuzzyCompare(clock.progress(), progress));
    }

    // The clock ticks only while shown; shown, its seconds move one a
    // second and always have two digits.
    void idleTicksOnlyWhileShown()
    {
        ScopeFixture fx;
        fx.clock.setNowMs(utcMs("2026-12-16T12:52:50Z"));
        IdleClockState clock(fx.clock);
        QSignalSpy counts(&clock, &IdleClockState::countsChanged);
        QVERIFY(!clock.ticking());
        fx.clock.advance(3000);
        QCOMPARE(counts.count(), 0);
        // Still the count taken at 12:52:50: while inactive the state keeps its last values
        // instead of reading the clock on each call.
        QCOMPARE(clock.secondsLeft(), 10);

        clock.setActive(true);
        QVERIFY(clock.ticking());
        // Activation refreshes at once, without waiting for a tick: at 12:52:53 there are 7 s
        // left.
        QCOMPARE(clock.secondsLeft(), 7);
        const QStringList expected { "00:06", "00:05", "00:04", "00:03", "00:02", "00:01", "00:00" };
        for (const QString& text : expected) {
            // Seven ticks lead from 12:52:53 to 12:53:00, each taking one second off.
            fx.clock.advance(IdleClockState::kTickMs);
            QCOMPARE(clock.secondsText(), text);
        }
        // The full minute: a new cycle.
        QCOMPARE(clock.minutesLeft(), 60);

        clock.setActive(false);
        QVERIFY(!clock.ticking());
        // Drops the signals recorded so far, so the check below covers only the time after hiding.
        counts.clear();
        fx.clock.advance(5000);
        QCOMPARE(counts.count(), 0);
    }

    void idleInk_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("ink");
        QTest::newRow("dark theme") << true << QColor(Qt::white);
        QTest::newRow("light theme") << false << QColor::fromRgba(0xFF1B1B1B);
    }
    void idleInk()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, ink);
        ScopeFixture fx;
        IdleClockState clock(fx.clock);
        // Going through the opposite value first makes the second call a real change in both rows,
        // whatever the initial value is.
        clock.setDark(!dark);
        clock.setDark(dark);
        QCOMPARE(clock.ink(), ink);
    }

    // --- the topic line -----------------------------------------------------------------

    void topicOverflow_data()
    {
        QTest::addColumn<qreal>("textWidth");
        QTest::addColumn<qreal>("boxWidth");
        QTest::addColumn<bool>("overflows");
        QTest::newRow("fits with room") << 100.0 << 300.0 << false;
        // The room is the box less a margin on both sides, 300 - 32 = 268, and only a text
        // strictly wider than that overflows.
        QTest::newRow("exactly as wide as the room") << 268.0 << 300.0 << false;
        QTest::newRow("half a pixel wider") << 268.5 << 300.0 << true;
        QTest::newRow("fits the bar, not inside its margins") << 290.0 << 300.0 << true;
        QTest::newRow("much wider") << 2000.0 << 300.0 << true;
        // The margins leave 20 - 32 = -12, which even a width of 0 exceeds, so the bare comparison
        // would wrongly report an overflow.
        QTest::newRow("empty text in a narrow box") << 0.0 << 20.0 << false;
        QTest::newRow("a box not laid out yet") << 100.0 << 0.0 << false;
    }
    void topicOverflow()
    {
        QFETCH(qreal, textWidth);
        QFETCH(qreal, boxWidth);
        QFETCH(bool, overflows);
        QCOMPARE(TopicScrollState::overflows(textWidth, boxWidth), overflows);
    }

    void topicScrollAt_data()
    {
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<qreal>("offset");
        // A text 450 px wide: a cycle moves it 500 px.
        QTest::newRow("start") << qint64(0) << 0.0;
        // 15 s make a cycle, so the offset is 500 * 66 / 15000 = 2.2.
        QTest::newRow("one tick") << qint64(66) << 2.2;
        QTest::newRow("half a cycle") << qint64(7500) << 250.0;
        QTest::newRow("just before the end") << qint64(14'985) << 499.5;
        // The offset wraps to 0 instead of reaching 500.
        QTest::newRow("a full cycle: back at the start") << qint64(15'000) << 0.0;
        QTest::newRow("one tick into the second cycle") << qint64(15'066) << 2.2;
    }
    void topicScrollAt()
    {
        QFETCH(qint64, elapsedMs);
        QFETCH(qreal, offset);
        // An absolute tolerance, because qFuzzyCompare is no use against an expected 0.
        QVERIFY2(qAbs(TopicScrollState::scrollOffsetAt(elapsedMs, 450) - offset) < 1e-9,
                 qPrintable(QString::number(TopicScrollState::scrollOffsetAt(elapsedMs, 450))));
    }

    // Measured once the event loop is back; ticking only while the text is
    // wider than the line, in step with the shared tick.
    void topicTicksOnlyWhileOverflowing()
    {
        ScopeFixture fx;
        // Declared before the line, so it outlives it even when a check returns early.
        SharedTicker ticker(SharedTicker::kUiPeriodMs, fx.clock);
        auto& reduce = fx.scope->read(reduceMotionProvider);
        reduce.setReduceMotion(false);
        auto line = std::make_unique<TopicScrollState>(reduce, ticker);
        const QString topic = QStringLiteral("Bienvenidos a #orbelnet: normas en la web, sed amables y pasadlo bien");
        const qreal width = QFontMetricsF(TopicScrollState::topicFont()).horizontalAdvance(topic);
        // Guards the setup: without usable font metrics the widths below would prove nothing.
        QVERIFY(width > 100);
        line->setBoxWidth(width / 2);
        line->setText(topic);
        // Not yet measured: the spinner, no tick.
        QVERIFY(!line->measured());
        QVERIFY(!ticker.isRunning());
        // This waits in real time, but the ticker follows the fixture's clock, so no scroll time
        // passes meanwhile and the ten ticks below add up to exactly 660 ms.
        QTRY_VERIFY(line->measured());
        QCOMPARE(line->textWidth(), width);
        QVERIFY(line->scrolling());
        QVERIFY(ticker.contains(line.get(), &TopicScrollState::_onTick));

        for (int i = 0; i < 10; ++i)
            fx.clock.advance(SharedTicker::kUiPeriodMs);
        QCOMPARE(line->elapsedMs(), 660);
        QVERIFY(qAbs(line->scrollOffset() - TopicScrollState::scrollOffsetAt(660, width)) < 1e-9);

        // Widened until the text fits inside the margins: still, no tick.
        line->setBoxWidth(width + 2 * TopicScrollState::kPadding);
        // The room now equals the text width exactly, which does not count as overflow. The line
        // was the only user of the ticker, so the ticker stops as well.
        QVERIFY(!line->scrolling());
        QVERIFY(!ticker.isRunning());
        QCOMPARE(line->scrollOffset(), 0.0);
        fx.clock.advance(1000);
        // The offset shown is 0, yet the elapsed time is kept, so scrolling can resume: one more
        // tick of 66 ms gives 726.
        QCOMPARE(line->elapsedMs(), 660);

        // Narrowed by a pixel: it goes on from where it was.
        line->setBoxWidth(width + 2 * TopicScrollState::kPadding - 1);
        QVERIFY(line->scrolling());
        fx.clock.advance(SharedTicker::kUiPeriodMs);
        QCOMPARE(line->elapsedMs(), 726);

        // A new topic starts from the beginning.
        line->setText(topic + QStringLiteral(" y más"));
        QCOMPARE(line->elapsedMs(), 0);
        QCOMPARE(line->scrollOffset(), 0.0);

        // Reduce motion: still, off the tick.
        reduce.setReduceMotion(true);
        QVERIFY(!line->scrolling());
        QVERIFY(!ticker.isRunning());
        reduce.setReduceMotion(false);
        QVERIFY(line->scrolling());

        // Gone: off the tick.
        line.reset();
        // The line has to take its callback off the ticker when destroyed, or the next tick would
        // call into a dead object.
        QCOMPARE(ticker.callbackCount(), 0);
        QVERIFY(!ticker.isRunning());
    }

    // Huge topics, line breaks and control characters: one line of plain
    // text, measured, no crash.
    void topicOddTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("line breaks") << QStringLiteral("uno\ndos\r\ntres\tcuatro\u2028cinco");
        // 201,001 characters, with a line break near the end.
        QTest::newRow("huge") << QString(200'000, u'a') + QStringLiteral("\n") + QString(1000, u'b');
        QTest::newRow("markup stays text") << QStringLiteral("<b>negrita</b> &amp; <img src=x>");
        // Even an empty text must end up measured; its width may be 0.
        QTest::newRow("empty") << QString();
    }
    void topicOddTexts()
    {
        QFETCH(QString, text);
        ScopeFixture fx;
        SharedTicker ticker(SharedTicker::kUiPeriodMs, fx.clock);
        TopicScrollState line(fx.scope->read(reduceMotionProvider), ticker);
        line.setBoxWidth(400);
        line.setText(text);
        // As the view does once it is placed.
        line.updateTextWidth();
        QTRY_VERIFY(line.measured());
        // Breaks are replaced one for one, so \r\n becomes two characters, and markup is neither
        // stripped nor decoded.
        QCOMPARE(line.lineText().size(), text.size());
        for (const QChar c : line.lineText())
            QVERIFY(c != u'\n' && c != u'\r' && c != u'\t' && c != QChar::LineSeparator);
        QVERIFY(line.textWidth() >= 0);
    }

    // --- the backdrop per theme ---------------------------------------------------------

    void backdropPerTheme_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<BrandBackdropState::View>("view");
        QTest::addColumn<QUrl>("logo");
        using V = BrandBackdropState::View;
        QTest::newRow("Lumenfall") << "Lumenfall" << V::Lumenfall
                                   << QUrl("https://www.orbelnet.net/img/brand/lumenfall_logo.png");
        QTest::newRow("Corvane") << "Corvane" << V::Corvane
                                 << QUrl("https://www.orbelnet.net/img/brand/corvane_logo.jpg");
        QTest::newRow("Oscuro") << "Oscuro" << V::Ascii << QUrl();
        QTest::newRow("Claro") << "Claro" << V::Ascii << QUrl();
        // Names match by exact case; any other theme here falls back to the Ascii view, which has
        // no logo.
        QTest::newRow("a name only in another case") << "lumenfall" << V::Ascii << QUrl();
    }
    void backdropPerTheme()
    {
        QFETCH(QString, theme);
        QFETCH(BrandBackdropState::View, view);
        QFETCH(QUrl, logo);
        // Default settings, so the expected addresses do not depend on what was installed before.
        SettingsScope delivered { DeploymentSettings() };
        BrandBackdropState backdrop;
        // Takes the same two steps from theme to view: the theme name gives a kind, and the kind
        // selects the view.
        backdrop.setKind(MessageAreaState::themedBackgroundFor(theme));
        QCOMPARE(backdrop.view(), view);
        QCOMPARE(backdrop.logoUrl(), logo);
    }

    // No backdrop named (a conversation with its own picture): nothing.
    void backdropNone()
    {
        BrandBackdropState backdrop;
        QCOMPARE(backdrop.view(), BrandBackdropState::View::None);
        QVERIFY(backdrop.logoUrl().isEmpty());
        backdrop.setKind(QStringLiteral("something else"));
        // An unknown kind gives None, unlike an unknown theme name, which gives Ascii.
        QCOMPARE(backdrop.view(), BrandBackdropState::View::None);
    }

    // The logos follow the network's web host unless the deployment names
    // them; a value that is no http(s) address is refused.
    void logoSettings_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QUrl>("lumenfall");
        QTest::addColumn<QUrl>("corvane");
        // Both logos are built from the web host, so moving it moves both.
        QTest::newRow("web host moved") << "hosts/web"
                                        << "https://web.example.org" << true
                                        << QUrl("https://web.example.org/img/brand/lumenfall_logo.png")
                                        << QUrl("https://web.example.org/img/brand/corvane_logo.jpg");
        // Naming one logo leaves the other on the default host.
        QTest::newRow("own logo") << "brand/corvane_logo"
                                  << "https://cdn.example.org/c.jpg" << true
                                  << QUrl("https://www.orbelnet.net/img/brand/lumenfall_logo.png")
                                  << QUrl("https://cdn.example.org/c.jpg");
        QTest::newRow("script address refused") << "brand/lumenfall_logo"
                                                << "javascript:alert(1)" << false
                                                << QUrl("https://www.orbelnet.net/img/brand/lumenfall_logo.png")
                                                << QUrl("https://www.orbelnet.net/img/brand/corvane_logo.jpg");
        QTest::newRow("local file refused") << "brand/lumenfall_logo"
                                            << "file:///etc/passwd" << false
                                            << QUrl("https://www.orbelnet.net/img/brand/lumenfall_logo.png")
                                            << QUrl("https://www.orbelnet.net/img/brand/corvane_logo.jpg");
    }
    void logoSettings()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        QFETCH(QUrl, lumenfall);
        QFETCH(QUrl, corvane);
        DeploymentSettings settings;
        // A refused value makes set() return false and leaves the default in place, as the two
        // addresses below confirm.
        QCOMPARE(settings.set(key, value), accepted);
        // Must come before the lookups: logoUrlFor is static and takes no settings, so it sees
        // only the installed ones.
        SettingsScope scope { settings };
        using V = BrandBackdropState::View;
        QCOMPARE(BrandBackdropState::logoUrlFor(V::Lumenfall), lumenfall);
        QCOMPARE(BrandBackdropState::logoUrlFor(V::Corvane), corvane);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here for
// the meta-object to link.
WL_TEST_MAIN(TstBackdropStates)
#include "tst_backdrop_states.moc"
