// The profile page's state against a real InspIRCd with a second client:
// Ana opens Beto's profile and sees what the server says about him (over
// TLS, in two channels, away); a nick nobody uses ends in the failure view
// after 2 s, and the server's later silence changes nothing.

#include "../../providers/scope_fixture.h"
#include "inspircd_fixture.h"
#include "providers/connection_state_providers.h"
#include "providers/runtime_providers.h"
#include "screens/profiles/user_profile_state.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

class TstUserProfileInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;

    // Ana and Beto registered on the server.
    bool connectBoth(ScopeFixture& ana, ScopeFixture& beto)
    {
        int done = 0;
        bool failed = false;
        const auto finished = [&](std::optional<AsyncError> r) {
            ++done;
            failed = failed || r.has_value();
        };
        _ircd->connectAndRegister(ana.engine(), QStringLiteral("Ana"), finished);
        _ircd->connectAndRegister(beto.engine(), QStringLiteral("Beto"), finished);
        if (!QTest::qWaitFor([&] { return done == 2; }, 20'000) || failed)
            return false;
        ana.scope->read(currentNicknameProvider).set(QStringLiteral("Ana"));
        return true;
    }

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
    }
    void cleanupTestCase() { _ircd.reset(); }

    void otherClientsProfile()
    {
        ScopeFixture ana;
        ScopeFixture beto;
        QVERIFY(connectBoth(ana, beto));
        bool away = false;
        beto.engine().addAwayStatusListener([&](bool on, const std::optional<QString>&) { away = on; });
        QVERIFY(beto.engine().joinChannel(QStringLiteral("#perfil-uno")));
        QVERIFY(beto.engine().joinChannel(QStringLiteral("#perfil-dos")));
        QVERIFY(beto.engine().sendAway(QStringLiteral("en una reunión")));
        const auto& joined = beto.scope->read(channelsProvider).state();
        QVERIFY(QTest::qWaitFor([&] { return joined.count(QStringLiteral("#perfil-uno")) && joined.count(QStringLiteral("#perfil-dos")) && away; }, 5000));

        UserProfileState page(*ana.scope);
        page.setNick(QStringLiteral("beto"));
        page.start();
        QVERIFY(page._isLoading());
        QVERIFY(QTest::qWaitFor([&] { return page.hasProfile() && !page._isLoading(); }, 5000));
        // The engine reports the answer in parts; wait for the end of it.
        QVERIFY(QTest::qWaitFor([&] { return page.channels()->count() == 2 && page.card().isAway; }, 5000));
        const WhoisInfo& w = *page.whois();
        QCOMPARE(w.nick(), QStringLiteral("Beto"));
        QVERIFY(present(w.username()));
        QVERIFY(page.card().hasHost);
        QStringList channels = page.channels()->channels();
        for (QString& c : channels)
            c.remove(QRegularExpression(QStringLiteral("^[~&@%+]+")));
        channels.sort();
        QCOMPARE(channels, (QStringList { "#perfil-dos", "#perfil-uno" }));
        QCOMPARE(page.statusRows()->rows().first().value, QStringLiteral("en una reunión"));
        QCOMPARE(page.basicRows()->rows().last().label, QStringLiteral("Conexión"));
        QVERIFY(!page.card().isRobot);
    }

    void unknownNickFails()
    {
        ScopeFixture ana;
        ScopeFixture beto;
        QVERIFY(connectBoth(ana, beto));
        UserProfileState page(*ana.scope);
        page.setNick(QStringLiteral("nadie-con-este-nick"));
        page.start();
        // The server's "no such nick" leaves nothing to show.
        QTest::qWait(500);
        QVERIFY(page._isLoading());
        QVERIFY(!page.hasProfile());
        ana.clock.advance(UserProfileState::kWhoisTimeoutMs - 1);
        QVERIFY(page._isLoading());
        ana.clock.advance(1);
        QVERIFY(!page._isLoading());
        QVERIFY(!page.hasProfile());
    }

private:
    static bool present(const std::optional<QString>& text) { return text && !text->isEmpty(); }
};

WL_TEST_GUILESS_MAIN(TstUserProfileInspircd)
#include "tst_user_profile_inspircd.moc"
