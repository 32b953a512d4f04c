// The local network a person tries the client on (scripts/localnet, what
// `scripts/run --local` starts): its settings name the operator of the start
// as staff, so the client offers /oper to whoever logs in under that nick,
// and `status` tells that person the operator's login and, with the
// services, the host their nicks appear with.

#include "config/deployment_settings.h"
#include "inspircd_fixture.h"
#include "services/staff_gate.h"
#include "test_env.h"
#include "test_main.h"

#include <QProcess>
#include <QTest>

#include <memory>

Q_DECLARE_METATYPE(InspircdFixture::Services)

class TstLocalnetStaffInspircd : public QObject {
    Q_OBJECT

    std::unique_ptr<InspircdFixture> _plain;
    std::unique_ptr<InspircdFixture> _withServices;

    InspircdFixture* _network(InspircdFixture::Services services)
    {
        std::unique_ptr<InspircdFixture>& slot = services == InspircdFixture::Services::Anope ? _withServices : _plain;
        if (!slot)
            slot = std::make_unique<InspircdFixture>(InspircdFixture::Flood::Relaxed,
                                                     InspircdFixture::Prefixes::Standard, services);
        return slot->start() ? slot.get() : nullptr;
    }

    // `scripts/localnet status` for the network's folder: its lines as
    // key → value.
    static QHash<QString, QString> status(const InspircdFixture& ircd)
    {
        QProcess script;
        script.start(QStringLiteral("bash"),
                     { sourceDir() + QStringLiteral("/scripts/localnet"), QStringLiteral("status"),
                       QStringLiteral("--dir"), ircd.dir() });
        if (!script.waitForFinished(15000) || script.exitCode() != 0)
            return {};
        QHash<QString, QString> values;
        for (const QString& line : QString::fromUtf8(script.readAllStandardOutput()).split(u'\n')) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0)
                values.insert(line.left(eq), line.mid(eq + 1));
        }
        return values;
    }

private slots:
    void cleanupTestCase()
    {
        _plain.reset();
        _withServices.reset();
        DeploymentSettings::setInstance(DeploymentSettings());
    }

    void staffListAndStatus_data()
    {
        QTest::addColumn<InspircdFixture::Services>("services");
        QTest::addColumn<QString>("servicesHost");
        QTest::newRow("IRC server alone") << InspircdFixture::Services::None << QString();
        QTest::newRow("with the services")
            << InspircdFixture::Services::Anope << InspircdFixture::servicesServerName();
    }

    void staffListAndStatus()
    {
        QFETCH(InspircdFixture::Services, services);
        QFETCH(QString, servicesHost);
        InspircdFixture* ircd = _network(services);
        WL_REQUIRE_SERVICE(ircd, "InspIRCd (and Anope for the services row) with scripts/localnet");
        QVERIFY(!ircd->operName().isEmpty());

        // The settings the client starts with name the operator, and no one else.
        const DeploymentSettings settings = DeploymentSettings::load(ircd->deploymentIniPath());
        QCOMPARE(settings.staffNicks(), QStringList { ircd->operName() });
        DeploymentSettings::setInstance(settings);
        QVERIFY(isAuthorizedStaffNick(ircd->operName()));
        QVERIFY(isAuthorizedStaffNick(ircd->operName().toUpper()));
        QVERIFY(!isAuthorizedStaffNick(QStringLiteral("invitado")));

        const QHash<QString, QString> shown = status(*ircd);
        QCOMPARE(shown.value(QStringLiteral("oper_name")), ircd->operName());
        QCOMPARE(shown.value(QStringLiteral("oper_password")), ircd->operPassword());
        QCOMPARE(shown.value(QStringLiteral("address")), ircd->host());
        QCOMPARE(shown.value(QStringLiteral("services_host")), servicesHost);
    }
};

WL_TEST_GUILESS_MAIN(TstLocalnetStaffInspircd)
#include "tst_localnet_staff_inspircd.moc"
