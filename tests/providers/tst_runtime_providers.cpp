// The session entries: simple values, away state, the stored default away
// text and the debug log.

#include "manual_time_source.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "scope_fixture.h"
#include "secret_bearing_lines.h"
#include "services/chat_history_service.h"
#include "services/irc/irc_service.h"
#include "test_main.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>
#include <optional>

// Lets the data tables below use std::optional<QString> as a column type, which QTest::addColumn
// and QFETCH handle through the meta-type system.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

} // namespace

// Each test builds its own ScopeFixture, or a bare DebugLogNotifier over a ManualTimeSource, so no
// state passes from one test or data row to the next. Time is manual: a deferred load runs when
// the test calls fireDue(), and a delayed notification comes when it calls advance(). That lets a
// test check the state both before and after the deferred step. The debug log tests work on the
// notifier directly, since they need control over the start time and each step of the clock.
class TstRuntimeProviders : public QObject {
    Q_OBJECT

private slots:
    void simpleEntriesStartEmptyAndServicesAreShared()
    {
        ScopeFixture f;
        QCOMPARE(f.scope->read(currentChannelProvider).state(), std::nullopt);
        QCOMPARE(f.scope->read(currentNicknameProvider).state(), std::nullopt);
        QCOMPARE(f.scope->read(lastChannelProvider).state(), std::nullopt);
        QVERIFY(f.scope->read(autoJoinChannelsProvider).state().isEmpty());
        QCOMPARE(f.scope->read(nickIdentifyModalAllowedProvider).state(), false);
        // The addresses are compared, not the values: two reads through one scope must give the
        // same service object.
        QCOMPARE(&f.scope->read(nickStyleServiceProvider), &f.scope->read(nickStyleServiceProvider));

        // The simple entries are distinct values even though they share a type.
        f.scope->read(currentChannelProvider).set(QStringLiteral("#Sala"));
        QCOMPARE(f.scope->read(currentChannelProvider).state(), std::optional<QString>(QStringLiteral("#Sala")));
        QCOMPARE(f.scope->read(lastChannelProvider).state(), std::nullopt);
        QVERIFY(f.prefs.keys().isEmpty()); // memory only
    }

    void awayStatus()
    {
        ScopeFixture f;
        UserAwayStatusNotifier& away = f.scope->read(userAwayStatusProvider);
        QVERIFY(!away.state().isAway());
        QCOMPARE(away.state().awayMessage(), std::nullopt);

        away.setAway(QStringLiteral("comiendo"));
        QVERIFY(away.state().isAway());
        away.setBack();
        QVERIFY(!away.state().isAway());
        // Coming back clears the away flag but keeps the text, so the message alone does not tell
        // whether the user is away.
        QCOMPARE(away.state().awayMessage(), std::optional<QString>("comiendo"));
        away.setAway(std::nullopt); // the earlier text stays
        QVERIFY(away.state().isAway());
        QCOMPARE(away.state().awayMessage(), std::optional<QString>("comiendo"));
    }

    void defaultAwayMessageLoads_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: key absent
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("absent") << QVariant() << std::optional<QString>();
        QTest::newRow("text") << QVariant(QStringLiteral("Vuelvo luego")) << std::optional<QString>("Vuelvo luego");
        // A stored value that is not a string counts as no message: 42 must not turn into "42",
        // nor the list into a joined text or its first element.
        QTest::newRow("wrong type: number") << QVariant(42) << std::optional<QString>();
        QTest::newRow("wrong type: list") << QVariant(QStringList { "a", "b" }) << std::optional<QString>();
    }

    // The stored text arrives in two steps: reading the entry gives none and leaves the load
    // waiting, and fireDue() then runs it and passes the result on to the engine.
    void defaultAwayMessageLoads()
    {
        QFETCH(QVariant, stored);
        QFETCH(std::optional<QString>, expected);
        ScopeFixture f;
        if (stored.isValid())
            f.prefs.setValue(QStringLiteral("default_away_message"), stored);
        // The engine starts with an old text so that the rows expecting none prove something: the
        // load has to clear it there, not merely leave the engine alone.
        f.engine().setDefaultAwayMessage(QStringLiteral("antiguo"));

        DefaultAwayMessageNotifier& away = f.scope->read(defaultAwayMessageProvider);
        QCOMPARE(away.state(), std::nullopt); // the default at once
        f.clock.fireDue();
        QCOMPARE(away.state(), expected);
        QCOMPARE(f.engine().defaultAwayMessage(), expected);
    }

    void defaultAwayMessageSaves_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QVariant>("storedAfter"); // invalid: key removed
        QTest::newRow("text stored") << std::optional<QString>("En reunión") << QVariant(QStringLiteral("En reunión"));
        QTest::newRow("none removes") << std::optional<QString>() << QVariant();
        // An empty text removes the key, yet the entry and the engine still hold the empty string
        // itself, since both are compared with the given text and not with none.
        QTest::newRow("empty removes") << std::optional<QString>("") << QVariant();
    }

    void defaultAwayMessageSaves()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(QVariant, storedAfter);
        ScopeFixture f;
        // An older text is stored first, so the two removing rows show a key really being deleted,
        // and the waiting load has had something to find.
        f.prefs.setString(QStringLiteral("default_away_message"), QStringLiteral("viejo"));
        DefaultAwayMessageNotifier& away = f.scope->read(defaultAwayMessageProvider);
        // This has to come before fireDue(): the test is about a choice made while the first load
        // is still pending.
        away.setMessage(text);
        QCOMPARE(away.state(), text);
        QCOMPARE(f.engine().defaultAwayMessage(), text);
        // A missing key becomes an invalid QVariant here, which is how the table writes "removed".
        QCOMPARE(f.prefs.value(QStringLiteral("default_away_message")).value_or(QVariant()), storedAfter);

        // The load that was still waiting does not undo the newer text.
        f.clock.fireDue();
        QCOMPARE(away.state(), text);
        QCOMPARE(f.engine().defaultAwayMessage(), text);
    }

    void debugLogIsCappedAndStamped()
    {
        ScopeFixture f;
        DebugLogNotifier& log = f.scope->read(debugLogProvider);
        // Counting from 1 to 1001 goes one past the cap, so only "línea 1" falls out and "línea 2"
        // becomes the oldest.
        for (int i = 1; i <= 1001; ++i)
            log.addLog(QStringLiteral("línea %1").arg(i));
        QCOMPARE(log.state().size(), 1000);
        QVERIFY(log.state().first().endsWith("] línea 2"));
        QVERIFY(log.state().last().endsWith("] línea 1001"));
        const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
        QVERIFY(stamp.match(log.state().first()).hasMatch());
        // The clock is not moved in this test, so its current time is also the time of the last
        // line. mid(1, 8) skips the "[" and takes the eight characters of HH:mm:ss.
        const QString expectedTime = QDateTime::fromMSecsSinceEpoch(f.clock.nowMs()).toLocalTime().toString("HH:mm:ss");
        QCOMPARE(log.state().last().mid(1, 8), expectedTime);

        // A reader's copy is a snapshot.
        const QStringList before = log.state();
        log.addLog(QStringLiteral("otra"));
        // After one more line, the line that was last in the copy is the last but one in the log.
        QCOMPARE(before.last(), log.state().at(log.state().size() - 2));
        QVERIFY(before.last().endsWith("línea 1001"));
    }

    // Lines a second apart from `startMs` (local time), across one or more
    // wrap-arounds of the ring; each keeps its own receive time. The
    // summer-time row spans a change of the local offset where the zone
    // has one.
    void debugLogKeepsTheNewestInOrder_data()
    {
        QTest::addColumn<int>("added");
        QTest::addColumn<qint64>("startMs");
        const qint64 ordinary = ManualTimeSource::kDefaultStartMs;
        // Half an hour before the spring change of central Europe (01:00 UTC).
        const qint64 spring = QDateTime(QDate(2026, 3, 29), QTime(0, 30), Qt::UTC).toMSecsSinceEpoch();
        QTest::newRow("none") << 0 << ordinary;
        QTest::newRow("one") << 1 << ordinary;
        QTest::newRow("one short of full") << 999 << ordinary;
        QTest::newRow("full") << 1000 << ordinary;
        QTest::newRow("one past full") << 1001 << ordinary;
        // 3457 lines are three full rounds of 1000 and 457 more, so the oldest kept line, number
        // 2457, lies in the middle of the ring and not at its start.
        QTest::newRow("several wraps, mid-ring end") << 3457 << ordinary;
        QTest::newRow("across summer time") << 2500 << spring;
    }
    void debugLogKeepsTheNewestInOrder()
    {
        QFETCH(int, added);
        QFETCH(qint64, startMs);
        // A null result means the variable was not set, which the guard below keeps apart from one
        // set to an empty value.
        const QByteArray zone = qgetenv("TZ");
        // A fixed zone makes the summer-time row cross a change of offset whatever zone the
        // machine uses.
        qputenv("TZ", "Europe/Madrid");
        // A failing QCOMPARE returns from the function at once, so the zone is put back by a guard
        // and not by a last statement.
        const auto restore = qScopeGuard([&] {
            if (zone.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", zone);
        });
        ManualTimeSource clock(startMs);
        DebugLogNotifier log(clock);
        for (int i = 0; i < added; ++i) {
            log.addLog(QStringLiteral("línea %1").arg(i));
            // Moving the clock after the line is taken stamps line i with startMs + i * 1000, the
            // time the check below works out again.
            clock.advance(1000);
        }
        const QStringList lines = log.state();
        const int kept = std::min(added, int(DebugLogNotifier::kMaxLines));
        QCOMPARE(lines.size(), kept);
        for (int k = 0; k < kept; ++k) {
            const int i = added - kept + k;
            const QString time
                = QDateTime::fromMSecsSinceEpoch(startMs + qint64(i) * 1000).toLocalTime().toString("HH:mm:ss");
            QCOMPARE(lines.at(k), QStringLiteral("[%1] línea %2").arg(time).arg(i));
        }
    }

    // Secret-bearing lines stored before and after the ring wraps, and the
    // one in the slot that is overwritten next, are shown masked.
    void debugLogMasksAfterWrapAround_data()
    {
        // A row adds "before" lines, the JOIN, "after" lines and a closing IDENTIFY. "after" must
        // stay below 999, or the JOIN would be pushed out and the last check would fail.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("no wrap") << 10 << 10;
        // The JOIN is the 1000th line, the last that fits before older ones are dropped; the two
        // lines after it push out the first two.
        QTest::newRow("secret in the oldest slot") << 999 << 1;
        // The JOIN is the 1001st line, the first to push an older one out.
        QTest::newRow("secret at the wrap point") << 1000 << 0;
        QTest::newRow("many wraps") << 2345 << 678;
    }
    void debugLogMasksAfterWrapAround()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        ManualTimeSource clock;
        DebugLogNotifier log(clock);
        const QString identify = QStringLiteral(":yo!u@h PRIVMSG NickServ :IDENTIFY secreto");
        const QString join = QStringLiteral("JOIN #a,#b clave1,clave2");
        for (int i = 0; i < before; ++i)
            log.addLog(i % 2 ? identify : QStringLiteral("línea %1").arg(i));
        log.addLog(join);
        // The secret comes at every multiple of three here, against every odd number above, so
        // masked and plain lines take over each other's places once the ring is reused.
        for (int i = 0; i < after; ++i)
            log.addLog(i % 3 ? QStringLiteral("línea %1").arg(i) : identify);
        log.addLog(identify);

        const QStringList lines = log.state();
        QVERIFY(!lines.isEmpty());
        QVERIFY(lines.filter(QStringLiteral("secreto")).isEmpty());
        // Both channel keys start with "clave", so this one filter covers the whole key list.
        QVERIFY(lines.filter(QStringLiteral("clave")).isEmpty());
        QVERIFY(lines.last().contains(QStringLiteral("PRIVMSG NickServ")));
        // The channel names must survive the masking; only the keys after them are hidden.
        QVERIFY(!lines.filter(QStringLiteral("JOIN #a,#b ")).isEmpty());
    }

    // Every kind of secret a received or sent line carries is shown masked
    // by the connection log, the rest of the line kept readable.
    void debugLogMasksEveryKindOfSecret_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("kept");
        for (const SecretBearingLine& row : secretBearingLines())
            QTest::newRow(row.name) << row.line << row.secret << row.kept;
    }
    void debugLogMasksEveryKindOfSecret()
    {
        QFETCH(QString, line);
        QFETCH(QString, secret);
        QFETCH(QString, kept);
        ManualTimeSource clock;
        DebugLogNotifier log(clock);
        log.addLog(line);
        const QStringList shown = log.state();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(!shown[0].contains(secret), qPrintable(shown[0]));
        QVERIFY2(shown[0].contains(kept), qPrintable(shown[0]));
        // The mask itself must be there, so a log that silently cut the secret out would not pass.
        QVERIFY2(shown[0].contains(QStringLiteral("********")), qPrintable(shown[0]));
    }

    // Taking a line never signals: the view hears of new lines at most once
    // per notification delay, and always of the last ones.
    void debugLogAnnouncesAtMostOncePerDelay_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<qint64>("gapMs"); // clock advance after each line
        QTest::newRow("one line") << 1 << qint64(0);
        // The clock stands still through the whole burst, so the span is one delay and at most two
        // signals are allowed for 50,000 lines.
        QTest::newRow("burst in one turn") << 50'000 << qint64(0);
        QTest::newRow("steady, a line per ms") << 2000 << qint64(1);
        // With three delays between lines, the span is 20 * 3 + 1 = 61 delays, which allows up to
        // 62 signals.
        QTest::newRow("sparse, slower than the delay") << 20 << DebugLogNotifier::kNotifyDelayMs * 3;
    }
    void debugLogAnnouncesAtMostOncePerDelay()
    {
        QFETCH(int, lines);
        QFETCH(qint64, gapMs);
        ManualTimeSource clock;
        DebugLogNotifier log(clock);
        QSignalSpy spy(&log, &NotifierBase::changed);
        for (int i = 0; i < lines; ++i) {
            const qsizetype signalled = spy.count();
            log.addLog(QStringLiteral("línea %1").arg(i));
            // The count is compared around addLog() alone; signals are allowed while the clock
            // advances, not inside the call.
            QCOMPARE(spy.count(), signalled); // not while the line is taken
            clock.advance(gapMs);
        }
        // One full delay after the last line gives a notification still pending the time to come
        // out.
        clock.advance(DebugLogNotifier::kNotifyDelayMs);
        const qint64 spanMs = qint64(lines) * gapMs + DebugLogNotifier::kNotifyDelayMs;
        QVERIFY2(spy.count() >= 1, "the last lines were never announced");
        // The extra one allows for a signal at each end of the span.
        QVERIFY2(spy.count() <= spanMs / DebugLogNotifier::kNotifyDelayMs + 1, qPrintable(QString::number(spy.count())));
        QVERIFY(log.state().last().endsWith(QStringLiteral("línea %1").arg(lines - 1)));

        // Nothing more while no line comes.
        const qsizetype settled = spy.count();
        clock.advance(DebugLogNotifier::kNotifyDelayMs * 10);
        // A timer that kept repeating after the last line would raise the count during these ten
        // idle delays.
        QCOMPARE(spy.count(), settled);
    }
};

WL_TEST_GUILESS_MAIN(TstRuntimeProviders)
#include "tst_runtime_providers.moc"
