// The reputation sync's walk over the current conversation's users, on the
// test clock against a scripted server: its cadence, the spacing and order
// of its WHOIS lines, one walk at a time, and where it sends nothing; then
// its arithmetic and the profile paths of one user's step.

#include "irc/engine_harness.h"
#include "test_main.h"

#include "services/local_services.h"
#include "services/reputation_sync.h"

#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

const QRegularExpression kWhois(QStringLiteral("^WHOIS (\\S+)$"));

struct Sent {
    QString nick;
    qint64 atMs;
};

// A scripted server with us in "#sala". The engine walks its users by
// itself too (its away refresh), so the walk's WHOIS lines are told apart
// by the sync's own report, stamped with the clock time they were queued
// at; the server's record shows they went out.
struct SyncHarness : EngineHarness {
    std::unique_ptr<UnrealIRCdReputationSync> sync;
    QList<Sent> whois;
    QStringList wire; // every WHOIS nick the server got
    int seen = 0;
    qint64 start = clock.nowMs();

    SyncHarness() { server.onLine(QRegularExpression(QStringLiteral("^PING (.*)$")), { QStringLiteral("PONG \\1") }); }

    void watch(UnrealIRCdReputationSync& s)
    {
        QObject::connect(&s, &UnrealIRCdReputationSync::whoisQueued, &s,
                         [this](const QString& nick) { whois << Sent { nick, clock.nowMs() - start }; });
    }

    bool setUp(const QStringList& others)
    {
        if (!registerAndJoin(QStringLiteral("#sala")))
            return false;
        QStringList names { QStringLiteral("ana") };
        names += others;
        // Several 353 lines, as a server splits a long list.
        for (qsizetype i = 0; i < names.size(); i += 40)
            server.send(QStringLiteral(":irc.test 353 ana = #sala :") + names.mid(i, 40).join(QLatin1Char(' ')));
        if (!sendAndWait(QStringLiteral(":irc.test 366 ana #sala :End of /NAMES list.")))
            return false;
        // The join's own follow-up queries leave before the walk starts.
        run(10'000, 1000);
        sync = std::make_unique<UnrealIRCdReputationSync>(*engine, VideoDatabaseService::instance(), clock);
        watch(*sync);
        return engine->channel(QStringLiteral("#sala"))->users().size() == names.size();
    }

    void collect()
    {
        settle(15);
        const QStringList lines = clientLines();
        for (; seen < lines.size(); ++seen)
            if (const auto m = kWhois.match(lines[seen]); m.hasMatch())
                wire << m.captured(1);
    }

    // Moves the clock in steps; the server's answers (PONG) keep the
    // connection alive.
    void run(qint64 ms, qint64 step = 100)
    {
        for (qint64 t = 0; t < ms; t += step) {
            clock.advance(std::min(step, ms - t));
            collect();
        }
    }

    QStringList nicks() const
    {
        QStringList out;
        for (const Sent& s : whois)
            out << s.nick;
        return out;
    }
    // Each queued WHOIS reached the server.
    bool allOnTheWire() const
    {
        return std::all_of(whois.cbegin(), whois.cend(), [this](const Sent& s) { return wire.contains(s.nick); });
    }
};

// A profile store holding one profile; records the updates asked of it.
class StoredProfile final : public VideoDatabaseService {
public:
    explicit StoredProfile(std::optional<UserProfile> profile)
        : _profile(std::move(profile))
    {
    }
    void getUserProfile(std::function<void(std::optional<UserProfile>)> done) override { done(_profile); }
    void updateReputation(int reputation, const QString& reason, std::function<void()> done) override
    {
        updates << qMakePair(reputation, reason);
        done();
    }
    QList<QPair<int, QString>> updates;

private:
    std::optional<UserProfile> _profile;
};

} // namespace

class TstReputationSync : public QObject {
    Q_OBJECT

private slots:
    void walksTheUserListEveryFiveMinutesOneWhoisAtATime()
    {
        SyncHarness h;
        const QStringList others { "bea", "@carla", "+dani" };
        QVERIFY(h.setUp(others));
        const QStringList users = h.engine->channel("#sala")->users();
        h.sync->startAutoSync();
        const qint64 start = h.clock.nowMs() - h.start;

        // Nothing at once: the first walk comes one interval later.
        h.run(UnrealIRCdReputationSync::kSyncIntervalMs - 1, 1000);
        QVERIFY(h.whois.isEmpty());
        h.run(1);
        QCOMPARE(h.whois.size(), 1);
        h.run(users.size() * (UnrealIRCdReputationSync::kWhoisSpacingMs + 100));
        QCOMPARE(h.nicks(), users);
        QVERIFY(h.allOnTheWire());
        QCOMPARE(h.whois.first().atMs - start, UnrealIRCdReputationSync::kSyncIntervalMs);
        for (qsizetype i = 1; i < h.whois.size(); ++i)
            QVERIFY2(h.whois[i].atMs - h.whois[i - 1].atMs >= UnrealIRCdReputationSync::kWhoisSpacingMs,
                     qPrintable(QStringLiteral("%1 ms after the one before").arg(h.whois[i].atMs - h.whois[i - 1].atMs)));
        QVERIFY(!h.sync->isSyncing());

        // The next walk, one interval after the first.
        h.whois.clear();
        const qint64 walk = users.size() * (UnrealIRCdReputationSync::kWhoisSpacingMs + 100);
        h.run(UnrealIRCdReputationSync::kSyncIntervalMs - walk - 100, 1000);
        QVERIFY(h.whois.isEmpty());
        h.run(walk + 100);
        QCOMPARE(h.nicks(), users);
        QCOMPARE(h.whois.first().atMs - start, 2 * UnrealIRCdReputationSync::kSyncIntervalMs);
        QVERIFY(h.engine->isConnected());
    }

    void aWalkLongerThanTheIntervalIsNotJoinedByASecond()
    {
        // 150 users take 315 s at the walk's pace: the tick at 600 s comes
        // mid-walk.
        SyncHarness h;
        QStringList others;
        for (int i = 0; i < 149; ++i)
            others << QStringLiteral("u%1").arg(i);
        QVERIFY(h.setUp(others));
        const QStringList users = h.engine->channel("#sala")->users();
        h.sync->startAutoSync();

        h.run(2 * UnrealIRCdReputationSync::kSyncIntervalMs + 1000, 3000);
        QVERIFY(h.sync->isSyncing());
        h.run(20'000, 3000);
        QVERIFY(!h.sync->isSyncing());
        QCOMPARE(h.nicks(), users);

        // The tick after it walks again from the first user.
        h.whois.clear();
        h.run(UnrealIRCdReputationSync::kSyncIntervalMs + 1000, 3000);
        QVERIFY(!h.whois.isEmpty());
        QCOMPARE(h.whois.first().nick, users.first());
    }

    void sendsNothingWithoutAConversationOrAConnection()
    {
        // Connected, in no conversation.
        SyncHarness h;
        QVERIFY(h.connect() && h.waitForClientLines(3) && h.welcome());
        QVERIFY(!h.engine->currentChannel());
        h.seen = h.clientLines().size();
        UnrealIRCdReputationSync sync(*h.engine, VideoDatabaseService::instance(), h.clock);
        h.watch(sync);
        sync.startAutoSync();
        h.run(UnrealIRCdReputationSync::kSyncIntervalMs + 5000, 1000);
        QVERIFY(h.whois.isEmpty());
        QVERIFY(!sync.isSyncing());

        // Never connected: a walk ends at once.
        ManualTimeSource clock;
        IRCService offline(clock);
        UnrealIRCdReputationSync idle(offline, VideoDatabaseService::instance(), clock);
        bool ended = false;
        idle.syncAllUsers([&] { ended = true; });
        QVERIFY(ended);
        QVERIFY(!idle.isSyncing());
    }

    void aWalkStopsWhenTheConnectionEnds()
    {
        SyncHarness h;
        QStringList others;
        for (int i = 0; i < 20; ++i)
            others << QStringLiteral("u%1").arg(i);
        QVERIFY(h.setUp(others));
        bool ended = false;
        h.sync->syncAllUsers([&] { ended = true; });
        h.run(4 * UnrealIRCdReputationSync::kWhoisSpacingMs);
        QVERIFY(h.allOnTheWire());
        QVERIFY(h.sync->isSyncing());
        const qsizetype before = h.whois.size();
        QVERIFY(before >= 4);

        h.server.closeConnection();
        QVERIFY(QTest::qWaitFor([&] { return !h.engine->isConnected(); }, 5000));
        QVERIFY(ended);
        QVERIFY(!h.sync->isSyncing());
        // Nothing more is queued, the reconnect included.
        h.run(30'000, 500);
        QCOMPARE(h.whois.size(), before);
    }

    void disposeStopsEverythingAndMayBeRepeated()
    {
        SyncHarness h;
        QVERIFY(h.setUp({ "bea", "carla", "dani", "eva" }));
        UnrealIRCdReputationSync sync(*h.engine, VideoDatabaseService::instance(), h.clock, { { "bea", 7000 } });
        h.watch(sync);
        sync.startAutoSync();
        h.run(UnrealIRCdReputationSync::kSyncIntervalMs + 700, 1000);
        QVERIFY(sync.isSyncing());
        const qsizetype before = h.whois.size();

        sync.dispose();
        QVERIFY(!sync.isSyncing());
        QVERIFY(!sync.isAutoSyncRunning());
        QVERIFY(sync.reputations().isEmpty());
        sync.dispose();
        QVERIFY(!sync.isAutoSyncRunning());
        QVERIFY(sync.reputations().isEmpty());

        h.run(2 * UnrealIRCdReputationSync::kSyncIntervalMs, 1000);
        QCOMPARE(h.whois.size(), before);
    }

    void convertsToTheAppScale_data()
    {
        QTest::addColumn<int>("irc");
        QTest::addColumn<int>("app");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("149") << 149 << 1;
        QTest::newRow("150 (half up)") << 150 << 2;
        QTest::newRow("4999") << 4999 << 50;
        QTest::newRow("10049") << 10049 << 100;
        QTest::newRow("20000 (clamped)") << 20000 << 100;
        QTest::newRow("-60 (clamped)") << -60 << 0;
    }
    void convertsToTheAppScale()
    {
        QFETCH(int, irc);
        QFETCH(int, app);
        QCOMPARE(UnrealIRCdReputationSync::convertIRCToAppReputation(irc), app);
    }

    void hybridScore_data()
    {
        QTest::addColumn<int>("converted");
        QTest::addColumn<int>("hybrid");
        QTest::newRow("c = 0") << 0 << 30;
        QTest::newRow("c = 50") << 50 << 50;
        QTest::newRow("c = 51 (50.4)") << 51 << 50;
        QTest::newRow("c = 54 (51.6)") << 54 << 52;
        QTest::newRow("c = 100") << 100 << 70;
    }
    void hybridScore()
    {
        QFETCH(int, converted);
        QFETCH(int, hybrid);
        QCOMPARE(UnrealIRCdReputationSync::convertIRCToAppReputation(converted * 100), converted);
        QCOMPARE(UnrealIRCdReputationSync::calculateHybridReputation(converted * 100), hybrid);
    }

    void oneUsersStepChangesTheProfileOnlyFarFromNeutral_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<int>("updatedTo"); // -1: no update
        QTest::addColumn<QString>("reason");
        QTest::newRow("no profile stored") << false << "dani" << -1 << "";
        QTest::newRow("no IRC reputation") << true << "zoe" << -1 << "";
        QTest::newRow("table keyed by the nick as passed") << true << "DANI" << -1 << "";
        QTest::newRow("5000: hybrid 50") << true << "bea" << -1 << "";
        QTest::newRow("6000: hybrid 54") << true << "carla" << -1 << "";
        QTest::newRow("3900: hybrid 46") << true << "eva" << -1 << "";
        QTest::newRow("7000: hybrid 58") << true << "dani" << 58 << "Sincronización con IRC (IRC: 70, Video: 50)";
        QTest::newRow("3700: hybrid 45") << true << "fede" << 45 << "Sincronización con IRC (IRC: 37, Video: 50)";
    }
    void oneUsersStepChangesTheProfileOnlyFarFromNeutral()
    {
        QFETCH(bool, stored);
        QFETCH(QString, nick);
        QFETCH(int, updatedTo);
        QFETCH(QString, reason);
        const UserProfile profile(QStringLiteral("ana"), UserRole::user);
        StoredProfile store(stored ? std::optional(profile) : std::nullopt);
        ManualTimeSource clock;
        IRCService engine(clock);
        UnrealIRCdReputationSync sync(engine, store, clock,
                                      { { "bea", 5000 }, { "carla", 6000 }, { "dani", 7000 }, { "eva", 3900 }, { "fede", 3700 } });
        std::optional<std::optional<UserProfile>> answer;
        sync.syncUserReputation(nick, [&](std::optional<UserProfile> p) { answer = p; });
        clock.advance(UnrealIRCdReputationSync::kWhoisWaitMs);
        QVERIFY(answer.has_value());
        QVERIFY(*answer == (stored ? std::optional(profile) : std::nullopt));
        if (updatedTo < 0) {
            QVERIFY(store.updates.isEmpty());
        } else {
            QCOMPARE(store.updates.size(), 1);
            QCOMPARE(store.updates.first().first, updatedTo);
            QCOMPARE(store.updates.first().second, reason);
        }
    }
};

WL_TEST_GUILESS_MAIN(TstReputationSync)
#include "tst_reputation_sync.moc"
