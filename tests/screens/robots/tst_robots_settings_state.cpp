// The robots page without a window: what adding, editing and deleting leave
// in the preference store (read back by a new scope, as after a restart),
// how a card reads, blank and damaged input, a long list, and an icon saved
// in the selector for the nick as typed reaching the robot's card.

#include "../../providers/scope_fixture.h"
#include "providers/composer_preference_providers.h"
#include "providers/custom_robots_provider.h"
#include "screens/robots/icon_selector_state.h"
#include "screens/robots/robots_settings_state.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {

// The tests also read and write the store directly through this key, so it has to be the
// notifier's own key and not a copy of its text.
const QString kKey = CustomRobotsNotifier::kKey;
const QString kRobot = QStringLiteral("🤖");
const QString kKiss = QStringLiteral("💋");

// A robot as "nick|icon|host", host left out when none.
QString line(const CustomRobot& robot)
{
    // A missing host becomes "-", so Ana of kTwo reads "Ana|🤖|-". A host that is present but empty
    // would read "Ana|🤖|" instead, which keeps the two cases apart in a comparison.
    return robot.nick() + QLatin1Char('|') + robot.icon() + QLatin1Char('|') + robot.host().value_or(QStringLiteral("-"));
}
QStringList lines(const QList<CustomRobot>& robots)
{
    QStringList out;
    for (const CustomRobot& robot : robots)
        out.append(line(robot));
    return out;
}
// Taken from the notifier at run time, so the expected lists follow when the built-in robots
// change.
QStringList builtinLines() { return lines(CustomRobotsNotifier::builtinRobots()); }

// The member order matters: members are destroyed in reverse, so the spy goes before the page it
// watches, and the page before the fixture that owns its scope.
struct Env {
    ScopeFixture fx;
    std::unique_ptr<RobotsSettingsState> page;
    std::unique_ptr<QSignalSpy> snacks;

    // `stored`: the robots already kept (none: the key is missing).
    explicit Env(const std::optional<QList<CustomRobot>>& stored = std::nullopt)
    {
        // Filled before the page exists, so its first reading of the list finds these robots. An
        // empty list is not the same as none: it writes the key with no robots in it.
        if (stored)
            fx.prefs.setString(kKey, CustomRobotsNotifier::encode(*stored));
        page = std::make_unique<RobotsSettingsState>(*fx.scope);
        // Attached before the clock runs, so a message sent while loading would be counted too.
        // blankNickSavesNothing relies on this when it expects no message at all.
        snacks = std::make_unique<QSignalSpy>(page.get(), &RobotsSettingsState::snackBarRequested);
        // Time moves only when the test says so. This runs what is already due, so a test starts
        // with a page that has finished loading.
        fx.clock.fireDue();
    }
    RobotsModel& model() { return *page->robots(); }
    // Builds each row from the model's roles in the same form as line(), so the page can be
    // compared directly with storedNow() and afterRestart().
    QStringList shown()
    {
        QStringList out;
        for (int row = 0; row < model().rowCount(); ++row) {
            const QModelIndex index = model().index(row);
            // The model gives an empty text for a robot without host, which is turned into the "-"
            // that line() writes.
            const QString host = model().data(index, RobotsModel::HostRole).toString();
            out.append(model().data(index, RobotsModel::NickRole).toString() + QLatin1Char('|')
                       + model().data(index, RobotsModel::IconRole).toString() + QLatin1Char('|')
                       + (host.isEmpty() ? QStringLiteral("-") : host));
        }
        return out;
    }
    // Matches the nick exactly, capitals included, and gives the first row if two robots share it.
    // With no match the -1 leads to an invalid index.
    int rowOf(const QString& nick)
    {
        for (int row = 0; row < model().rowCount(); ++row)
            if (model().data(model().index(row), RobotsModel::NickRole).toString() == nick)
                return row;
        return -1;
    }
    // The stored list as a new scope over the same store reads it.
    QStringList afterRestart()
    {
        // A second scope holds no provider state from the first, so what it lists has to come from
        // the shared preferences. The clock is shared as well: fireDue() also runs whatever the
        // first scope still has due.
        ProviderScope again(fx.prefs, fx.secrets, fx.clock);
        auto& robots = again.read(customRobotsProvider);
        fx.clock.fireDue();
        return lines(robots.state());
    }
    // The list as it stands in the store itself.
    QStringList storedNow()
    {
        // Parses the stored text without the provider, so no built-in robots are added on the way.
        // A missing key or a text that is not an array gives an empty list, and entries that
        // fromJson() refuses are left out.
        const QJsonArray array = QJsonDocument::fromJson(fx.prefs.getString(kKey).value_or(QString()).toUtf8()).array();
        QStringList out;
        for (const QJsonValue& value : array)
            if (auto robot = CustomRobot::fromJson(value.toObject()))
                out.append(line(*robot));
        return out;
    }
    // Argument 0 of snackBarRequested is the message and argument 3 its colour. Both helpers give
    // an empty text when nothing was sent.
    QString lastSnack() const { return snacks->isEmpty() ? QString() : snacks->last().at(0).toString(); }
    QString lastSnackColor() const { return snacks->isEmpty() ? QString() : snacks->last().at(3).toString(); }
};

// Bob has a host and stands in row 0, Ana has none and stands in row 1. The expected lists below
// depend on this order.
const QList<CustomRobot> kTwo { CustomRobot(QStringLiteral("Bob"), QStringLiteral("😎"), QStringLiteral("bob.net")),
                                CustomRobot(QStringLiteral("Ana"), kRobot) };

} // namespace

// The cases share no state: those that need a store build their own fixture, so a row can be run
// alone or in another order.
class TestRobotsSettingsState : public QObject {
    Q_OBJECT

private slots:
    // Each operation, its message, the list on the page and the list a new
    // scope reads from the store.
    void operationsSurviveARestart_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<QString>("color");
        // Only the first rows of the expected list. A case that changes Bob or Ana can stop after
        // them, while one that appends must list the built-in robots in between.
        QTest::addColumn<QStringList>("head");
        const QString green = RobotsSettingsState::kAddedColor;
        const QString orange = RobotsSettingsState::kRemovedColor;
        // The arguments of "add" are nick, host and icon. Nick and host are trimmed: " Nuevo " is
        // kept as "Nuevo" and "  host.net " as "host.net".
        QTest::newRow("add new, appended")
            << "add" << QStringList { " Nuevo ", "  host.net ", kKiss } << "Robot \"Nuevo\" añadido" << green
            << QStringList { "Bob|😎|bob.net", "Ana|🤖|-" } + builtinLines() + QStringList { "Nuevo|💋|host.net" };
        // The nick is matched without regard to case, and the whole robot is replaced: row 0 takes
        // the new spelling "bob" and loses the host bob.net.
        QTest::newRow("add bob while Bob exists replaces in place")
            << "add" << QStringList { "bob", "", kKiss } << "Robot \"bob\" añadido" << green
            << QStringList { "bob|💋|-", "Ana|🤖|-" };
        QTest::newRow("add with a host of blanks keeps no host")
            << "add" << QStringList { "Nuevo", "    ", kRobot } << "Robot \"Nuevo\" añadido" << green
            << QStringList { "Bob|😎|bob.net", "Ana|🤖|-" } + builtinLines() + QStringList { "Nuevo|🤖|-" };
        // The arguments of "update" are the present nick, the new nick, the host and the icon.
        QTest::newRow("edit in place with a new nick")
            << "update" << QStringList { "Bob", " Roberto ", " r.net ", kKiss } << "Robot \"Roberto\" actualizado"
            << green << QStringList { "Roberto|💋|r.net", "Ana|🤖|-" };
        // Unlike adding, editing does not look for another robot with the new nick: Ana's row
        // becomes a second Bob, and the first one keeps its icon and host.
        QTest::newRow("edit into another robot's nick leaves two")
            << "update" << QStringList { "Ana", "Bob", "", kRobot } << "Robot \"Bob\" actualizado" << green
            << QStringList { "Bob|😎|bob.net", "Bob|🤖|-" };
        // The message is sent and update() returns true even though no robot matched, so the
        // result does not tell whether anything changed.
        QTest::newRow("edit of a robot that is gone changes nothing")
            << "update" << QStringList { "Nadie", "Nadie", "", kKiss } << "Robot \"Nadie\" actualizado" << green
            << QStringList { "Bob|😎|bob.net", "Ana|🤖|-" };
        // The message repeats the nick as it was passed, "BOB", not the stored "Bob".
        QTest::newRow("delete ignores case") << "remove" << QStringList { "BOB" } << "Robot \"BOB\" eliminado"
                                             << orange << QStringList { "Ana|🤖|-" };
    }
    void operationsSurviveARestart()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, args);
        QFETCH(QString, snack);
        QFETCH(QString, color);
        QFETCH(QStringList, head);
        Env env(kTwo);
        if (operation == QLatin1String("add"))
            QVERIFY(env.page->add(args.at(0), args.at(1), args.at(2)));
        else if (operation == QLatin1String("update"))
            QVERIFY(env.page->update(args.at(0), args.at(1), args.at(2), args.at(3)));
        else
            env.page->remove(args.at(0));
        QCOMPARE(env.lastSnack(), snack);
        QCOMPARE(env.lastSnackColor(), color);
        // One reading of the page serves all three checks: its first rows against the expected
        // head, then the full list against the store and against a new scope. A list shorter than
        // the head fails the comparison, since mid() stops at the end.
        const QStringList shown = env.shown();
        QCOMPARE(shown.mid(0, head.size()), head);
        QCOMPARE(env.storedNow(), shown);
        QCOMPARE(env.afterRestart(), shown);
    }

    // A deleted built-in robot leaves the stored list, and the next start
    // puts it back at the end.
    void deletedBuiltinComesBackAfterARestart()
    {
        // Without stored robots the key is missing, and the page starts with the built-in list.
        Env env;
        const QStringList builtins = builtinLines();
        QVERIFY(!builtins.isEmpty());
        QCOMPARE(env.shown(), builtins);
        const QString first = CustomRobotsNotifier::builtinRobots().first().nick();
        env.page->remove(first);
        QCOMPARE(env.rowOf(first), -1);
        // The bar closes the nick, so a longer nick that merely begins with the same letters does
        // not match.
        QVERIFY(!env.storedNow().join('\n').contains(first + QLatin1Char('|')));
        // The expected order is the built-in list turned by one: A, B, C with A deleted comes back
        // as B, C, A.
        QStringList back = builtins.mid(1);
        back.append(builtins.first());
        QCOMPARE(env.afterRestart(), back);
    }

    // A blank nick saves nothing, says nothing, and keeps the dialog open.
    void blankNickSavesNothing_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("nick");
        QTest::newRow("add, empty") << "add"
                                    << "";
        QTest::newRow("add, blanks") << "add"
                                     << "   ";
        // Blank covers every kind of white space here, not only spaces.
        QTest::newRow("add, tab and newline") << "add"
                                              << "\t\n";
        QTest::newRow("edit, blanks") << "update"
                                      << "  ";
    }
    void blankNickSavesNothing()
    {
        QFETCH(QString, operation);
        QFETCH(QString, nick);
        Env env(kTwo);
        const QStringList before = env.storedNow();
        // Host and icon are acceptable in both calls, so the nick is the only reason for the
        // refusal.
        const bool saved = operation == QLatin1String("add") ? env.page->add(nick, QStringLiteral("h"), kKiss)
                                                             : env.page->update(QStringLiteral("Bob"), nick, QString(), kKiss);
        QVERIFY(!saved);
        QVERIFY(env.snacks->isEmpty());
        QCOMPARE(env.storedNow(), before);
        // Row 0 is still named Bob, so the refused edit did not blank the nick on the page either.
        QCOMPARE(env.rowOf(QStringLiteral("Bob")), 0);
    }

    // How a card reads its robot.
    void cardLooks_data()
    {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("subtitle");
        // When this is false and the picture is empty too, the card has neither picture, as with
        // the 💋 row, and the icon is left to be shown as text.
        QTest::addColumn<bool>("robotPicture");
        QTest::addColumn<QUrl>("picture");
        QTest::newRow("robot emoji, no host") << kRobot << ""
                                              << "Detección por nick" << true << QUrl();
        QTest::newRow("empty icon") << ""
                                    << "bots.net"
                                    << "Host: bots.net" << true << QUrl();
        QTest::newRow("blank icon") << "   "
                                    << ""
                                    << "Detección por nick" << true << QUrl();
        QTest::newRow("emoji") << kKiss << ""
                               << "Detección por nick" << false << QUrl();
        QTest::newRow("address") << "https://img.example.org/r.png"
                                 << ""
                                 << "Detección por nick" << false
                                 << QUrl(QStringLiteral("https://img.example.org/r.png"));
        // It begins like an address but names no host, so the card falls back to the robot picture
        // instead of getting an unusable URL.
        QTest::newRow("broken address") << "https://"
                                        << ""
                                        << "Detección por nick" << true << QUrl();
        QTest::newRow("picture outside the package") << "asset:/etc/passwd"
                                                     << ""
                                                     << "Detección por nick" << true << QUrl();
        // The "asset:" prefix is exchanged for "qrc:/", which points into the program's own
        // resources.
        QTest::newRow("packaged picture") << "asset:assets/avatars/avatar_llorando.png"
                                          << ""
                                          << "Detección por nick"
                                          << false << QUrl(QStringLiteral("qrc:/assets/avatars/avatar_llorando.png"));
        QTest::newRow("not an address") << "file:///etc/passwd"
                                        << ""
                                        << "Detección por nick" << false << QUrl();
    }
    void cardLooks()
    {
        QFETCH(QString, icon);
        QFETCH(QString, host);
        QFETCH(QString, subtitle);
        QFETCH(bool, robotPicture);
        QFETCH(QUrl, picture);
        Env env(QList<CustomRobot> {});
        QVERIFY(env.page->add(QStringLiteral("Robi"), host, icon));
        // Looked up by nick because built-in robots can stand before the new one.
        const QModelIndex index = env.model().index(env.rowOf(QStringLiteral("Robi")));
        QCOMPARE(env.model().data(index, RobotsModel::SubtitleRole).toString(), subtitle);
        QCOMPARE(env.model().data(index, RobotsModel::ShowsRobotPictureRole).toBool(), robotPicture);
        QCOMPARE(env.model().data(index, RobotsModel::IconPictureRole).toUrl(), picture);
    }

    // A host given as blanks is kept as none, also after a restart.
    void blankHostReadsDetectionByNick()
    {
        Env env(QList<CustomRobot> {});
        QVERIFY(env.page->add(QStringLiteral("Robi"), QStringLiteral("   "), kRobot));
        // Looks at the raw text: the host has to be written as an explicit null, neither left out
        // nor as "". The match also depends on the JSON being written without spaces.
        QVERIFY(env.fx.prefs.getString(kKey)->contains(QStringLiteral("\"host\":null")));
        ProviderScope other(env.fx.prefs, env.fx.secrets, env.fx.clock);
        RobotsSettingsState page(other);
        env.fx.clock.fireDue();
        // Robi was appended after the built-in robots, and none of them is missing from the store,
        // so nothing is added behind it on loading and it stays last.
        const QModelIndex index = page.robots()->index(page.robots()->rowCount() - 1);
        QCOMPARE(page.robots()->data(index, RobotsModel::NickRole).toString(), QStringLiteral("Robi"));
        QCOMPARE(page.robots()->data(index, RobotsModel::SubtitleRole).toString(), QStringLiteral("Detección por nick"));
    }

    // Damaged stored robots give the built-in ones, and the damaged text is
    // left as it was.
    void damagedListGivesTheBuiltins_data()
    {
        QTest::addColumn<QString>("stored");
        // The rows fail at different depths: text that does not parse, JSON that is not an array,
        // an entry lacking a field, and a field of the wrong type.
        QTest::newRow("not JSON") << "{{{";
        QTest::newRow("an object") << "{\"nick\":\"a\"}";
        QTest::newRow("entry without icon") << "[{\"nick\":\"a\"}]";
        QTest::newRow("nick a number") << "[{\"nick\":3,\"icon\":\"x\"}]";
    }
    void damagedListGivesTheBuiltins()
    {
        QFETCH(QString, stored);
        ScopeFixture fx;
        // Written as raw text because Env only takes robots, which encode() would turn into a
        // valid list.
        fx.prefs.setString(kKey, stored);
        RobotsSettingsState page(*fx.scope);
        fx.clock.fireDue();
        QStringList shown;
        for (int row = 0; row < page.robots()->rowCount(); ++row)
            shown.append(page.robots()->data(page.robots()->index(row), RobotsModel::NickRole).toString());
        QStringList builtins;
        for (const CustomRobot& robot : CustomRobotsNotifier::builtinRobots())
            builtins.append(robot.nick());
        QCOMPARE(shown, builtins);
        // Showing the built-in robots must not save them: loading that wrote its list back would
        // destroy the user's text.
        QCOMPARE(fx.prefs.getString(kKey).value_or(QString()), stored);
    }

    // Thousands of robots: every one reaches the page, and an edit near
    // the end lands in its place without a pause.
    void thousandsOfRobots()
    {
        QList<CustomRobot> many;
        for (int i = 0; i < 5000; ++i)
            many.append(CustomRobot(QStringLiteral("bot%1").arg(i), kRobot));
        Env env(many);
        // The built-in robots missing from the stored list are added behind the 5000.
        QCOMPARE(env.model().rowCount(), 5000 + int(CustomRobotsNotifier::builtinRobots().size()));
        // Started after Env is built, so the limit covers the adding and the search for its row,
        // not the loading.
        QElapsedTimer timer;
        timer.start();
        // Matches bot4999 without regard to case and replaces it, so the row stays 4999 and the
        // list does not grow.
        QVERIFY(env.page->add(QStringLiteral("BOT4999"), QString(), kKiss));
        QCOMPARE(env.rowOf(QStringLiteral("BOT4999")), 4999);
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }

    // The icon saved in the selector for the nick as typed (blanks and
    // all) is the icon of the robot saved trimmed, and the per-nick table
    // finds it under the robot's nick.
    void iconChosenInTheSelectorShowsOnTheCard()
    {
        Env env(kTwo);
        const QString typed = QStringLiteral("  Robi ");
        IconSelectorState selector(*env.fx.scope);
        selector.setNick(typed);
        selector.select(kKiss);
        // save() stores the icon for the nick and also returns it. The robot gets its icon only
        // because that value is handed on to add().
        const QString chosen = selector.save();
        QCOMPARE(chosen, kKiss);
        QVERIFY(env.page->add(typed, QString(), chosen));
        const QModelIndex index = env.model().index(env.rowOf(QStringLiteral("Robi")));
        // rowOf() looks for the trimmed nick exactly, so this fails if add() had kept the blanks
        // of "  Robi ".
        QVERIFY(index.isValid());
        QCOMPARE(env.model().data(index, RobotsModel::IconRole).toString(), kKiss);
        QVERIFY(!env.model().data(index, RobotsModel::ShowsRobotPictureRole).toBool());
        // The table's key is trimmed and in lower case: "  Robi " is found under "robi".
        QCOMPARE(env.fx.scope->read(userIconsProvider).state().value(QStringLiteral("robi")), kKiss);
        // Opened again for the saved robot, the selector finds it.
        IconSelectorState again(*env.fx.scope);
        // A second selector has no selection of its own, so the icon can only come from the shared
        // table, where "Robi" leads to the same key.
        again.setNick(QStringLiteral("Robi"));
        QCOMPARE(again.selectionText(), kKiss);
    }

    // The header and the hints name the robot host with capital initials.
    void hostWithCapitals_data()
    {
        // A capital follows the start, each dot and each hyphen; an empty host stays empty. The
        // function is static, so no page is needed.
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("shown");
        QTest::newRow("dotted") << "robot.orbelnet.net"
                                << "Robot.Orbelnet.Net";
        QTest::newRow("hyphen") << "bots-irc.example.org"
                                << "Bots-Irc.Example.Org";
        QTest::newRow("empty") << ""
                               << "";
    }
    void hostWithCapitals()
    {
        QFETCH(QString, host);
        QFETCH(QString, shown);
        QCOMPARE(RobotsSettingsState::displayHost(host), shown);
    }
};

WL_TEST_GUILESS_MAIN(TestRobotsSettingsState)
#include "tst_robots_settings_state.moc"
