// The staff page against a real InspIRCd with a second client: Ana, on the
// staff list and an IRC operator, looks Beto up by WHOIS and then KILLs him
// from the KILL dialog; the server disconnects Beto and the page logs the
// KILL.

#include "../../providers/scope_fixture.h"
#include "heard_lines.h"
#include "inspircd_fixture.h"
#include "providers/runtime_providers.h"
#include "screens/staff/staff_admin_state.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// Runs the staff page's state object against a live server, with two client engines side by side
// in one process. The server is started once for the class, and its deployment settings, with
// "ana" as the staff nick, are published before a scope is created. The test then registers both
// clients, raises Ana to operator and drives the search and the KILL through StaffAdminState. Each
// client has its own Heard, so what Beto receives is checked apart from what Ana sends.
class TstStaffAdminInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings settings = _ircd->deploymentSettings();
        QVERIFY(settings.set(QStringLiteral("staff/nicks"), QStringLiteral("ana")));
        DeploymentSettings::setInstance(settings);
    }
    void cleanupTestCase() { _ircd.reset(); }

    void staffKillDisconnectsTheOtherClient()
    {
        ScopeFixture ana;
        ScopeFixture beto;
        Heard anaHeard(ana.engine());
        Heard betoHeard(beto.engine());
        int done = 0;
        bool failed = false;
        // Both registrations share this callback. `failed` stays set once either one brings an
        // error, so a later success cannot hide it.
        const auto finished = [&](std::optional<AsyncError> r) {
            ++done;
            failed = failed || r.has_value();
        };
        _ircd->connectAndRegister(ana.engine(), QStringLiteral("Ana"), finished);
        _ircd->connectAndRegister(beto.engine(), QStringLiteral("Beto"), finished);
        // Waits for two endings rather than two successes, so a refused registration shows up in
        // the next check instead of as a time-out.
        QVERIFY(QTest::qWaitFor([&] { return done == 2; }, 20'000));
        QVERIFY(!failed);
        // The page judges access by this provider, so the nick is set here by hand; "Ana" matches
        // the listed "ana" because case is ignored.
        ana.scope->read(currentNicknameProvider).set(QStringLiteral("Ana"));
        QVERIFY(ana.engine().oper(_ircd->operName(), _ircd->operPassword()));
        // Numeric 381 is the server's confirmation of operator status, which it demands before it
        // accepts a KILL.
        QVERIFY2(anaHeard.holds(QStringLiteral(" 381 ")), qPrintable(anaHeard.raw.join(QLatin1Char('\n'))));

        StaffAdminState page(*ana.scope);
        QVERIFY(page.checkAccess());

        // The look-up, typed in another case.
        page.searchUser(QStringLiteral(" beto "));
        QVERIFY(page.searching());
        QVERIFY(QTest::qWaitFor([&] { return !page.searching(); }, 5000));
        QVERIFY2(page.hasResult(), qPrintable(page.errorMessage()));
        QCOMPARE(page.user().nick, QStringLiteral("Beto"));
        QVERIFY(page.user().userHost.contains(QLatin1Char('@')));

        // The KILL dialog opens on Beto; its KILL reaches the server.
        QSignalSpy kills(&page, &StaffAdminState::killDialogRequested);
        // The empty text does no harm: with a search result present, the dialog takes the nick
        // from the card.
        page.showKillDialog(QString());
        QCOMPARE(kills.at(0).at(0).toString(), QStringLiteral("Beto"));
        // A raw line break would end the IRC line early, so it has to reach Beto as a blank.
        QVERIFY(page.executeKill(QStringLiteral("Beto"), QStringLiteral("pruebas del\npanel staff")));
        QVERIFY2(betoHeard.holds(QStringLiteral("Killed")), qPrintable(betoHeard.raw.join(QLatin1Char('\n'))));
        QVERIFY(betoHeard.holds(QStringLiteral("pruebas del panel staff")));
        QVERIFY(QTest::qWaitFor([&] { return !beto.engine().isConnected(); }, 5000));
        QCOMPARE(page.log()->count(), 1);
        QCOMPARE(page.log()->entries().first().target, QStringLiteral("Beto"));
        QCOMPARE(page.log()->entries().first().reason, QStringLiteral("pruebas del panel staff"));
    }
};

WL_TEST_GUILESS_MAIN(TstStaffAdminInspircd)
#include "tst_staff_admin_inspircd.moc"
