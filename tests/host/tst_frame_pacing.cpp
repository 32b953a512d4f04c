#include "frame_pacing.h"

#include <QList>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr auto kInterval = 16ms;

// Each swap ends the given time after the previous frame was let go; the
// waits the pacer asked for after each.
QList<int> waitsFor(FramePacer& pacer, const QList<int>& renderMs)
{
    FramePacer::Clock::time_point now {};
    QList<int> waits;
    for (int ms : renderMs) {
        now += std::chrono::milliseconds(ms);
        const auto wait = pacer.afterSwap(now);
        now += wait;
        waits << int(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count());
    }
    return waits;
}

} // namespace

// The render thread's Animators step one refresh interval per frame: where
// the swap does not wait for the display they run several times too fast,
// and where it does the pacer must never add a wait of its own.
class TestFramePacing : public QObject {
    Q_OBJECT

private slots:
    void waits_data()
    {
        QTest::addColumn<QList<int>>("renderMs");
        QTest::addColumn<QList<int>>("waits");
        QTest::addColumn<bool>("pacing");

        QTest::newRow("display holds every swap") << QList<int> { 0, 16, 16, 17, 16, 16, 16, 16 }
                                                  << QList<int> { 0, 0, 0, 0, 0, 0, 0, 0 } << false;
        // Spare buffers let a few swaps through at once after a pause.
        QTest::newRow("a burst after a pause") << QList<int> { 0, 1, 1, 1, 16, 16, 200, 1, 1, 1, 16 }
                                               << QList<int> { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } << false;
        QTest::newRow("an idle gap starts the count again")
            << QList<int> { 0, 4, 4, 4, 4, 100, 4, 4, 4, 4 } << QList<int> { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } << false;
        // The fifth fast swap in a row turns pacing on; from then on each
        // frame begins an interval after the one before.
        QTest::newRow("swaps that never wait") << QList<int> { 0, 4, 4, 4, 4, 4, 4, 4, 10 }
                                               << QList<int> { 0, 0, 0, 0, 0, 12, 12, 12, 6 } << true;
        // Pacing never holds back a frame that was late already.
        QTest::newRow("a slow frame while paced") << QList<int> { 0, 3, 3, 3, 3, 3, 40, 3 }
                                                  << QList<int> { 0, 0, 0, 0, 0, 13, 0, 13 } << true;
    }

    void waits()
    {
        QFETCH(QList<int>, renderMs);
        QFETCH(QList<int>, waits);
        QFETCH(bool, pacing);
        FramePacer pacer(kInterval);
        QCOMPARE(waitsFor(pacer, renderMs), waits);
        QCOMPARE(pacer.pacing(), pacing);
    }
};

QTEST_GUILESS_MAIN(TestFramePacing)
#include "tst_frame_pacing.moc"
