/*
 * Checks how robots are told from people by nick, host, channel and WHOIS fields, and how the
 * separate entry points can answer differently for the same nick. Five tests are pairs: the _data
 * slot fills a table, and Qt Test runs the slot of the same name once per row, against rules that
 * testRules builds from its own local settings. The last two tests instead install a process-wide
 * DeploymentSettings instance, because the calls they make take no rules argument, so each must
 * install what it needs before asking anything.
 */
#include "models/robot_detection.h"
#include "test_main.h"

#include "config/deployment_settings.h"
#include "models/irc_channel.h"
#include "services/irc/irc_service.h"

#include <QMap>
#include <QTest>

using namespace robot_detection;

namespace {

// The settings object stays local and is never installed as the process instance, so the tables
// depend neither on the order of the tests nor on the default robot host, domain and nick list,
// which are all overridden here.
RobotRules testRules()
{
    DeploymentSettings s;
    s.set(QStringLiteral("network/robot_host"), QStringLiteral("robot.example.net"));
    s.set(QStringLiteral("network/domain"), QStringLiteral("example.net"));
    // The capital in Guardian matters: the "GUARDIAN" row of botNick passes only if the configured
    // entry and the nick are compared without regard to case.
    s.set(QStringLiteral("network/robot_nicks"), QStringLiteral("nickserv,chanserv,robot,bot,Guardian"));
    return RobotRules::fromSettings(s);
}

using OptHost = std::optional<QString>;

} // namespace

class TestRobotDetection : public QObject {
    Q_OBJECT

private slots:
    void deliveredNickSet()
    {
        const QStringList nicks = DeploymentSettings().robotNicks();
        // The exact size ties this test to the default list: adding or removing a default nick
        // means changing 22 here. The loop below then looks for eight of those entries by name,
        // and reports the missing one as the failure message.
        QCOMPARE(nicks.size(), 22);
        for (const char* n : { "nickserv", "chanserv", "memoserv", "botserv", "hostserv", "statserv", "robot", "bot" })
            QVERIFY2(nicks.contains(QLatin1String(n)), n);
    }

    void botNick_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<bool>("robot");
        QTest::newRow("service") << "NickServ" << true;
        QTest::newRow("padded service") << " nickserv " << true;
        QTest::newRow("set entry stored lower") << "GUARDIAN" << true;
        QTest::newRow("bot") << "Bot" << true;
        QTest::newRow("suffix") << "SoundBOT" << true;
        QTest::newRow("prefix") << "RadioFM" << true;
        // The ending is compared as bare letters, with no word boundary, so an ordinary word such
        // as "abbot" counts as a robot too.
        QTest::newRow("abbot") << "abbot" << true;
        // Containing "bot" is not enough. "robotina" equals no entry of the nick list, does not
        // end in "bot" and does not start with "radio"; "botella" fails in the same way.
        QTest::newRow("robotina") << "robotina" << false;
        QTest::newRow("bot inside") << "botella" << false;
        QTest::newRow("human") << "Ana" << false;
        QTest::newRow("empty") << "" << false;
    }

    void botNick()
    {
        QFETCH(QString, nick);
        QFETCH(bool, robot);
        QCOMPARE(isBotNick(nick, testRules()), robot);
    }

    void botByHostOrNick_data()
    {
        QTest::addColumn<QString>("nick");
        // The host is optional because an unknown host and an empty one are separate inputs; the
        // rows below expect neither to make a robot.
        QTest::addColumn<OptHost>("host");
        QTest::addColumn<bool>("robot");
        QTest::newRow("robot host") << "Ana" << OptHost("robot.example.net") << true;
        QTest::newRow("robot host any case") << "Ana" << OptHost("Robot.Example.NET") << true;
        QTest::newRow("under robot host") << "Ana" << OptHost("radio1.robot.example.net") << true;
        // This host is not under robot.example.net. It counts because its first label is "robot"
        // and the rest lies within the configured domain, example.net.
        QTest::newRow("robot. in domain") << "Ana" << OptHost("robot.games.example.net") << true;
        // Has the same shape as the row above, a leading "robot." inside the domain, yet an
        // "admin" or "netadmin" label after it takes the host out of the rule.
        QTest::newRow("admin host") << "Ana" << OptHost("robot.admin.example.net") << false;
        QTest::newRow("netadmin host") << "Ana" << OptHost("robot.netadmin.example.net") << false;
        QTest::newRow("robot. elsewhere") << "Ana" << OptHost("robot.other.org") << false;
        // As plain text this ends in "robot.example.net", so a bare suffix comparison would accept
        // it. The match has to begin at a dot, as it does in "radio1.robot.example.net".
        QTest::newRow("glued prefix") << "Ana" << OptHost("evilrobot.example.net") << false;
        QTest::newRow("ordinary host") << "Ana" << OptHost("user.example.net") << false;
        QTest::newRow("empty host") << "Ana" << OptHost("") << false;
        QTest::newRow("no host") << "Ana" << OptHost() << false;
        QTest::newRow("nick alone suffices") << "chanserv" << OptHost() << true;
        // Either test is sufficient: an ordinary host does not clear a nick that the name rule has
        // already caught.
        QTest::newRow("nick rule with human host") << "JukeBot" << OptHost("user.example.net") << true;
    }

    void botByHostOrNick()
    {
        QFETCH(QString, nick);
        QFETCH(OptHost, host);
        QFETCH(bool, robot);
        QCOMPARE(isBotByHostOrNick(nick, host, testRules()), robot);
    }

    void robotInConversation()
    {
        const RobotRules rules = testRules();
        // The entry carries a host that no check below uses. Vigilante is still recognised while
        // showing user.example.net, so the match rests on the nick, trimmed and without regard to
        // case.
        const QList<CustomRobot> mine { CustomRobot(QStringLiteral("Vigilante"), QString(),
                                                    QStringLiteral("somewhere.else")) };
        QMap<QString, QString> userHosts;
        userHosts.insert(QStringLiteral("Juan"), QStringLiteral("robot.example.net"));
        userHosts.insert(QStringLiteral("Maria"), QStringLiteral("home.example.net"));
        // A recorded but null host is a different case from Nadie, who has no entry at all; both
        // must come out as not a robot.
        userHosts.insert(QStringLiteral("Pedro"), QString());

        const auto check = [&](const QString& nick) {
            return isRobotInConversation(nick, mine, recordedHostFor(userHosts, nick), rules);
        };
        // Listed by the user: a robot whatever host it shows.
        QVERIFY(isRobotInConversation(QStringLiteral(" VIGILANTE "), mine, OptHost("user.example.net"), rules));
        // Recorded robot host, looked up without regard to letter case.
        QVERIFY(check(QStringLiteral("juan")));
        QVERIFY(!check(QStringLiteral("Maria")));
        QVERIFY(!check(QStringLiteral("Pedro")));
        // No recorded host and no rule.
        QVERIFY(!check(QStringLiteral("Nadie")));
        // Name rules still hold.
        QVERIFY(check(QStringLiteral("TriviaBot")));
        QVERIFY(check(QStringLiteral("radiolobo")));
        // The engine's nick set is not consulted here.
        QVERIFY(!check(QStringLiteral("NickServ")));
        QVERIFY(!isRobotInConversation(QStringLiteral("Nadie"), {}, std::nullopt, rules));

        // The map's keys are case-sensitive, so the lookup has to do the folding itself: "JUAN"
        // finds the entry stored under "Juan". A nick without an entry gives an empty optional,
        // not an empty string.
        QCOMPARE(recordedHostFor(userHosts, QStringLiteral("JUAN")), OptHost("robot.example.net"));
        QCOMPARE(recordedHostFor(userHosts, QStringLiteral("nadie")), OptHost());
    }

    // The robot test on a whole WHOIS record.
    void robotUser_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<OptHost>("username");
        QTest::addColumn<OptHost>("host");
        QTest::addColumn<OptHost>("realName");
        QTest::addColumn<OptHost>("server");
        QTest::addColumn<bool>("robot");
        // Stands for a WHOIS field that was not received. Each row below leaves most fields at
        // this value, so the one under test decides the result.
        const OptHost none;
        QTest::newRow("human") << "Ana" << OptHost("ana") << OptHost("casa.example.net") << OptHost("Ana")
                               << OptHost("irc.example.net") << false;
        QTest::newRow("only a nick") << "Ana" << none << none << none << none << false;
        QTest::newRow("nick ends in bot") << "JukeBOT" << none << none << none << none << true;
        QTest::newRow("nick starts with radio") << "RadioLobo" << none << none << none << none << true;
        QTest::newRow("nick robot") << "Robot" << none << none << none << none << true;
        QTest::newRow("nick bot") << "bot" << none << none << none << none << true;
        QTest::newRow("robotina is no robot") << "robotina" << none << none << none << none << false;
        QTest::newRow("robot host") << "Ana" << none << OptHost("Robot.Example.Net") << none << none << true;
        QTest::newRow("under robot host") << "Ana" << none << OptHost("x.robot.example.net") << none << none
                                          << true;
        QTest::newRow("robot. in domain") << "Ana" << none << OptHost("robot.juegos.example.net") << none << none
                                          << true;
        QTest::newRow("robot. admin host") << "Ana" << none << OptHost("robot.admin.example.net") << none << none
                                           << false;
        // Both words must occur in the field, in any case and with no separator needed:
        // "RobotOrbelnet" holds "robot" and "orbelnet". The "robot without network" row has
        // "robot" in three fields and still fails, since the second word is nowhere.
        QTest::newRow("user names robot and network") << "Ana" << OptHost("RobotOrbelnet") << none << none << none
                                                      << true;
        QTest::newRow("real name names both") << "Ana" << none << none << OptHost("Robot de ORBELNET") << none
                                              << true;
        QTest::newRow("server names both") << "Ana" << none << none << none << OptHost("robot.orbelnet.irc")
                                           << true;
        QTest::newRow("robot without network") << "Ana" << OptHost("robot") << none << OptHost("robot")
                                               << OptHost("robot.irc") << false;
        // The network word alone is no robot here: only as the official robot.
        QTest::newRow("network word") << "Orbelnet" << none << OptHost("casa.example.net") << none << none << false;
    }
    void robotUser()
    {
        QFETCH(QString, nick);
        QFETCH(OptHost, username);
        QFETCH(OptHost, host);
        QFETCH(OptHost, realName);
        QFETCH(OptHost, server);
        QFETCH(bool, robot);
        // Designated initialisers must follow the order in which the members are declared, so
        // reordering those members breaks this call. Members left out, as in officialBot, keep
        // their defaults.
        const WhoisInfo info(nick, { .username = username, .host = host, .realName = realName, .server = server });
        QCOMPARE(isRobotUser(info, testRules()), robot);
    }

    // The official robot card: the network's account in its main channel,
    // and only from the robot host.
    void officialBot_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<OptHost>("host");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<bool>("official");
        // Meets all three conditions at once, each with different letter case. Every row after it
        // spoils one of them, so a condition that was dropped would show up as a single failing
        // row.
        QTest::newRow("account, robot host, main channel") << "ORBELNET" << OptHost("Robot.Example.Net")
                                                           << "#OrbelNet" << true;
        QTest::newRow("nick alone") << "orbelnet" << OptHost() << "#orbelnet" << false;
        QTest::newRow("impostor's host") << "orbelnet" << OptHost("casa.example.net") << "#orbelnet" << false;
        // A host below the robot host makes a robot in robotUser, but the official robot needs the
        // host itself, matched in full.
        QTest::newRow("under the robot host") << "orbelnet" << OptHost("x.robot.example.net") << "#orbelnet"
                                              << false;
        QTest::newRow("other channel") << "orbelnet" << OptHost("robot.example.net") << "#sala" << false;
        QTest::newRow("other nick") << "quillon" << OptHost("robot.example.net") << "#orbelnet" << false;
    }
    void officialBot()
    {
        QFETCH(QString, nick);
        QFETCH(OptHost, host);
        QFETCH(QString, channel);
        QFETCH(bool, official);
        QCOMPARE(isOfficialBot(WhoisInfo(nick, { .host = host }), channel, testRules()), official);
    }

    // A WHOIS of a nick refused before anything is sent.
    void botNickForWhois_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<OptHost>("channelHost");
        QTest::addColumn<bool>("robot");
        QTest::newRow("in the robot list") << " VIGILANTE " << OptHost() << true;
        // The nick is ordinary here, so the host seen in the channel decides alone; the admin
        // exclusion holds for it as well, as the next row shows.
        QTest::newRow("robot host in channel") << "Juan" << OptHost("robot.example.net") << true;
        QTest::newRow("admin robot host") << "Juan" << OptHost("robot.admin.example.net") << false;
        QTest::newRow("empty host") << "Juan" << OptHost("") << false;
        QTest::newRow("human host") << "Juan" << OptHost("casa.example.net") << false;
        QTest::newRow("ends in bot") << "TriviaBot" << OptHost("casa.example.net") << true;
        QTest::newRow("starts with radio") << "radiolobo" << OptHost() << true;
        QTest::newRow("robot") << "ROBOT" << OptHost() << true;
        QTest::newRow("bot") << "bot" << OptHost() << true;
        // The network word alone is refused here, whereas robotUser expects the same word, with an
        // ordinary host, not to be a robot.
        QTest::newRow("network word") << "OrbelNet" << OptHost() << true;
        // The engine's service-nick set plays no part.
        QTest::newRow("service nick") << "NickServ" << OptHost() << false;
        QTest::newRow("human") << "Ana" << OptHost() << false;
    }
    void botNickForWhois()
    {
        QFETCH(QString, nick);
        QFETCH(OptHost, channelHost);
        QFETCH(bool, robot);
        const QList<CustomRobot> mine { CustomRobot(QStringLiteral("Vigilante"), QString(), QString()) };
        QCOMPARE(isBotNickForWhois(nick, mine, channelHost, testRules()), robot);
    }

    // The engine's and the conversation's own entry points.
    void engineAndConversationTests()
    {
        // The calls below are given no rules, so the defaults are installed first. The robot host
        // is then read from an equal set of defaults, not spelled out, and the test keeps working
        // if the default host changes.
        DeploymentSettings::setInstance(DeploymentSettings());
        QVERIFY(IRCService::isBotNick("SoundBOT"));
        QVERIFY(IRCService::isBotNick("RadioFM"));
        QVERIFY(!IRCService::isBotNick("robotina"));
        const QString robotHost = DeploymentSettings().robotHost();
        QVERIFY(IRCService::isBotByHostOrNick("pepe", robotHost));
        QVERIFY(!IRCService::isBotByHostOrNick("pepe", std::nullopt));

        IRCChannel ch("#c");
        // Covers two things in one: a host one label below the robot host, and a user added as
        // "Pepe" but asked for as "pepe".
        ch.addUser("Pepe", "x." + robotHost);
        ch.addUser("Luis", "casa.example");
        QVERIFY(ch.isRobot("pepe", {}));
        QVERIFY(!ch.isRobot("luis", {}));
        QVERIFY(!ch.isRobot("NickServ", {})); // the nick set is the engine's, not the conversation's
    }

    void processRulesFollowSettings()
    {
        DeploymentSettings s;
        // Setting the list replaces the defaults and does not add to them: once it is installed,
        // "nickserv" is no longer a robot.
        QVERIFY(s.set(QStringLiteral("network/robot_nicks"), QStringLiteral("Centinela")));
        DeploymentSettings::setInstance(s);
        QVERIFY(isBotNick(QStringLiteral("centinela")));
        QVERIFY(!isBotNick(QStringLiteral("nickserv")));
        QVERIFY(s.set(QStringLiteral("network/robot_nicks"), QStringLiteral("nickserv")));
        // Installing a second instance has to take effect at once. If rules derived from the first
        // one were kept, "centinela" would still match and "NickServ" would not.
        DeploymentSettings::setInstance(s);
        QVERIFY(!isBotNick(QStringLiteral("centinela")));
        QVERIFY(isBotNick(QStringLiteral("NickServ")));
        QVERIFY(isBotByHostOrNick(QStringLiteral("Ana"), s.robotHost()));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included here, after
// the class definition it refers to.
WL_TEST_GUILESS_MAIN(TestRobotDetection)
#include "tst_robot_detection.moc"
