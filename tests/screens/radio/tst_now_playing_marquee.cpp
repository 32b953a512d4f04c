// The radio bar's now-playing strip: what it says and whether it shows a DJ
// on air, and its scrolling on a driven interface tick (only while the text
// must move and animations are allowed, back to the start on new content,
// gone with the strip).

#include "../../providers/scope_fixture.h"
#include "models/tessaly_radio_status.h"
#include "providers/composer_preference_providers.h"
#include "screens/radio/now_playing_marquee_state.h"
#include "services/shared_ticker.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>
#include <optional>

using Status = std::optional<DirudozEvuzeStatus>;
Q_DECLARE_METATYPE(Status)

namespace {

DirudozEvuzeStatus statusOf(qint64 serverTime, const QString& nowPlaying, bool playingRequest = false,
                            bool onAir = false)
{
    return DirudozEvuzeStatus(true, serverTime, std::nullopt, onAir, QString(), nowPlaying, playingRequest);
}

// A strip over a scope and a tick the test drives.
struct Strip {
    ScopeFixture fx;
    SharedTicker ticker { SharedTicker::kUiPeriodMs, fx.clock };
    std::unique_ptr<NowPlayingMarqueeState> state
        = std::make_unique<NowPlayingMarqueeState>(fx.scope->read(reduceMotionProvider), ticker);

    bool registered() const { return ticker.contains(state.get(), &NowPlayingMarqueeState::_onTick); }
    void ticks(int n) { fx.clock.advance(SharedTicker::kUiPeriodMs * n); }
};

// One tick on the 66 ms tick: 66 × 35 / 1000 px.
constexpr qreal kStep = 2.31;

} // namespace

class TstNowPlayingMarquee : public QObject {
    Q_OBJECT

private slots:
    void text_data()
    {
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("liveDjName");
        QTest::addColumn<QString>("stationSong");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<QString>("stationName");
        QTest::addColumn<bool>("radioError");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("live");

        const QString none;
        const QString tessaly = QStringLiteral("Tessaly Radio");
        QTest::newRow("the status's song") << Status(statusOf(1, QStringLiteral("Grupo - Tema"))) << none << none
                                           << false << QStringLiteral("Rock") << false
                                           << QStringLiteral("Rock · ♪ Grupo - Tema") << false;
        QTest::newRow("a request with a song")
            << Status(statusOf(1, QStringLiteral("  Grupo - Tema "), true)) << none << none << false
            << QStringLiteral("Rock") << false << QStringLiteral("Rock · ♪ Grupo - Tema   ·   Petición") << false;
        QTest::newRow("a request without a song") << Status(statusOf(1, QString(), true)) << none << none << false
                                                  << QStringLiteral("Rock") << false
                                                  << QStringLiteral("Rock · Petición") << false;
        QTest::newRow("loading") << Status() << none << none << true << tessaly << false
                                 << QStringLiteral("Tessaly Radio — cargando estado…") << false;
        QTest::newRow("the error wins over loading") << Status() << none << none << true << tessaly << true
                                                     << QStringLiteral("Tessaly Radio — sin conexión") << false;
        QTest::newRow("nothing known") << Status() << none << none << false << tessaly << false
                                       << QStringLiteral("Tessaly Radio — En directo") << false;
        QTest::newRow("a blank name is the radio's")
            << Status() << none << none << false << QStringLiteral("   ") << false
            << QStringLiteral("Tessaly Radio — En directo") << false;
        QTest::newRow("a blank status song falls back to the station's")
            << Status(statusOf(1, QStringLiteral("   "))) << none << QStringLiteral(" Otra - Canción ") << false
            << QStringLiteral(" Pop ") << false << QStringLiteral("Pop · ♪ Otra - Canción") << false;
        QTest::newRow("the status's song wins over the station's")
            << Status(statusOf(1, QStringLiteral("Grupo - Tema"))) << none << QStringLiteral("Otra - Canción")
            << false << QStringLiteral("Pop") << true << QStringLiteral("Pop · ♪ Grupo - Tema") << false;
        QTest::newRow("a blank DJ, off air: auto DJ")
            << Status(statusOf(1, QString(), false, false)) << QStringLiteral("   ") << none << false << tessaly
            << false << QStringLiteral("Tessaly Radio — En directo") << false;
        QTest::newRow("a DJ is live whatever the status says")
            << Status(statusOf(1, QString(), false, false)) << QStringLiteral("Marta") << none << false << tessaly
            << false << QStringLiteral("Tessaly Radio — En directo") << true;
        QTest::newRow("on air by the status") << Status(statusOf(1, QString(), false, true)) << none << none << false
                                              << tessaly << false << QStringLiteral("Tessaly Radio — En directo")
                                              << true;
        // Network text is kept as it came: the view draws it as plain text.
        QTest::newRow("markup stays text") << Status(statusOf(1, QStringLiteral("<b>Grupo</b> & Tema"))) << none
                                           << none << false << QStringLiteral("Rock") << false
                                           << QStringLiteral("Rock · ♪ <b>Grupo</b> & Tema") << false;
    }
    void text()
    {
        QFETCH(Status, status);
        QFETCH(QString, liveDjName);
        QFETCH(QString, stationSong);
        QFETCH(bool, loading);
        QFETCH(QString, stationName);
        QFETCH(bool, radioError);
        Strip strip;
        NowPlayingMarqueeState& s = *strip.state;
        s.setStatus(status);
        s.setLiveDjName(liveDjName);
        s.setStationSong(stationSong);
        s.setLoadingStatus(loading);
        s.setStationName(stationName);
        s.setRadioError(radioError);
        QTEST(s.text(), "text");
        QTEST(s._isLive(), "live");
        // As QML hands the status over: the gadget, or null.
        s.setStatus(status ? QVariant::fromValue(*status) : QVariant());
        QTEST(s.text(), "text");
        QCOMPARE(s.status().isValid(), status.has_value());
    }

    // When the radio's status server did not answer, the strip says so
    // rather than "En directo"; a song known otherwise and the radio's own
    // error still come first.
    void silentStatusServer_data()
    {
        QTest::addColumn<QString>("stationSong");
        QTest::addColumn<bool>("radioError");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing else known") << "" << false
                                            << "Tessaly Radio — sin respuesta del servidor de radio";
        QTest::newRow("the station's song") << "Grupo - Tema" << false << "Tessaly Radio · ♪ Grupo - Tema";
        QTest::newRow("the radio's error") << "" << true << "Tessaly Radio — sin conexión";
    }
    void silentStatusServer()
    {
        QFETCH(QString, stationSong);
        QFETCH(bool, radioError);
        Strip strip;
        NowPlayingMarqueeState& s = *strip.state;
        s.setStationSong(stationSong);
        s.setRadioError(radioError);
        s.setStatusUnreachable(true);
        QTEST(s.text(), "text");
        s.setStatusUnreachable(false);
        if (stationSong.isEmpty() && !radioError)
            QCOMPARE(s.text(), QStringLiteral("Tessaly Radio — En directo"));
    }

    // The text moves only when it is more than 32 px short of fitting; it is
    // drawn moving only when it does not fit at all.
    void scrollsOnlyWhenTooWide_data()
    {
        QTest::addColumn<qreal>("textWidth");
        QTest::addColumn<bool>("listening");
        QTest::addColumn<bool>("moving");
        QTest::addColumn<qreal>("distance");
        QTest::newRow("short") << 100.0 << false << false << 0.0;
        QTest::newRow("32 px short") << 168.0 << false << false << 0.0;
        QTest::newRow("31 px short: moves, drawn still") << 169.0 << true << false << 1.0;
        QTest::newRow("just fits: drawn still") << 200.0 << true << false << 32.0;
        QTest::newRow("too wide") << 400.0 << true << true << 232.0;
    }
    void scrollsOnlyWhenTooWide()
    {
        QFETCH(qreal, textWidth);
        Strip strip;
        strip.state->reportWidths(200, textWidth);
        QTEST(strip.state->listening(), "listening");
        QCOMPARE(strip.registered(), strip.state->listening());
        QCOMPARE(strip.ticker.isRunning(), strip.state->listening());
        QTEST(strip.state->moving(), "moving");
        QTEST(strip.state->scrollDistance(), "distance");
    }

    // 2.31 px a tick, round and round: past the distance it starts again.
    // A wider area with the offset past the new distance starts again; text
    // that fits stops and leaves the tick.
    void offsetAdvancesAndWraps()
    {
        Strip strip;
        NowPlayingMarqueeState& s = *strip.state;
        QSignalSpy redraws(&s, &NowPlayingMarqueeState::scrollChanged);
        s.reportWidths(200, 400);
        QCOMPARE(s.scrollOffset(), 0.0);
        strip.ticks(3);
        QVERIFY(qFuzzyCompare(s.scrollOffset(), 3 * kStep));
        QVERIFY(redraws.count() >= 4);
        // 101 ticks make 233.31 px, one past the 232 px cycle.
        strip.ticks(98);
        QVERIFY2(qFuzzyCompare(s.scrollOffset(), 101 * kStep - 232), qPrintable(QString::number(s.scrollOffset())));

        strip.ticks(60);
        QVERIFY(s.scrollOffset() > 132);
        s.reportWidths(300, 400);
        QCOMPARE(s.scrollDistance(), 132.0);
        QCOMPARE(s.scrollOffset(), 0.0);
        QVERIFY(strip.registered());

        s.reportWidths(500, 400);
        QVERIFY(!s.listening());
        QVERIFY(!strip.registered());
        QVERIFY(!strip.ticker.isRunning());
        QCOMPARE(s.scrollDistance(), 0.0);
    }

    // Whatever the cycle, after any number of ticks the offset is the
    // distance run so far folded into the cycle: [0, distance).
    void offsetFoldsIntoTheCycle_data()
    {
        QTest::addColumn<qreal>("textWidth");
        QTest::addColumn<int>("ticks");
        // The area is 200 px wide: the cycle is textWidth − 200 + 32.
        QTest::newRow("long text, many laps") << qreal(400) << 5000;
        QTest::newRow("cycle shorter than one tick") << qreal(169) << 7;
        QTest::newRow("cycle of a thousandth of a pixel") << qreal(168.001) << 3;
        QTest::newRow("exactly one cycle") << qreal(170.31) << 1;
    }

    void offsetFoldsIntoTheCycle()
    {
        QFETCH(qreal, textWidth);
        QFETCH(int, ticks);
        Strip strip;
        NowPlayingMarqueeState& s = *strip.state;
        s.reportWidths(200, textWidth);
        const qreal cycle = s.scrollDistance();
        QVERIFY(cycle > 0);
        qreal expected = 0;
        for (int i = 0; i < ticks; ++i) {
            expected += kStep;
            if (expected >= cycle)
                expected = std::fmod(expected, cycle);
        }
        strip.ticks(ticks);
        QVERIFY2(s.scrollOffset() >= 0 && s.scrollOffset() < cycle, qPrintable(QString::number(s.scrollOffset())));
        QVERIFY2(qAbs(s.scrollOffset() - expected) < 1e-6,
                 qPrintable(QStringLiteral("%1 != %2").arg(s.scrollOffset()).arg(expected)));
    }

    // Reduce motion: a long text never joins the tick, and a scrolling one
    // stops when it comes on.
    void reduceMotion()
    {
        Strip strip;
        strip.fx.scope->read(reduceMotionProvider).setReduceMotion(true);
        strip.state->reportWidths(200, 400);
        QVERIFY(!strip.state->listening());
        QVERIFY(!strip.state->moving());
        QCOMPARE(strip.ticker.callbackCount(), 0);

        strip.fx.scope->read(reduceMotionProvider).setReduceMotion(false);
        QVERIFY(strip.registered());
        strip.ticks(2);
        strip.fx.scope->read(reduceMotionProvider).setReduceMotion(true);
        QVERIFY(!strip.registered());
        QVERIFY(!strip.ticker.isRunning());
        QVERIFY(!strip.state->moving());
    }

    // New content (a new server time, another DJ, another station song)
    // puts the text back at its start and it keeps scrolling; the name, the
    // error and loading alone do not.
    void newContentRestarts_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("new server time") << "serverTime" << true;
        QTest::newRow("the status goes") << "noStatus" << true;
        QTest::newRow("another DJ") << "dj" << true;
        QTest::newRow("another station song") << "song" << true;
        QTest::newRow("same server time, other song") << "sameTime" << false;
        QTest::newRow("station name") << "name" << false;
        QTest::newRow("error") << "error" << false;
        QTest::newRow("loading") << "loading" << false;
    }
    void newContentRestarts()
    {
        QFETCH(QString, change);
        QFETCH(bool, restarts);
        Strip strip;
        NowPlayingMarqueeState& s = *strip.state;
        s.setStatus(Status(statusOf(100, QStringLiteral("Grupo - Tema"))));
        s.setStationSong(QStringLiteral("Canción"));
        s.reportWidths(200, 400);
        strip.ticks(10);
        QVERIFY(s.scrollOffset() > 20);

        if (change == "serverTime")
            s.setStatus(Status(statusOf(101, QStringLiteral("Grupo - Tema"))));
        else if (change == "noStatus")
            s.setStatus(Status());
        else if (change == "dj")
            s.setLiveDjName(QStringLiteral("Marta"));
        else if (change == "song")
            s.setStationSong(QStringLiteral("Otra"));
        else if (change == "sameTime")
            s.setStatus(Status(statusOf(100, QStringLiteral("Otro - Tema"))));
        else if (change == "name")
            s.setStationName(QStringLiteral("Jazz"));
        else if (change == "error")
            s.setRadioError(true);
        else if (change == "loading")
            s.setLoadingStatus(true);

        QCOMPARE(s.scrollOffset() == 0.0, restarts);
        // Still scrolling the same cycle, from wherever it is now.
        QVERIFY(strip.registered());
        QCOMPARE(s.scrollDistance(), 232.0);
        const qreal before = s.scrollOffset();
        strip.ticks(1);
        QVERIFY(qFuzzyCompare(s.scrollOffset(), before + kStep));
    }

    // Removing the strip while it scrolls takes its callback off the tick,
    // which then stops; a disposed strip never joins again.
    void removalLeavesTheTick()
    {
        Strip strip;
        strip.state->reportWidths(200, 400);
        QVERIFY(strip.ticker.isRunning());
        strip.state.reset();
        QCOMPARE(strip.ticker.callbackCount(), 0);
        QVERIFY(!strip.ticker.isRunning());

        NowPlayingMarqueeState other(strip.fx.scope->read(reduceMotionProvider), strip.ticker);
        other.reportWidths(200, 400);
        other.dispose();
        QCOMPARE(strip.ticker.callbackCount(), 0);
        other.reportWidths(100, 400);
        other.setStatus(Status(statusOf(5, QStringLiteral("x"))));
        QCOMPARE(strip.ticker.callbackCount(), 0);
    }
};

WL_TEST_GUILESS_MAIN(TstNowPlayingMarquee)
#include "tst_now_playing_marquee.moc"
