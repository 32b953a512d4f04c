// The vhost request against a real InspIRCd (no services linked): Nube's
// form writes the request to the host service at once (the server answers
// that there is no such nick, so the line did go out), and a second client
// holding the vhost robot's nick gets the same request half a second later
// on Nube's clock, not before.

#include "../../../providers/scope_fixture.h"
#include "config/deployment_settings.h"
#include "heard_lines.h"
#include "inspircd_fixture.h"
#include "manual_time_source.h"
#include "providers/runtime_providers.h"
#include "screens/network_services/forms/virtual_ip_form_state.h"
#include "services/irc/irc_service.h"
#include "test_env.h"
#include "test_main.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>

class TstVirtualIPInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _ircd;
    std::unique_ptr<ScopeFixture> _nube;
    std::unique_ptr<Heard> _nubeHeard;
    ManualTimeSource _robotClock;
    std::unique_ptr<IRCService> _robot;
    std::unique_ptr<Heard> _robotHeard;

private slots:
    void initTestCase()
    {
        _ircd = std::make_unique<InspircdFixture>();
        WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
        DeploymentSettings::setInstance(_ircd->deploymentSettings());
        _nube = std::make_unique<ScopeFixture>();
        _nubeHeard = std::make_unique<Heard>(_nube->engine());
        _robot = std::make_unique<IRCService>(_robotClock);
        _robotHeard = std::make_unique<Heard>(*_robot);
        std::optional<std::optional<AsyncError>> nubeDone, robotDone;
        _ircd->connectAndRegister(_nube->engine(), "Nube", [&](std::optional<AsyncError> r) { nubeDone = r; });
        _ircd->connectAndRegister(*_robot, deployment().vhostBotNick(),
                                  [&](std::optional<AsyncError> r) { robotDone = r; });
        QVERIFY(QTest::qWaitFor([&] { return nubeDone && robotDone; }, 15'000));
        QVERIFY(!nubeDone->has_value() && !robotDone->has_value());
        _nube->scope->read(currentNicknameProvider).set(QStringLiteral("Nube"));
    }
    void cleanupTestCase()
    {
        _robotHeard.reset();
        _robot.reset();
        _nubeHeard.reset();
        _nube.reset();
        _ircd.reset();
    }

    void requestReachesBoth()
    {
        const qsizetype nubeFrom = _nubeHeard->raw.size();
        const qsizetype robotFrom = _robotHeard->raw.size();
        VirtualIPFormState form(*_nube->scope);
        form.open(QStringLiteral("Nube"));
        QVERIFY(form.submit(QStringLiteral("nube.orbelnet.net")));
        // The host service's line went out: the server says it has no such
        // nick (no services are linked here).
        QVERIFY(_nubeHeard->sees(QStringLiteral(" 401 Nube HostServ "), nubeFrom));
        // Not before the half second has passed on Nube's clock.
        const QString robotLine = QStringLiteral(":Nube!\\S+ PRIVMSG ") + deployment().vhostBotNick()
            + QStringLiteral(" :REQUEST nube\\.orbelnet\\.net$");
        QVERIFY(!_robotHeard->sees(robotLine, robotFrom, 500));
        _nube->clock.advance(VirtualIPFormState::kSecondRequestDelayMs);
        QVERIFY(_robotHeard->sees(robotLine, robotFrom));
    }
};

WL_TEST_GUILESS_MAIN(TstVirtualIPInspircd)
#include "tst_virtual_ip_inspircd.moc"
