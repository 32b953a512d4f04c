// The staff allow-list and the operator-only command words.

#include "config/deployment_settings.h"
#include "services/staff_gate.h"
#include "test_main.h"

#include <QTest>

// Installs process-wide deployment settings with a known staff list, then checks nicks and command
// words against tables of accepted and refused input. The nick checks read whichever settings
// instance is current, so the cases share that one global: initTestCase fills it before the first
// case, and the case that replaces it puts it back at its end. The operator settings are checked
// on local objects and leave the global alone.
class TstStaffGate : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        DeploymentSettings s;
        // The listed names carry capitals, an underscore and a digit, which the rows of staffNicks
        // then vary.
        QVERIFY(s.set(QStringLiteral("staff/nicks"), QStringLiteral("Marta,root_op,Zeta9")));
        DeploymentSettings::setInstance(s);
    }

    void staffNicks_data()
    {
        QTest::addColumn<std::optional<QString>>("nick");
        QTest::addColumn<bool>("staff");
        // No nick and an empty nick are distinct values of the optional; both must be refused.
        QTest::newRow("absent") << std::optional<QString>() << false;
        QTest::newRow("empty") << std::optional<QString>(QString()) << false;
        QTest::newRow("blanks") << std::optional<QString>("   ") << false;
        QTest::newRow("listed") << std::optional<QString>("marta") << true;
        QTest::newRow("listed in capitals") << std::optional<QString>("MARTA") << true;
        // Case and surrounding blanks do not count: this input is matched as "marta" against the
        // listed "Marta".
        QTest::newRow("listed in mixed case with blanks") << std::optional<QString>("  mArTa \t") << true;
        QTest::newRow("listed with underscore") << std::optional<QString>("Root_Op") << true;
        // The next three rows demand a whole-name match: one character more than "Marta", or one
        // less than "Zeta9", is another nick.
        QTest::newRow("extra underscore") << std::optional<QString>("marta_") << false;
        QTest::newRow("extra digit") << std::optional<QString>("marta1") << false;
        QTest::newRow("a digit less") << std::optional<QString>("zeta") << false;
        QTest::newRow("not listed") << std::optional<QString>("bob") << false;
    }

    void staffNicks()
    {
        QFETCH(std::optional<QString>, nick);
        QFETCH(bool, staff);
        QCOMPARE(isAuthorizedStaffNick(nick), staff);
    }

    void listFollowsReplacedSettings()
    {
        DeploymentSettings s;
        QVERIFY(s.set(QStringLiteral("staff/nicks"), QStringLiteral("otro")));
        // The new instance replaces the list as a whole, and the next check must already see it,
        // so the gate cannot keep an earlier list.
        DeploymentSettings::setInstance(s);
        QVERIFY(isAuthorizedStaffNick(QStringLiteral("Otro")));
        QVERIFY(!isAuthorizedStaffNick(QStringLiteral("marta")));
        // The delivered list names nobody.
        DeploymentSettings::setInstance(DeploymentSettings());
        QVERIFY(!isAuthorizedStaffNick(QStringLiteral("otro")));
        // Qt Test runs this only once by itself; the direct call restores the shared list.
        initTestCase();
    }

    void restrictedWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("restricted");
        QTest::newRow("kill") << "kill" << true;
        QTest::newRow("KILL") << "KILL" << true;
        QTest::newRow("KiLl") << "KiLl" << true;
        QTest::newRow("kill with blanks") << "  kill " << true;
        // Only the whole word counts, so a suffix or a leading slash makes it a different,
        // unrestricted word.
        QTest::newRow("kill2") << "kill2" << false;
        QTest::newRow("/kill") << "/kill" << false;
        QTest::newRow("whois") << "whois" << false;
        for (const char* w : { "motd", "version", "lusers", "time", "admin" })
            QTest::newRow(w) << QString(w) << false;
        for (const char* w : { "oper", "links", "stats", "trace", "map", "rehash", "gline", "kline", "zline", "shun",
                               "sajoin", "sapart", "samode", "svsnick", "saprivmsg", "squit", "restart", "die",
                               "connect" })
            QTest::newRow(w) << QString(w) << true;
    }

    void restrictedWords()
    {
        QFETCH(QString, word);
        QFETCH(bool, restricted);
        QCOMPARE(isIrcopRestrictedCommand(word), restricted);
    }

    void operatorSettings()
    {
        const DeploymentSettings delivered;
        QCOMPARE(delivered.ircopRelayNick(), QString("ircop"));
        // The panel address is built from the host setting, so the check holds whatever default
        // host is delivered.
        QVERIFY(delivered.ircopPanelUrl().startsWith("https://" + delivered.ircopPanelHost() + "/"));
        DeploymentSettings s;
        // A host that could add a path or another address is refused.
        QVERIFY(!s.set(QStringLiteral("ircop/panel_host"), QStringLiteral("evil.example/x")));
        QVERIFY(!s.set(QStringLiteral("ircop/relay_nick"), QStringLiteral("two words")));
        QVERIFY(s.set(QStringLiteral("ircop/panel_host"), QStringLiteral("panel.example")));
        // The redirect path is itself a query value, so its slashes appear as %2F.
        QCOMPARE(s.ircopPanelUrl(),
                 QString("https://panel.example/unrealircd-webpanel/login/?timeout=1&redirect=%2Funrealircd-webpanel%2Fusers%2Fdetails.php"));
    }
};

WL_TEST_GUILESS_MAIN(TstStaffGate)
#include "tst_staff_gate.moc"
