#include "frame_pacing.h"
#include "test_main.h"

#include <QList>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

namespace {

constexpr auto kInterval = 16ms;

// One frame: how long after the previous frame was let go its swap ended,
// and whether the render thread drew it on its own (an Animator running)
// rather than for a sync from the GUI thread.
struct Frame {
    int ms;
    bool own;
};

// The waits the pacer asked for after each frame.
QList<int> waitsFor(FramePacer& pacer, const QList<Frame>& frames)
{
    FramePacer::Clock::time_point now {};
    QList<int> waits;
    for (const Frame& f : frames) {
        now += std::chrono::milliseconds(f.ms);
        const auto wait = pacer.afterSwap(now, f.own);
        now += wait;
        waits << int(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count());
    }
    return waits;
}

QList<Frame> own(const QList<int>& ms)
{
    QList<Frame> out;
    for (int m : ms)
        out << Frame { m, true };
    return out;
}

QList<Frame> synced(const QList<int>& ms)
{
    QList<Frame> out;
    for (int m : ms)
        out << Frame { m, false };
    return out;
}

} // namespace

Q_DECLARE_METATYPE(QList<Frame>)

// The render thread's Animators step one refresh interval per frame: where
// the swap does not wait for the display they run several times too fast,
// and where it does the pacer must never add a wait of its own. Nor may it
// hold the GUI thread's frames when nothing moves on the render thread.
class TestFramePacing : public QObject {
    Q_OBJECT

private slots:
    void waits_data()
    {
        QTest::addColumn<QList<Frame>>("frames");
        QTest::addColumn<QList<int>>("waits");
        QTest::addColumn<bool>("unthrottled");

        QTest::newRow("display holds every swap") << own({ 0, 16, 16, 17, 16, 16, 16, 16 })
                                                  << QList<int> { 0, 0, 0, 0, 0, 0, 0, 0 } << false;
        // Spare buffers let a few swaps through at once after a pause.
        QTest::newRow("a burst after a pause") << own({ 0, 1, 1, 1, 16, 16, 200, 1, 1, 1, 16 })
                                               << QList<int> { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } << false;
        QTest::newRow("an idle gap starts the count again")
            << own({ 0, 4, 4, 4, 4, 100, 4, 4, 4, 4 }) << QList<int> { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } << false;
        // The fifth fast swap in a row shows the swap does not wait; from
        // then on each frame of a running Animator begins an interval after
        // the one before.
        QTest::newRow("animator frames that never wait") << own({ 0, 4, 4, 4, 4, 4, 4, 4, 10 })
                                                         << QList<int> { 0, 0, 0, 0, 0, 12, 12, 12, 6 } << true;
        // Pacing never holds back a frame that was late already.
        QTest::newRow("a slow frame while paced") << own({ 0, 3, 3, 3, 3, 3, 40, 3 })
                                                  << QList<int> { 0, 0, 0, 0, 0, 13, 0, 13 } << true;
        // A flood of lines: every frame is the GUI thread's, nothing moves
        // on the render thread, so no frame waits although the swap does not.
        QTest::newRow("the GUI thread's frames alone") << synced({ 0, 4, 4, 4, 4, 4, 4, 4, 4 })
                                                       << QList<int> { 0, 0, 0, 0, 0, 0, 0, 0, 0 } << true;
        // While an Animator runs, the GUI thread's frames in between wait
        // their turn too; two intervals after the last frame of its own the
        // render thread's motion is over and they pass at once again.
        QTest::newRow("GUI frames during and after motion")
            << (own({ 0, 4, 4, 4, 4, 4 }) + synced({ 4 }) + own({ 4 }) + synced({ 4, 4, 20, 4, 4 }))
            << QList<int> { 0, 0, 0, 0, 0, 12, 12, 12, 12, 12, 0, 0, 0 } << true;
    }

    void waits()
    {
        QFETCH(QList<Frame>, frames);
        QFETCH(QList<int>, waits);
        QFETCH(bool, unthrottled);
        FramePacer pacer(kInterval);
        QCOMPARE(waitsFor(pacer, frames), waits);
        QCOMPARE(pacer.unthrottled(), unthrottled);
    }
};

WL_TEST_GUILESS_MAIN(TestFramePacing)
#include "tst_frame_pacing.moc"
