// The paced queue of the engine's own follow-up lines: a burst, then one
// line per interval, on a manual clock.

#include "manual_time_source.h"
#include "services/irc/paced_sender.h"
#include "test_main.h"

#include <QTest>

using Schedule = QList<std::pair<qint64, int>>; // (ms, how many lines) enqueued then
using Times = QList<qint64>;

namespace {

// Runs PacedSender on a clock that moves only when a test advances it, and checks which lines come
// out, in what order and when. Recorder supplies both ends: its clock drives the sender, and the
// callback from send() logs lines with the milliseconds passed since start. Tests enqueue, advance
// the clock, then compare the log. A Recorder must outlive its sender and stay in place, because
// the callback keeps a pointer to it.
struct Recorder {
    ManualTimeSource clock;
    const qint64 start = clock.nowMs();
    QStringList lines;
    Times times;
    PacedSender::Send send()
    {
        return [this](const QString& l) {
            lines << l;
            times << clock.nowMs() - start;
        };
    }
};

} // namespace

class TstIrcPacedSender : public QObject {
    Q_OBJECT

private slots:
    void pacesAfterBurst_data()
    {
        QTest::addColumn<int>("burst");
        QTest::addColumn<qint64>("spacing");
        QTest::addColumn<Schedule>("schedule");
        QTest::addColumn<Times>("expected");

        QTest::newRow("burst then spacing") << 4 << qint64(500) << Schedule { { 0, 7 } }
                                            << Times { 0, 0, 0, 0, 500, 1000, 1500 };
        QTest::newRow("idle time earns credit") << 4 << qint64(500) << Schedule { { 0, 4 }, { 1000, 3 } }
                                                << Times { 0, 0, 0, 0, 1000, 1000, 1500 };
        // By 700 ms one credit was earned at 500 and 200 ms count towards the next, so one line
        // leaves at once and the second at 1000, not 1200.
        QTest::newRow("partial credit keeps the rhythm") << 4 << qint64(500) << Schedule { { 0, 4 }, { 700, 3 } }
                                                         << Times { 0, 0, 0, 0, 700, 1000, 1500 };
        // Idling 10 s would earn 20 credits at 500 ms each, but the cap of 4 holds, so the last
        // two lines wait.
        QTest::newRow("long idle refills no more than the burst")
            << 4 << qint64(500) << Schedule { { 0, 4 }, { 10'000, 6 } }
            << Times { 0, 0, 0, 0, 10'000, 10'000, 10'000, 10'000, 10'500, 11'000 };
        QTest::newRow("lines added while waiting keep their turn")
            << 4 << qint64(500) << Schedule { { 0, 6 }, { 600, 2 } }
            << Times { 0, 0, 0, 0, 500, 1000, 1500, 2000 };
        QTest::newRow("burst of one") << 1 << qint64(500) << Schedule { { 0, 3 } } << Times { 0, 500, 1000 };
        QTest::newRow("other spacing") << 2 << qint64(2000) << Schedule { { 0, 4 } } << Times { 0, 0, 2000, 4000 };
    }
    void pacesAfterBurst()
    {
        QFETCH(int, burst);
        QFETCH(qint64, spacing);
        QFETCH(Schedule, schedule);
        QFETCH(Times, expected);

        Recorder r;
        PacedSender sender(r.clock, r.send(), burst, spacing);
        // Counts across batches, so the i-th line sent must carry number i. It also keeps the
        // lines distinct, as a duplicate of a waiting line is not queued.
        int n = 0;
        for (const auto& [at, count] : schedule) {
            QStringList batch;
            for (int i = 0; i < count; ++i)
                batch << QStringLiteral("WHOIS u%1").arg(n++);
            // batch is copied because it dies with this loop pass, while the callback runs later.
            r.clock.singleShot(at, nullptr, [&sender, batch] {
                for (const QString& l : batch)
                    sender.enqueue(l);
            });
        }
        r.clock.advance(60'000);
        QCOMPARE(r.times, expected);
        // Order kept, nothing lost.
        for (int i = 0; i < r.lines.size(); ++i)
            QCOMPARE(r.lines[i], QStringLiteral("WHOIS u%1").arg(i));
        QCOMPARE(sender.queuedCount(), 0);
    }

    void clearDropsWaitingLinesAndRestoresBurst()
    {
        Recorder r;
        PacedSender sender(r.clock, r.send());
        for (int i = 0; i < 8; ++i)
            sender.enqueue(QStringLiteral("NAMES #c%1").arg(i));
        QCOMPARE(r.lines.size(), 4);
        QCOMPARE(sender.queuedCount(), 4);
        r.clock.advance(100);
        sender.clear();
        QCOMPARE(sender.queuedCount(), 0);
        r.clock.advance(5000);
        QCOMPARE(r.lines.size(), 4); // the timer armed before clear() sends nothing
        // A fresh burst right after clear(), even without idle time.
        sender.clear();
        // Four of the five leave at once, making 4 + 4 = 8 lines; the fifth needs one interval.
        for (int i = 0; i < 5; ++i)
            sender.enqueue(QStringLiteral("TOPIC #d%1").arg(i));
        QCOMPARE(r.lines.size(), 8);
        QCOMPARE(r.lines.last(), QStringLiteral("TOPIC #d3"));
        r.clock.advance(500);
        QCOMPARE(r.lines.last(), QStringLiteral("TOPIC #d4"));
    }

    void clearFromInsideSendStopsTheRest()
    {
        Recorder r;
        std::unique_ptr<PacedSender> sender;
        // The callback reaches the sender through the captured pointer, which is set before the
        // first enqueue(). #a goes out at once and #b at 500 ms; clear() then runs while the
        // sender is still inside its send call, and #c, due at 1000, must be gone.
        sender = std::make_unique<PacedSender>(
            r.clock, [&](const QString& l) {
                r.lines << l;
                if (l == QLatin1String("WHO #b"))
                    sender->clear(); // the link went down while sending
            },
            1, 500);
        for (const char* l : { "WHO #a", "WHO #b", "WHO #c" })
            sender->enqueue(QString::fromLatin1(l));
        r.clock.advance(5000);
        QCOMPARE(r.lines, (QStringList { "WHO #a", "WHO #b" }));
    }

    void waitingDuplicatesAndAnsweredLinesAreNotSent()
    {
        Recorder r;
        PacedSender sender(r.clock, r.send(), 1, 500);
        bool namesAnswered = false;
        sender.enqueue("WHO #x");                                   // sent at once
        // The condition is asked when the line's turn comes: it holds now and fails at 500 ms.
        sender.enqueue("NAMES #x", [&] { return !namesAnswered; }); // waits
        sender.enqueue("NAMES #x", [&] { return !namesAnswered; }); // already waiting
        sender.enqueue("TOPIC #x");
        QCOMPARE(sender.queuedLines(), (QStringList { "NAMES #x", "TOPIC #x" }));
        namesAnswered = true;
        r.clock.advance(500);
        // The answered line is dropped without spending the turn.
        QCOMPARE(r.lines, (QStringList { "WHO #x", "TOPIC #x" }));
        QCOMPARE(r.times, (Times { 0, 500 }));
        // Once sent, the same line may be queued again.
        sender.enqueue("WHO #x");
        // TOPIC used the turn at 500 ms, so this line waits until 1000.
        r.clock.advance(500);
        QCOMPARE(r.lines.last(), QStringLiteral("WHO #x"));
        QCOMPARE(r.times.last(), 1000);
    }
};

WL_TEST_GUILESS_MAIN(TstIrcPacedSender)
#include "tst_irc_paced_sender.moc"
