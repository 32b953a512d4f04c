// The robot list: what a start makes of the stored "custom_robots" value,
// the three editing operations and what survives a restart.

#include "scope_fixture.h"
#include "test_main.h"

#include "config/deployment_settings.h"
#include "providers/custom_robots_provider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

const QString kKey = QStringLiteral("custom_robots");

QStringList nicksOf(const QList<CustomRobot>& robots)
{
    QStringList out;
    for (const CustomRobot& r : robots)
        out << r.nick();
    return out;
}

QStringList builtinNicks()
{
    // Read from a freshly constructed DeploymentSettings on each call, so expectations follow
    // whatever built-in list is configured instead of repeating the nicks here.
    return DeploymentSettings().builtinRobotNicks();
}

// "nick|icon|host" per stored element ("-" for a null host).
QStringList storedRows(const PreferenceStore& prefs)
{
    QStringList out;
    const auto text = prefs.getString(kKey);
    if (!text)
        return { "<none>" };
    for (const QJsonValue& v : QJsonDocument::fromJson(text->toUtf8()).array()) {
        const QJsonObject o = v.toObject();
        // Only an explicit JSON null becomes "-". An entry with no host key reads as undefined,
        // which is not null, and would end in an empty field, so these rows also check that the
        // key is written.
        out << o.value("nick").toString() + "|" + o.value("icon").toString() + "|"
                + (o.value("host").isNull() ? QString("-") : o.value("host").toString());
    }
    return out;
}

// A scope over the same preferences, as after a restart.
struct Restart {
    explicit Restart(ScopeFixture& fx)
        : scope(fx.prefs, fx.secrets, fx.clock)
        , notifier(scope.read(customRobotsProvider))
    {
    }
    // Declared before the notifier because members are initialized in declaration order and the
    // reference is obtained by reading from this scope, which also has to outlive it.
    ProviderScope scope;
    CustomRobotsNotifier& notifier;
    CustomRobotsNotifier& robots() { return notifier; }
};

} // namespace

// Reading the provider only schedules the load; advancing the fixture's clock runs it. Each test
// builds its own ScopeFixture, so no stored value passes from one to another.
class TestCustomRobotsProvider : public QObject {
    Q_OBJECT
private slots:
    void builtinRobotsComeFromTheDeployment()
    {
        const DeploymentSettings settings;
        const QList<CustomRobot> robots = CustomRobotsNotifier::builtinRobots(settings);
        QCOMPARE(robots.size(), 16);
        QCOMPARE(nicksOf(robots), settings.builtinRobotNicks());
        // Only the first built-in carries a host, the deployment's robot host; the loop below
        // checks that the rest have none.
        QCOMPARE(robots.first().host(), std::optional<QString>(settings.robotHost()));
        for (qsizetype i = 0; i < robots.size(); ++i) {
            QCOMPARE(robots.at(i).icon(), QString("🤖"));
            if (i > 0)
                QVERIFY(!robots.at(i).host());
        }
        // Nick matching is case-insensitive, so the list must not repeat a nick.
        QSet<QString> lower;
        for (const QString& n : settings.builtinRobotNicks())
            lower.insert(n.toLower());
        QCOMPARE(lower.size(), 16);
    }

    void load_data()
    {
        QTest::addColumn<QVariant>("stored");   // invalid: key missing
        QTest::addColumn<QStringList>("nicks"); // the list after the load
        QTest::addColumn<QString>("firstIcon");
        QTest::addColumn<bool>("rewritten"); // stored again by the load

        const QStringList b = builtinNicks();
        // Indented on purpose: the notifier's own encoding is compact, so a needless rewrite of an
        // already complete list would change the text and fail the row.
        const QString all = [&] {
            QJsonArray a;
            a.append(QJsonObject { { "nick", "Pepe" }, { "icon", "🦾" }, { "host", QJsonValue::Null } });
            for (const QString& n : b)
                a.append(QJsonObject { { "nick", n }, { "icon", "🤖" }, { "host", QJsonValue::Null } });
            return QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Indented));
        }();

        QTest::newRow("missing") << QVariant() << b << "🤖" << true;
        QTest::newRow("complete list kept as stored")
            << QVariant(all) << (QStringList { "Pepe" } + b) << "🦾" << false;
        // Stored entries keep their place and the absent built-ins follow in deployment order:
        // Pepe, number 3, then 0 to 2, then 4 to 15, which makes 17. An empty icon and a missing
        // host key are both accepted.
        QTest::newRow("missing built-ins appended in order")
            << QVariant(R"([{"nick":"Pepe","icon":"","host":"p.example"},{"nick":")" + b.at(3) + R"(","icon":"x"}])")
            << (QStringList { "Pepe", b.at(3) } + b.mid(0, 3) + b.mid(4)) << "" << true;
        // The stored spelling and icon win over the built-in's. The rewrite comes from the other
        // 15 built-ins being appended.
        QTest::newRow("built-in in other case not duplicated")
            << QVariant(R"([{"nick":")" + b.first().toUpper() + R"(","icon":"⭐","host":null}])")
            << (QStringList { b.first().toUpper() } + b.mid(1)) << "⭐" << true;
        // The load only fills in missing built-ins; it does not merge stored entries whose nicks
        // differ in case alone.
        QTest::newRow("stored duplicates kept")
            << QVariant(R"([{"nick":"Ana","icon":"a"},{"nick":"ANA","icon":"b"}])")
            << (QStringList { "Ana", "ANA" } + b) << "a" << true;
        // An empty array is a valid list that lacks every built-in, so it is filled and stored,
        // unlike the unreadable values below, which show the built-ins but stay as they were.
        QTest::newRow("empty array") << QVariant("[]") << b << "🤖" << true;
        QTest::newRow("garbage JSON") << QVariant("{[no") << b << "🤖" << false;
        QTest::newRow("not an array") << QVariant(R"({"nick":"x","icon":"y"})") << b << "🤖" << false;
        // One bad entry rejects the whole list: the well-formed Pepe is not kept either.
        QTest::newRow("entry without icon")
            << QVariant(R"([{"nick":"Pepe","icon":"a"},{"nick":"Juan"}])") << b << "🤖" << false;
        QTest::newRow("entry not an object") << QVariant(R"([{"nick":"Pepe","icon":"a"},3])") << b << "🤖" << false;
        QTest::newRow("host of wrong type")
            << QVariant(R"([{"nick":"Pepe","icon":"a","host":5}])") << b << "🤖" << false;
        QTest::newRow("not a text value") << QVariant(42) << b << "🤖" << false;
    }
    void load()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, nicks);
        QFETCH(QString, firstIcon);
        QFETCH(bool, rewritten);

        ScopeFixture fx;
        fx.prefs.setString("unrelated", "sigue");
        // An invalid QVariant stands for an absent key, so nothing is written for it.
        if (stored.isValid())
            fx.prefs.setValue(kKey, stored);
        CustomRobotsNotifier& n = fx.scope->read(customRobotsProvider);
        QVERIFY(n.state().isEmpty()); // nothing before the load runs
        fx.clock.advance(1);

        QCOMPARE(nicksOf(n.state()), nicks);
        QCOMPARE(n.state().first().icon(), firstIcon);
        if (rewritten) {
            QCOMPARE(fx.prefs.getString(kKey), std::optional<QString>(CustomRobotsNotifier::encode(n.state())));
        } else {
            // Compared as a raw QVariant, not through getString, because one row stores the number
            // 42.
            QCOMPARE(fx.prefs.value(kKey), std::optional<QVariant>(stored)); // left untouched
        }
        QCOMPARE(fx.prefs.getString("unrelated"), std::optional<QString>("sigue"));

        // What was stored reads back as the same list.
        if (rewritten) {
            Restart r(fx);
            fx.clock.advance(1);
            QCOMPARE(r.robots().state(), n.state());
        }
    }

    void storedFormWritesEveryKey()
    {
        // The expected text is exact, key order included. QJsonObject would write its keys
        // alphabetically, host first, so the nick, icon, host order is part of the stored form.
        const QList<CustomRobot> robots { CustomRobot("Pepe", "🦾", QString("p.example")), CustomRobot("Juan", "") };
        QCOMPARE(CustomRobotsNotifier::encode(robots),
                 QString(R"([{"nick":"Pepe","icon":"🦾","host":"p.example"},{"nick":"Juan","icon":"","host":null}])"));
    }

    void operations_data()
    {
        // A verb and a nick separated by one space; the test splits it to choose the call.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("rows"); // stored afterwards; "*" stands for the built-ins

        QTest::newRow("add new appends") << "add Pepe" << QStringList { "Ana|a|-", "BOB|b|-", "bob|b2|-", "*", "Pepe|🦾|h.example" };
        // "ana" matches "Ana" at index 0, and the whole entry is replaced there, nick spelling,
        // icon and host together.
        QTest::newRow("add other case replaces first in place")
            << "add ana" << QStringList { "ana|🦾|h.example", "BOB|b|-", "bob|b2|-", "*" };
        // "bob" matches "BOB" first, so that entry becomes Carla and the later "bob" keeps its
        // place and icon.
        QTest::newRow("update replaces first, may rename")
            << "update bob" << QStringList { "Ana|a|-", "Carla|c|-", "bob|b2|-", "*" };
        QTest::newRow("update unknown writes nothing") << "update nadie" << QStringList { "<same>" };
        QTest::newRow("remove every case") << "remove Bob" << QStringList { "Ana|a|-", "*" };
        QTest::newRow("remove unknown still writes") << "remove nadie" << QStringList { "Ana|a|-", "BOB|b|-", "bob|b2|-", "*" };
    }
    void operations()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, rows);

        ScopeFixture fx;
        // Every built-in is present, so the load itself writes nothing.
        QJsonArray a { QJsonObject { { "nick", "Ana" }, { "icon", "a" }, { "host", QJsonValue::Null } },
                       QJsonObject { { "nick", "BOB" }, { "icon", "b" }, { "host", QJsonValue::Null } },
                       QJsonObject { { "nick", "bob" }, { "icon", "b2" }, { "host", QJsonValue::Null } } };
        QStringList builtinRows;
        for (const QString& n : builtinNicks()) {
            a.append(QJsonObject { { "nick", n }, { "icon", "🤖" }, { "host", QJsonValue::Null } });
            builtinRows << n + "|🤖|-";
        }
        // Not the canonical form, so that any rewrite shows.
        const QString before = QString::fromUtf8(QJsonDocument(a).toJson(QJsonDocument::Indented));
        fx.prefs.setString(kKey, before);
        CustomRobotsNotifier& n = fx.scope->read(customRobotsProvider);
        fx.clock.advance(1);
        // Confirms that the load left the text alone, so a difference seen later comes from the
        // operation.
        QCOMPARE(fx.prefs.getString(kKey), std::optional<QString>(before));

        const QStringList parts = operation.split(' ');
        if (parts[0] == "add")
            n.addRobot(CustomRobot(parts[1], "🦾", QString("h.example")));
        else if (parts[0] == "update")
            n.updateRobot(parts[1], CustomRobot("Carla", "c"));
        else
            n.removeRobot(parts[1]);

        // The raw text is compared here, since the parsed rows would look the same after a rewrite
        // in the compact form.
        if (rows == QStringList { "<same>" }) {
            QCOMPARE(fx.prefs.getString(kKey), std::optional<QString>(before));
            QCOMPARE(n.state().size(), 3 + builtinRows.size());
            return;
        }
        QStringList expected;
        for (const QString& r : rows)
            expected << (r == "*" ? builtinRows : QStringList { r });
        QCOMPARE(storedRows(fx.prefs), expected);
        // Checks the write as well as the content: the indented starting text could not equal the
        // compact encoding, so "remove nadie" passes only if it stored the list again.
        QCOMPARE(CustomRobotsNotifier::encode(n.state()), fx.prefs.getString(kKey).value());
    }

    void removedBuiltinComesBackAtTheEnd()
    {
        ScopeFixture fx;
        CustomRobotsNotifier& n = fx.scope->read(customRobotsProvider);
        fx.clock.advance(1);
        const QStringList b = builtinNicks();
        // From 16 built-ins, this makes 17 entries; the update only recases and re-icons the
        // second, and the removal, given in upper case, leaves 16 stored.
        n.addRobot(CustomRobot("Pepe", "🦾"));
        n.updateRobot(b.at(1), CustomRobot(b.at(1).toUpper(), "🎧"));
        n.removeRobot(b.first().toUpper());
        QVERIFY(!n.find(b.first()));
        QCOMPARE(n.find(b.at(1).toLower())->icon(), QString("🎧"));

        Restart r(fx);
        fx.clock.advance(1);
        const QList<CustomRobot> after = r.robots().state();
        // The recased built-in still counts as present, so only the removed one is missing and it
        // goes after Pepe, giving 17 entries.
        const QStringList expected = QStringList { b.at(1).toUpper() } + b.mid(2) + QStringList { "Pepe", b.first() };
        QCOMPARE(nicksOf(after), expected);
        QCOMPARE(after.at(0).icon(), QString("🎧"));                            // edited built-in stays edited
        QCOMPARE(after.last(), CustomRobotsNotifier::builtinRobots().first()); // host and icon restored
    }

    void changeBeforeLoadKeepsStoredRobots()
    {
        ScopeFixture fx;
        fx.prefs.setString(kKey, R"([{"nick":"Pepe","icon":"🦾","host":null}])");
        CustomRobotsNotifier& n = fx.scope->read(customRobotsProvider);
        // Called before the clock moves, so the stored list has to be taken in first. Otherwise
        // the write would replace Pepe with a list that lacks him.
        n.addRobot(CustomRobot("Juan", "j"));
        const QStringList expected = QStringList { "Pepe" } + builtinNicks() + QStringList { "Juan" };
        QCOMPARE(nicksOf(n.state()), expected);
        fx.clock.advance(1); // the load finds nothing newer to install
        QCOMPARE(nicksOf(n.state()), expected);
        // The change had stored all 18 entries, so the second load has no built-in to append and
        // Juan stays last.
        Restart r(fx);
        fx.clock.advance(1);
        QCOMPARE(nicksOf(r.robots().state()), expected);
    }

    void changeBeforeLoadOverADamagedValue()
    {
        ScopeFixture fx;
        fx.prefs.setString(kKey, "no es json");
        CustomRobotsNotifier& n = fx.scope->read(customRobotsProvider);
        // A load alone leaves a damaged value untouched, but an operation stores its result over
        // it, even when the nick to remove is unknown. The list it starts from is the built-ins.
        n.removeRobot("nadie");
        fx.clock.advance(1);
        QCOMPARE(nicksOf(n.state()), builtinNicks());
        QCOMPARE(fx.prefs.getString(kKey), std::optional<QString>(CustomRobotsNotifier::encode(n.state())));
    }
};

WL_TEST_GUILESS_MAIN(TestCustomRobotsProvider)
#include "tst_custom_robots_provider.moc"
