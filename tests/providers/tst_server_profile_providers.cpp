// The server profiles and the entries over them: what is offered, and which
// profile a stored id stands for once it has been read.

#include "models/server_profile.h"
#include "providers/server_profile_providers.h"
#include "scope_fixture.h"
#include "test_env.h"
#include "test_main.h"

#include <QTest>

// Checks the path from the deployment's host names through the profile table to the two entries
// that expose it. init() installs the hosts first, since the profiles take theirs from that shared
// settings instance. The entry for the current profile starts with none, resolves the stored id
// when the clock fires, and gives only a profile that is offered. A profile set before that moment
// is stored at once and outlasts the waiting load.
class TstServerProfileProviders : public QObject {
    Q_OBJECT

private slots:
    // QTest runs init() before each test function and each data row, so every one starts from the
    // same four hosts.
    void init()
    {
        DeploymentSettings d;
        QVERIFY(d.set(QStringLiteral("irc/alder_host"), QStringLiteral("alder.test")));
        QVERIFY(d.set(QStringLiteral("irc/birch_host"), QStringLiteral("birch.test")));
        QVERIFY(d.set(QStringLiteral("irc/cedar_host"), QStringLiteral("cedar.test")));
        QVERIFY(d.set(QStringLiteral("irc/network_host"), QStringLiteral("irc.test")));
        DeploymentSettings::setInstance(d);
    }

    void tableTakesHostsFromTheDeployment()
    {
        const QList<ServerProfile> all = ServerProfile::defaultOrbelnetProfiles();
        QCOMPARE(all.size(), 5);
        QCOMPARE(all.at(0), ServerProfile("on-cedar-6697", "Orbelnet · Cedar (6697 SSL)", "cedar.test", 6697, true, false));
        // This profile shares the cedar host with the first one; id, name and port tell them
        // apart.
        QCOMPARE(all.at(3), ServerProfile("on-znc-2002", "Orbelnet · ZNC (2002 SSL)", "cedar.test", 2002, true, false));
        QCOMPARE(all.at(4), ServerProfile("on-irc-6667", "Orbelnet · IRC (6667)", "irc.test", 6667, false, false));

        const QList<ServerProfile> offered = ServerProfile::activeProfiles();
        // Only two of the five table entries are offered, Alder first. The order matters: a test
        // below picks Birch by its index 1.
        QCOMPARE(offered.size(), 2);
        QCOMPARE(offered.at(0), ServerProfile("on-alder-6697", "Orbelnet · Alder (6697 SSL)", "alder.test", 6697, true, true));
        QCOMPARE(offered.at(1), ServerProfile("on-birch-6697", "Orbelnet · Birch (6697 SSL)", "birch.test", 6697, true, false));

        ScopeFixture f;
        QCOMPARE(f.scope->read(serverProfilesProvider).state(), offered);
    }

    void storedIdGivesAnOfferedProfile_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected"); // "" for none

        QTest::newRow("absent") << QVariant() << "";
        // An empty id is treated like a missing one and gives no profile, not the fallback.
        QTest::newRow("empty") << QVariant(QString()) << "";
        QTest::newRow("birch") << QVariant("on-birch-6697") << "on-birch-6697";
        QTest::newRow("alder") << QVariant("on-alder-6697") << "on-alder-6697";
        // An id that is in the table but not offered gives Alder, just as an unknown id does, so a
        // user with an old choice still gets a usable profile.
        QTest::newRow("cedar is not offered") << QVariant("on-cedar-6697") << "on-alder-6697";
        QTest::newRow("bouncer is not offered") << QVariant("on-znc-2002") << "on-alder-6697";
        QTest::newRow("unknown") << QVariant("nada") << "on-alder-6697";
    }

    void storedIdGivesAnOfferedProfile()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        ScopeFixture f;
        if (stored.isValid())
            f.prefs.setValue(CurrentServerProfileNotifier::kKey, stored);
        CurrentServerProfileNotifier& entry = f.scope->read(currentServerProfileProvider);
        QVERIFY(!entry.state()); // none until the stored id is read
        f.clock.fireDue();
        // None is turned into "" so that it can be compared with the table's text column.
        QCOMPARE(entry.state() ? entry.state()->id() : QString(), expected);
        if (entry.state())
            QCOMPARE(entry.state()->host(), expected == "on-birch-6697" ? QString("birch.test") : QString("alder.test"));
    }

    void setServerProfileHoldsItAtOnceAndStoresTheId()
    {
        ScopeFixture f;
        // The older id is there for the waiting load to find; without it the last check would
        // prove little.
        f.prefs.setValue(CurrentServerProfileNotifier::kKey, "on-alder-6697");
        CurrentServerProfileNotifier& entry = f.scope->read(currentServerProfileProvider);
        const ServerProfile birch = ServerProfile::activeProfiles().at(1);
        entry.setServerProfile(birch);
        QCOMPARE(entry.state(), std::optional<ServerProfile>(birch));
        // The id is read back before fireDue(), so storing it does not wait for the clock.
        QCOMPARE(f.prefs.getString(CurrentServerProfileNotifier::kKey), std::optional<QString>("on-birch-6697"));
        // The older stored id, read later, does not undo the choice.
        f.clock.fireDue();
        QCOMPARE(entry.state(), std::optional<ServerProfile>(birch));
    }
};

WL_TEST_GUILESS_MAIN(TstServerProfileProviders)
#include "tst_server_profile_providers.moc"
