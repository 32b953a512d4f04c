// The session entries: simple values, away state, the stored default away
// text and the debug log.

#include "manual_time_source.h"
#include "platform/preference_store.h"
#include "platform/secure_store.h"
#include "providers/irc_provider.h"
#include "providers/provider_scope.h"
#include "providers/runtime_providers.h"
#include "scope_fixture.h"
#include "services/chat_history_service.h"
#include "services/irc/irc_service.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

} // namespace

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
        QTest::newRow("wrong type: number") << QVariant(42) << std::optional<QString>();
        QTest::newRow("wrong type: list") << QVariant(QStringList { "a", "b" }) << std::optional<QString>();
    }

    void defaultAwayMessageLoads()
    {
        QFETCH(QVariant, stored);
        QFETCH(std::optional<QString>, expected);
        ScopeFixture f;
        if (stored.isValid())
            f.prefs.setValue(QStringLiteral("default_away_message"), stored);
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
        QTest::newRow("empty removes") << std::optional<QString>("") << QVariant();
    }

    void defaultAwayMessageSaves()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(QVariant, storedAfter);
        ScopeFixture f;
        f.prefs.setString(QStringLiteral("default_away_message"), QStringLiteral("viejo"));
        DefaultAwayMessageNotifier& away = f.scope->read(defaultAwayMessageProvider);
        away.setMessage(text);
        QCOMPARE(away.state(), text);
        QCOMPARE(f.engine().defaultAwayMessage(), text);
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
        for (int i = 1; i <= 1001; ++i)
            log.addLog(QStringLiteral("línea %1").arg(i));
        QCOMPARE(log.state().size(), 1000);
        QVERIFY(log.state().first().endsWith("] línea 2"));
        QVERIFY(log.state().last().endsWith("] línea 1001"));
        const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
        QVERIFY(stamp.match(log.state().first()).hasMatch());
        const QString expectedTime = QDateTime::fromMSecsSinceEpoch(f.clock.nowMs()).toLocalTime().toString("HH:mm:ss");
        QCOMPARE(log.state().last().mid(1, 8), expectedTime);

        // A reader's copy is a snapshot.
        const QStringList before = log.state();
        log.addLog(QStringLiteral("otra"));
        QCOMPARE(before.last(), log.state().at(log.state().size() - 2));
        QVERIFY(before.last().endsWith("línea 1001"));
    }
};

QTEST_GUILESS_MAIN(TstRuntimeProviders)
#include "tst_runtime_providers.moc"
