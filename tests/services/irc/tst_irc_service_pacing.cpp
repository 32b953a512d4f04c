// The engine's own follow-up queries after joins leave through one paced
// queue: a quick series of joins never turns into a burst the server would
// punish, and channels the server already answered are not asked again.

#include "engine_harness.h"
#include "test_main.h"

#include "services/irc/paced_sender.h"

#include <QTest>

namespace {

const QRegularExpression kFollowUp(QStringLiteral("^(NAMES|TOPIC|WHO|WHOIS) "));

struct Sent {
    QString line;
    qint64 atMs;
};

struct Pacing : EngineHarness {
    qint64 start = clock.nowMs();
    QList<Sent> sent; // the follow-up lines with the clock time they left at
    int seen = 0;

    bool setUp()
    {
        return connect() && waitForClientLines(3) && welcome();
    }

    // Takes the client lines written so far, stamping the follow-ups.
    void collect()
    {
        settle(15);
        const QStringList lines = clientLines();
        for (; seen < lines.size(); ++seen)
            if (kFollowUp.match(lines[seen]).hasMatch())
                sent << Sent { lines[seen], clock.nowMs() - start };
    }

    // Moves the clock in small steps so every line is stamped with its time.
    void run(qint64 ms, qint64 step = 100)
    {
        for (qint64 t = 0; t < ms; t += step) {
            clock.advance(step);
            collect();
        }
    }

    QStringList linesFrom(int index, const QString& prefix) const
    {
        QStringList out;
        for (int i = index; i < sent.size(); ++i)
            if (sent[i].line.startsWith(prefix))
                out << sent[i].line;
        return out;
    }
};

} // namespace

class TstIrcServicePacing : public QObject {
    Q_OBJECT

private slots:
    void quickJoinsSpaceTheirFollowUpsAndSkipAnsweredChannels()
    {
        Pacing h;
        QVERIFY(h.setUp());
        const QStringList names { "#c1", "#c2", "#c3", "#c4", "#c5", "#c6" };
        for (const QString& n : names)
            h.engine->joinChannel(n);
        QVERIFY(h.server.waitForLine(QRegularExpression("^JOIN #c6$")));

        // The server confirms all six joins, then answers names and topic of
        // the first three only (a missing topic counts as an answer too).
        QStringList replies;
        for (const QString& n : names)
            replies << QStringLiteral(":ana!u@h.test JOIN %1").arg(n);
        for (const QString& n : { QString("#c1"), QString("#c2"), QString("#c3") }) {
            replies << QStringLiteral(":irc.test 353 ana = %1 :ana bea").arg(n)
                    << QStringLiteral(":irc.test 366 ana %1 :End of /NAMES list.").arg(n);
            replies << (n == "#c3" ? QStringLiteral(":irc.test 331 ana #c3 :No topic is set.")
                                   : QStringLiteral(":irc.test 332 ana %1 :tema de %1").arg(n));
        }
        replies << ":irc.test NOTICE ana :fin";
        h.server.send(replies);
        QVERIFY(QTest::qWaitFor([&] { return h.debugLines.contains(":irc.test NOTICE ana :fin"); }, 5000));
        h.collect();

        // Twelve NAMES/TOPIC lines were asked for at once: only the burst left.
        QCOMPARE(h.sent.size(), PacedSender::kDefaultBurst);
        const QStringList firstBurst { "NAMES #c1", "TOPIC #c1", "NAMES #c2", "TOPIC #c2" };
        QCOMPARE((QStringList { h.sent[0].line, h.sent[1].line, h.sent[2].line, h.sent[3].line }), firstBurst);
        const int answeredAt = h.sent.size();

        // The user's own command does not wait behind the queue.
        h.engine->sendWhois("zed");
        QVERIFY(h.server.waitForLine(QRegularExpression("^WHOIS zed$"), 2000));
        h.collect();
        h.sent.removeIf([](const Sent& s) { return s.line == QLatin1String("WHOIS zed"); });

        h.run(12'000);

        // Never more than the burst plus one line per interval, in any window.
        for (int i = 0; i < h.sent.size(); ++i) {
            for (int j = i; j < h.sent.size(); ++j) {
                const qint64 span = h.sent[j].atMs - h.sent[i].atMs;
                QVERIFY2(j - i + 1 <= PacedSender::kDefaultBurst + span / PacedSender::kDefaultSpacingMs,
                         qPrintable(QStringLiteral("%1 lines in %2 ms (%3 .. %4)")
                                        .arg(j - i + 1)
                                        .arg(span)
                                        .arg(h.sent[i].line, h.sent[j].line)));
            }
        }
        // The backlog really was spread out, not dropped.
        QVERIFY(h.sent.last().atMs >= 4 * PacedSender::kDefaultSpacingMs);

        // Answered channels are not asked again; the others still are, also
        // by the later follow-ups.
        for (const QString& n : { QString("#c1"), QString("#c2"), QString("#c3") }) {
            QVERIFY2(h.linesFrom(answeredAt, "NAMES " + n).isEmpty(), qPrintable(n));
            QVERIFY2(h.linesFrom(answeredAt, "TOPIC " + n).isEmpty(), qPrintable(n));
        }
        for (const QString& n : { QString("#c4"), QString("#c5"), QString("#c6") }) {
            QVERIFY2(h.linesFrom(0, "NAMES " + n).size() >= 2, qPrintable(n));
            QVERIFY2(h.linesFrom(0, "TOPIC " + n).size() >= 2, qPrintable(n));
        }
        // The WHO after an end of names goes through the same queue.
        QVERIFY(!h.linesFrom(0, "WHO #c1").isEmpty());
    }

    void aNewJoinAsksAgain()
    {
        // Answers count since our JOIN: after leaving and coming back the
        // channel is asked again.
        Pacing h;
        QVERIFY(h.setUp());
        h.engine->joinChannel("#uno");
        QVERIFY(h.server.waitForLine(QRegularExpression("^JOIN #uno$")));
        h.server.send(QStringList { ":ana!u@h.test JOIN #uno", ":irc.test 366 ana #uno :End", ":irc.test 331 ana #uno :No topic" });
        QVERIFY(QTest::qWaitFor([&] { return h.engine->conversations().isJoined("#uno"); }, 5000));
        h.run(5000);
        h.server.send(QStringLiteral(":ana!u@h.test PART #uno"));
        QVERIFY(QTest::qWaitFor([&] { return !h.engine->conversations().isJoined("#uno"); }, 5000));
        const int before = h.sent.size();
        h.engine->joinChannel("#uno");
        h.run(2000);
        QVERIFY(!h.linesFrom(before, "NAMES #uno").isEmpty());
        QVERIFY(!h.linesFrom(before, "TOPIC #uno").isEmpty());
    }

    void lostConnectionClearsTheQueue()
    {
        Pacing h;
        QVERIFY(h.setUp());
        for (int i = 0; i < 8; ++i)
            h.engine->joinChannel(QStringLiteral("#q%1").arg(i));
        QVERIFY(h.server.waitForLine(QRegularExpression("^JOIN #q7$")));
        QStringList echoes;
        for (int i = 0; i < 8; ++i)
            echoes << QStringLiteral(":ana!u@h.test JOIN #q%1").arg(i);
        h.server.send(echoes);
        QVERIFY(QTest::qWaitFor([&] { return h.engine->conversations().joinedChannels().size() >= 8; }, 5000));
        QVERIFY(h.engine->_followUps().queuedCount() > 0);

        h.server.abortConnection();
        QVERIFY(QTest::qWaitFor([&] { return !h.engine->isRegistered(); }, 5000));
        QCOMPARE(h.engine->_followUps().queuedCount(), 0);

        // Whatever connection comes next gets none of the old follow-ups.
        for (int t = 0; t < 20; ++t) {
            h.clock.advance(500);
            h.settle(15);
        }
        for (int c = 1; c < h.server.connectionCount(); ++c)
            for (const QString& l : h.server.texts(c))
                QVERIFY2(!kFollowUp.match(l).hasMatch(), qPrintable(l));
    }
};

WL_TEST_GUILESS_MAIN(TstIrcServicePacing)
#include "tst_irc_service_pacing.moc"
