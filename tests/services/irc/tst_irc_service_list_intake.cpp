// Long lists and floods of answers from a scripted server: a server PING
// behind 100,000 ban entries is answered in time, every kind of list is
// taken a slice per turn of the event loop and told once per slice, and
// WHOIS answers nobody asked for leave nothing behind, while those asked
// for are kept in bounded number for a bounded time.

#include "manual_time_source.h"
#include "scripted_irc_server.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <optional>

namespace {

// An engine on a manual clock registered as "ana" with "#c" joined, on a
// scripted server. No debug listener: every received line would be kept.
struct Listing {
    ManualTimeSource clock;
    ScriptedIrcServer server;
    IRCService engine { clock };
    int pings = 0;

    bool setUp()
    {
        if (!server.listen())
            return false;
        DeploymentSettings::setInstance(loopbackDeploymentSettings(server.address()));
        std::optional<std::optional<AsyncError>> result;
        engine.connect(server.host(), "ana", server.port(), false, std::nullopt,
                       [&](std::optional<AsyncError> e) { result = e; });
        if (!QTest::qWaitFor([&] { return result.has_value(); }, 5000) || result->has_value()
            || !server.waitForConnection())
            return false;
        server.send(":irc.test 001 ana :Bienvenido");
        server.send(":ana!a@h.example JOIN #c");
        return QTest::qWaitFor([&] { return engine.isRegistered() && engine.channel("#c"); }, 5000);
    }

    // The server's PING behind `bytes`; the PONG once the engine wrote it.
    // The wait runs the event loop as the application does: QTest's waits
    // sleep between turns of the loop, which would make intake look slow.
    std::optional<ScriptedIrcServer::Line> sendThenPing(const QByteArray& bytes, int timeoutMs = 50'000)
    {
        const QString pong = QStringLiteral("PONG :tras-%1").arg(++pings);
        std::optional<ScriptedIrcServer::Line> found;
        QEventLoop loop;
        QObject::connect(&server, &ScriptedIrcServer::lineReceived, &loop,
                         [&](int, const ScriptedIrcServer::Line& line) {
                             if (line.text == pong) {
                                 found = line;
                                 loop.quit();
                             }
                         });
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        server.sendRaw(bytes + "PING :" + pong.mid(6).toUtf8() + "\r\n");
        loop.exec();
        return found;
    }

    // Moves the clock with the server answering the engine's lag pings,
    // so that the link stays up.
    void advanceAlive(qint64 ms)
    {
        if (!answeringPings) {
            server.onLine(QRegularExpression(QStringLiteral("^PING (\\d+)$")), { QStringLiteral(":irc.test PONG irc.test :\\1") });
            answeringPings = true;
        }
        constexpr qint64 kStepMs = 5000;
        for (qint64 done = 0; done < ms; done += kStepMs) {
            clock.advance(std::min(kStepMs, ms - done));
            const QString token = QStringLiteral("paso-%1").arg(++steps);
            engine.sendRaw(ScriptedIrcServer::kSyncPrefix + token);
            server.waitForSync(token);
        }
    }
    bool answeringPings = false;
    int steps = 0;
};

// Counts the turns of the event loop from its creation on.
struct LoopTurns {
    QTimer timer;
    int count = 0;
    LoopTurns()
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] { ++count; });
        timer.start();
    }
};

// The engine's intake batches (one per slice of lines taken in one go) and
// what was told in each: ban announcements and user-list calls of "#c".
struct Batches {
    int count = 0;
    int bans = 0;
    int userLists = 0;
    // The most of each told between two batch ends.
    int mostBans = 0;
    int mostUserLists = 0;
    int bansSince = 0;
    int userListsSince = 0;

    explicit Batches(IRCService& engine)
    {
        const ConversationStore& store = engine.conversations();
        store.addChangeListener([this](const ConversationChange& c) {
            if (c.kind == ConversationChange::Kind::BansChanged && c.key == "#c") {
                ++bans;
                mostBans = std::max(mostBans, ++bansSince);
            }
        });
        store.addBatchEndListener([this] {
            ++count;
            bansSince = 0;
            userListsSince = 0;
        });
        engine.addUserListListener([this](const QString& key) {
            if (key != "#c")
                return;
            ++userLists;
            mostUserLists = std::max(mostUserLists, ++userListsSince);
        });
    }
};

// Heap bytes in use (glibc): what the process holds, without the freed
// memory the allocator keeps for later.
qint64 heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

constexpr qint64 kMiB = 1024 * 1024;

QByteArray banLines(const QByteArray& channel, int from, int count)
{
    QByteArray out;
    out.reserve(qsizetype(count) * 60);
    for (int i = from; i < from + count; ++i)
        out += ":irc.test 367 ana " + channel + " *!*@host-" + QByteArray::number(i) + ".example op 1700000000\r\n";
    return out;
}

} // namespace

class TstIrcServiceListIntake : public QObject {
    Q_OBJECT

private slots:
    // The server's PING behind a ban list of 100,000 entries is answered
    // within 2 s. The list is as long as this build takes in about 1 s, up
    // to 100,000 (a Release build takes all of them), and never shorter
    // than 20,000 (where taking each entry by a scan of those held takes
    // minutes). On the way the event loop turns between slices, the list
    // is told once per slice, and the heap holds no more than the bounded
    // list.
    void aPingBehindALongBanListIsAnsweredInTime()
    {
        Listing f;
        QVERIFY(f.setUp());
        // How fast this build takes entries here and now.
        f.server.send(":ana!a@h.example JOIN #medir");
        constexpr int kSample = 10'000;
        QElapsedTimer sample;
        sample.start();
        QVERIFY(f.sendThenPing(banLines("#medir", 0, kSample)));
        const double perMs = kSample / double(std::max<qint64>(1, sample.elapsed()));
        const int entries = std::clamp(int(perMs * 1000), 20'000, 100'000);

        LoopTurns turns;
        Batches batches(f.engine);

        const qint64 heapBefore = heapInUse();
        QByteArray bytes = banLines("#c", 0, entries);
        const qint64 sentAt = f.server.elapsedMs();
        const int turnsBefore = turns.count;
        const auto pong = f.sendThenPing(bytes);
        bytes.clear();
        QVERIFY(pong);
        const qint64 pongAfterMs = pong->atMs - sentAt;
        const int turnsTaken = turns.count - turnsBefore;
        qInfo("%d entries (%.1f/ms measured): PONG after %lld ms; %d slices in %d turns of the loop; %lld bans held, "
              "told %d times; %d user-list calls; heap %+lld KiB",
              entries, perMs, pongAfterMs, batches.count, turnsTaken, qint64(f.engine.channel("#c")->bans().size()),
              batches.bans, batches.userLists, (heapInUse() - heapBefore) / 1024);

        QVERIFY2(pongAfterMs <= 2000, qPrintable(QString::number(pongAfterMs)));
        // Taken in many slices with the loop turning between them, each
        // slice's bans and user list told at most once.
        QVERIFY2(batches.count >= 10, qPrintable(QString::number(batches.count)));
        QVERIFY2(turnsTaken * 2 + 2 >= batches.count, qPrintable(QStringLiteral("%1 turns").arg(turnsTaken)));
        QVERIFY(batches.bans > 0);
        QCOMPARE(batches.mostBans, 1);
        QCOMPARE(batches.mostUserLists, 1);
        // Bounded: the first kMaxBans masks are held, the rest was dropped.
        const QList<ChannelBan>& bans = f.engine.channel("#c")->bans();
        QCOMPARE(bans.size(), std::min<qsizetype>(entries, IRCChannel::kMaxBans));
        QCOMPARE(bans.last().mask(), QStringLiteral("*!*@host-%1.example").arg(bans.size() - 1));
        QVERIFY2(heapInUse() - heapBefore < 16 * kMiB, qPrintable(QString::number(heapInUse() - heapBefore)));
        // A mask listed again still replaces its entry, at the bound too.
        QVERIFY(f.sendThenPing(":irc.test 367 ana #c *!*@HOST-7.example eva 1700000001\r\n"));
        QCOMPARE(bans.size(), std::min<qsizetype>(entries, IRCChannel::kMaxBans));
        QCOMPARE(bans.at(7).mask(), QString("*!*@HOST-7.example"));
        QCOMPARE(bans.at(7).setBy(), QString("eva"));
    }

    // Every kind of list the server sends is taken a slice per turn of the
    // event loop and told once per slice (the user-list listeners) or once
    // at its end (the LIST and WHO listeners, the history page), and the
    // PING behind it is answered within 2 s.
    void longListsAreTakenInSlicesAndToldPerSlice_data()
    {
        constexpr int kEntries = 10'000;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("kept");

        QByteArray names;
        for (int i = 0; i < kEntries; i += 40) {
            names += ":irc.test 353 ana = #c :";
            for (int j = i; j < i + 40; ++j)
                names += (j % 7 == 0 ? "+u" : "u") + QByteArray::number(j) + ' ';
            names += "\r\n";
        }
        names += ":irc.test 366 ana #c :End of /NAMES list.\r\n";
        QTest::newRow("names") << names << "users=10001";

        QByteArray who;
        for (int i = 0; i < kEntries; ++i)
            who += ":irc.test 352 ana #c w" + QByteArray::number(i) + " h" + QByteArray::number(i)
                + ".example irc.test u" + QByteArray::number(i) + " H :0 Alguien\r\n";
        who += ":irc.test 315 ana #c :End of /WHO list.\r\n";
        QTest::newRow("who") << who << "users=10001 who=10000";

        QByteArray list = ":irc.test 321 ana Channel :Users  Name\r\n";
        for (int i = 0; i < kEntries; ++i)
            list += ":irc.test 322 ana #sala" + QByteArray::number(i) + " " + QByteArray::number(i % 300) + " :Tema\r\n";
        list += ":irc.test 323 ana :End of /LIST\r\n";
        QTest::newRow("list") << list << "users=1 list=10000";

        QTest::newRow("bans") << banLines("#c", 0, kEntries) + ":irc.test 368 ana #c :End\r\n"
                              << "users=1 bans=10000";

        // Exception and invite lists and MONITOR answers are not kept.
        QByteArray others;
        for (int i = 0; i < kEntries; ++i) {
            const QByteArray n = QByteArray::number(i);
            others += ":irc.test 348 ana #c *!*@e" + n + " op 1700000000\r\n";
            others += ":irc.test 346 ana #c *!*@i" + n + " op 1700000000\r\n";
            others += ":irc.test 730 ana :m" + n + "!u@h\r\n";
        }
        QTest::newRow("exceptions, invites, monitor") << others << "users=1";

        QByteArray history = ":irc.test BATCH +h1 chathistory #c\r\n";
        for (int i = 0; i < kEntries / 2; ++i)
            history += "@batch=h1;msgid=m" + QByteArray::number(i) + ";time=2023-11-14T22:00:00.000Z :bea!b@h.example "
                                                                     "PRIVMSG #c :hola "
                + QByteArray::number(i) + "\r\n";
        history += ":irc.test BATCH -h1\r\n";
        QTest::newRow("history page") << history << QStringLiteral("users=1 page=%1").arg(IRCService::kMaxHistoryBatchMessages);
    }
    void longListsAreTakenInSlicesAndToldPerSlice()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, kept);
        Listing f;
        QVERIFY(f.setUp());
        LoopTurns turns;
        Batches batches(f.engine);
        QList<int> listed;
        qsizetype page = -1;
        f.engine.addWhoListener([&](const WhoAnswer& a) { listed << int(a.entries.size()); });
        f.engine.addListListener([&](const QList<ChannelListEntry>& e) { listed << int(e.size()); });
        f.engine.addChathistoryListener([&](const QString&, const QList<IRCMessage>& p) { page = p.size(); });

        const qint64 sentAt = f.server.elapsedMs();
        const int turnsBefore = turns.count;
        const auto pong = f.sendThenPing(bytes);
        QVERIFY(pong);
        const int turnsTaken = turns.count - turnsBefore;
        qInfo("PONG after %lld ms; %d slices in %d turns of the loop; %d user-list calls", pong->atMs - sentAt,
              batches.count, turnsTaken, batches.userLists);
        QVERIFY2(pong->atMs - sentAt <= 2000, qPrintable(QString::number(pong->atMs - sentAt)));
        QVERIFY2(batches.count >= 2, qPrintable(QString::number(batches.count)));
        QVERIFY2(turnsTaken * 2 + 2 >= batches.count, qPrintable(QStringLiteral("%1 turns").arg(turnsTaken)));
        QVERIFY(batches.mostBans <= 1);
        QVERIFY(batches.mostUserLists <= 1);

        QStringList held { QStringLiteral("users=%1").arg(f.engine.channel("#c")->users().size()) };
        if (!f.engine.channel("#c")->bans().isEmpty())
            held << QStringLiteral("bans=%1").arg(f.engine.channel("#c")->bans().size());
        if (!listed.isEmpty())
            held << (kept.contains("who") ? "who=" : "list=") + QString::number(listed.value(0));
        if (page >= 0)
            held << QStringLiteral("page=%1").arg(page);
        QCOMPARE(held.join(' '), kept);
        QVERIFY(listed.size() <= 1);
    }

    // 40,000 WHOIS answers nobody asked for leave the heap within 10 MB of
    // where it was, and nothing of them is told or kept; the one answer
    // asked for among them is.
    void unaskedWhoisAnswersLeaveNothingBehind()
    {
        Listing f;
        QVERIFY(f.setUp());
        QStringList told;
        f.engine.addWhoisListener([&](const WhoisInfo& w) { told << w.nick(); });
        QVERIFY(f.engine.sendWhois("Pedida"));
        QVERIFY(f.server.waitForLine(QRegularExpression("^WHOIS Pedida$")));

        constexpr int kAnswers = 40'000;
        const qint64 heapBefore = heapInUse();
        QByteArray bytes;
        bytes.reserve(qsizetype(kAnswers) * 200);
        for (int i = 0; i < kAnswers; ++i) {
            const QByteArray nick = (i == kAnswers / 2 ? QByteArray("Pedida") : "nadie" + QByteArray::number(i));
            bytes += ":irc.test 311 ana " + nick + " u" + QByteArray::number(i) + " h" + QByteArray::number(i)
                + ".example * :Alguien que nadie pidió\r\n";
            bytes += ":irc.test 319 ana " + nick + " :#c #d @#e\r\n";
            bytes += ":irc.test 318 ana " + nick + " :End of /WHOIS list.\r\n";
        }
        bytes += ":irc.test 301 ana nadie7 :fuera\r\n:irc.test 401 ana nadie8 :No such nick\r\n";
        QVERIFY(f.sendThenPing(bytes));
        bytes = QByteArray();
        const qint64 grown = heapInUse() - heapBefore;
        qInfo("heap after %d unasked WHOIS answers: %+lld KiB", kAnswers, grown / 1024);

        QVERIFY2(grown < 10 * kMiB, qPrintable(QString::number(grown)));
        QCOMPARE(told, QStringList { "Pedida" });
        QCOMPARE(f.engine.getWhoisInfo("pedida")->host(), std::optional<QString>("h20000.example"));
        for (const char* nick : { "nadie0", "nadie7", "nadie8", "nadie39999" })
            QVERIFY2(!f.engine.getWhoisInfo(nick), nick);
    }

    // What is asked for and answered is kept, up to kMaxWhoisAnswers
    // answers (the oldest go first) for kWhoisAnswerMaxAgeMs; an answer
    // that comes after kWhoisAnswerWaitMs answers nothing still asked.
    void askedWhoisAnswersAreKeptWithinBounds()
    {
        Listing f;
        QVERIFY(f.setUp());
        int told = 0;
        f.engine.addWhoisListener([&](const WhoisInfo&) { ++told; });
        // Asked and answered a few hundred at a time.
        const int answers = int(IRCService::kMaxWhoisAnswers) + 100;
        for (int from = 0; from < answers; from += 300) {
            QByteArray bytes;
            for (int i = from; i < std::min(answers, from + 300); ++i) {
                QVERIFY(f.engine.sendWhois("n" + QString::number(i)));
                bytes += ":irc.test 318 ana n" + QByteArray::number(i) + " :End\r\n";
            }
            QVERIFY(f.sendThenPing(bytes));
        }
        QCOMPARE(told, answers);
        QVERIFY(!f.engine.getWhoisInfo("n0"));
        QVERIFY(!f.engine.getWhoisInfo("n99"));
        QVERIFY(f.engine.getWhoisInfo("n100"));
        QVERIFY(f.engine.getWhoisInfo(QStringLiteral("n%1").arg(answers - 1)));

        QVERIFY(f.engine.sendWhois("tarde"));
        f.advanceAlive(IRCService::kWhoisAnswerWaitMs + 1);
        QVERIFY(f.sendThenPing(":irc.test 311 ana tarde t h * :Tarde\r\n:irc.test 318 ana tarde :End\r\n"));
        QCOMPARE(told, answers);
        QVERIFY(!f.engine.getWhoisInfo("tarde"));

        QVERIFY(f.engine.getWhoisInfo(QStringLiteral("n%1").arg(answers - 1)));
        f.advanceAlive(IRCService::kWhoisAnswerMaxAgeMs - IRCService::kWhoisAnswerWaitMs);
        QVERIFY(!f.engine.getWhoisInfo(QStringLiteral("n%1").arg(answers - 1)));
        QVERIFY(f.engine.isConnected());
    }
};

WL_TEST_GUILESS_MAIN(TstIrcServiceListIntake)

#include "tst_irc_service_list_intake.moc"
