// The private InspIRCd that integration tests run against: registration over
// plain and TLS, TLS verification against the test CA, relay between two
// clients, restart on the same address, and the settings file it writes.

#include "inspircd_fixture.h"
#include "raw_line_client.h"
#include "test_ca.h"
#include "test_env.h"
#include "test_main.h"

#include <QSettings>
#include <QTest>

#include <algorithm>
#include <memory>

// Runs a real InspIRCd through InspircdFixture and talks to it with socket clients. The fixture
// that initTestCase() starts is shared by the test functions, while the clients are locals that
// end with their test. Qt Test runs the slots in the order they are declared, so the restart,
// which breaks open connections, comes after the other tests. The flood test starts a second
// server of its own to compare with the shared one.
class TstHarnessInspircd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void registersOverTlsOnlyWhenTheCaIsTrusted();
    void relaysChannelMessagesBetweenClients();
    void deploymentFilePointsAtTheServer();
    void defaultFloodLimitsThrottleABurst();
    void restartKeepsTheAddress();

private:
    std::unique_ptr<InspircdFixture> _ircd;
};

void TstHarnessInspircd::initTestCase()
{
    _ircd = std::make_unique<InspircdFixture>();
    const bool started = _ircd->start();
    WL_REQUIRE_SERVICE(started, qPrintable(_ircd->errorString()));
}

void TstHarnessInspircd::cleanupTestCase()
{
    _ircd.reset();
}

void TstHarnessInspircd::registersOverTlsOnlyWhenTheCaIsTrusted()
{
    // All three connect at once: InspIRCd takes about a second to welcome.
    RawLineClient trusted;
    RawLineClient untrusted;
    RawLineClient plain;
    trusted.connectTls(_ircd->host(), InspircdFixture::kTlsPort, { TestCa::instance().caCertificate() });
    // A CA of its own that did not sign the server certificate.
    const QList<QSslCertificate> otherCa = QSslCertificate::fromPath(
        QStringLiteral("/etc/ssl/certs/ca-certificates.crt"), QSsl::Pem);
    // fromPath() gives an empty list when the bundle file is absent; the test CA is not in the
    // list in that case either.
    untrusted.connectTls(_ircd->host(), InspircdFixture::kTlsPort, otherCa);
    plain.connectPlain(_ircd->host(), InspircdFixture::kPlainPort);

    // Waiting runs the event loop, so the other two connections make progress during this wait as
    // well.
    QVERIFY(QTest::qWaitFor([&] { return trusted.encrypted; }, 5000));
    trusted.registerAs(QStringLiteral("tlsuser"));
    // Not preceded by a wait for encryption, because this handshake is expected to fail. The empty
    // line list checked at the end shows that the registration got no answer.
    untrusted.registerAs(QStringLiteral("nouser"));
    QVERIFY(plain.socket.waitForConnected(5000));
    plain.registerAs(QStringLiteral("plainuser"));

    // 001 is the IRC welcome reply and its first parameter is the nick, so the spaces around it
    // make the whole nick match.
    QVERIFY2(trusted.waitFor(QStringLiteral(" 001 tlsuser ")), qPrintable(trusted.lines.join('\n')));
    QVERIFY2(plain.waitFor(QStringLiteral(" 001 plainuser ")), qPrintable(plain.lines.join('\n')));
    QVERIFY(trusted.sslErrors.isEmpty());
    QVERIFY(trusted.socket.isEncrypted());
    QVERIFY(!plain.socket.isEncrypted());
    QVERIFY(trusted.received(QStringLiteral("NETWORK=Orbelnet")));

    // Wait for the disconnect first: the checks that nothing was encrypted or received would prove
    // little while the handshake could still go on.
    QVERIFY(QTest::qWaitFor([&] { return untrusted.socket.state() == QAbstractSocket::UnconnectedState; }, 5000));
    QVERIFY(!untrusted.encrypted);
    QVERIFY(!untrusted.sslErrors.isEmpty());
    QVERIFY(untrusted.lines.isEmpty());
}

void TstHarnessInspircd::relaysChannelMessagesBetweenClients()
{
    RawLineClient alice;
    RawLineClient bob;
    alice.connectPlain(_ircd->host(), InspircdFixture::kPlainPort);
    // One client is plain and the other uses TLS, so the message has to cross from one listener to
    // the other.
    bob.connectTls(_ircd->host(), InspircdFixture::kTlsPort, _ircd->caCertificates());
    QVERIFY(alice.socket.waitForConnected(5000));
    QVERIFY(QTest::qWaitFor([&] { return bob.encrypted; }, 5000));
    alice.registerAs(QStringLiteral("alice"));
    bob.registerAs(QStringLiteral("bob"));
    QVERIFY(alice.waitFor(QStringLiteral(" 001 alice ")));
    QVERIFY(bob.waitFor(QStringLiteral(" 001 bob ")));

    alice.send(QStringLiteral("JOIN #pruebas"));
    // 366 ends the list of names sent after a join. Alice must be in the channel before bob joins,
    // or she would not see his JOIN, which is waited for below.
    QVERIFY(alice.waitFor(QStringLiteral(" 366 alice #pruebas ")));
    bob.send(QStringLiteral("JOIN #pruebas"));
    QVERIFY(bob.waitFor(QStringLiteral(" 366 bob #pruebas ")));
    QVERIFY(alice.waitFor(QStringLiteral(":bob!")));

    alice.send(QStringLiteral("PRIVMSG #pruebas :hola, ¿qué tal?"));
    QVERIFY2(bob.waitFor(QStringLiteral("PRIVMSG #pruebas :hola, ¿qué tal?")), qPrintable(bob.lines.join('\n')));
    // Alice sends no prefix; the server puts her nick, user and host in front when it relays.
    const int relayed = bob.indexOf(QStringLiteral(":alice!"));
    QVERIFY(relayed >= 0);
}

void TstHarnessInspircd::deploymentFilePointsAtTheServer()
{
    QSettings ini(_ircd->deploymentIniPath(), QSettings::IniFormat);
    for (const char* key : { "irc/alder_host", "irc/birch_host", "irc/cedar_host", "irc/larch_host", "irc/network_host" })
        QCOMPARE(ini.value(QLatin1String(key)).toString(), _ircd->host());
    QCOMPARE(ini.value(QStringLiteral("tls/extra_ca_bundle")).toString(), _ircd->caPath());

    // The same file again, now through the program's own loader: the checks above cover the keys
    // as written, these how they are read.
    const DeploymentSettings settings = DeploymentSettings::load(_ircd->deploymentIniPath());
    QCOMPARE(settings.alderServerHost(), _ircd->host());
    QCOMPARE(settings.networkIrcHost(), _ircd->host());
    QCOMPARE(settings.extraCaBundle(), _ircd->caPath());
    // The services' host the scripted tests' service lines use too.
    QCOMPARE(settings.servicesHost(), kTestServicesHost);
    // No web service of the deployment is left pointing off the machine.
    for (const DeploymentSettings::Entry& e : DeploymentSettings::entries())
        if (e.kind == DeploymentSettings::Kind::Url)
            QVERIFY2(settings.value(QLatin1String(e.key)) == QStringLiteral("https://") + _ircd->host(), e.key);
    QCOMPARE(_ircd->caCertificates(), QList<QSslCertificate> { TestCa::instance().caCertificate() });
}

// The relaxed server relays a burst at once; one at InspIRCd's default
// limits holds most of it back (fake lag), which is what self-flood tests
// rely on.
void TstHarnessInspircd::defaultFloodLimitsThrottleABurst()
{
    InspircdFixture strict(InspircdFixture::Flood::Default);
    QVERIFY2(strict.start(), qPrintable(strict.errorString()));
    // Clients reach both servers on the same fixed port, so only the address tells the two apart.
    QVERIFY(strict.address() != _ircd->address());

    struct Pair {
        explicit Pair(InspircdFixture* s)
            : server(s)
        {
        }
        InspircdFixture* server;
        RawLineClient sender;
        RawLineClient receiver;
    };
    Pair relaxed(_ircd.get());
    Pair limited(&strict);
    // Counts across both pairs, so the nicks run from flood1 to flood4 with no repeats, even
    // though the servers are separate.
    int n = 0;
    // Everyone registers before anyone's welcome is awaited, so the welcome delays overlap instead
    // of adding up. The loop goes over pointers because an initializer list would copy the pairs,
    // clients included.
    for (Pair* pair : { &relaxed, &limited }) {
        for (RawLineClient* client : { &pair->sender, &pair->receiver }) {
            client->connectPlain(pair->server->host(), InspircdFixture::kPlainPort);
            QVERIFY(client->socket.waitForConnected(5000));
            client->registerAs(QStringLiteral("flood%1").arg(++n));
        }
    }
    for (Pair* pair : { &relaxed, &limited }) {
        // Both clients of both pairs are in the channel before a burst is written, so a low count
        // cannot come from a receiver that joined late.
        for (RawLineClient* client : { &pair->receiver, &pair->sender }) {
            QVERIFY(client->waitFor(QStringLiteral(" 001 ")));
            client->send(QStringLiteral("JOIN #rafaga"));
            QVERIFY(client->waitFor(QStringLiteral(" 366 ")));
        }
    }

    constexpr int kBurst = 40;
    for (Pair* pair : { &relaxed, &limited }) {
        QByteArray burst;
        for (int i = 0; i < kBurst; ++i)
            burst += "PRIVMSG #rafaga :linea " + QByteArray::number(i) + "\r\n";
        pair->sender.socket.write(burst);
    }
    auto relayed = [](const RawLineClient& c) {
        return std::count_if(c.lines.begin(), c.lines.end(),
                             [](const QString& l) { return l.contains(QLatin1String("PRIVMSG #rafaga")); });
    };
    // The relaxed server sets the pace: once its 40 lines have arrived, the limited one has had as
    // long and gets 100 ms more.
    QVERIFY(QTest::qWaitFor([&] { return relayed(relaxed.receiver) == kBurst; }, 5000));
    QTest::qWait(100);
    // Half of 40 is 20, so 19 relayed lines pass and 20 fail.
    QVERIFY2(relayed(limited.receiver) < kBurst / 2, qPrintable(QString::number(relayed(limited.receiver))));
}

void TstHarnessInspircd::restartKeepsTheAddress()
{
    // Held open across the restart, so that losing it shows the old server has really gone.
    RawLineClient before;
    before.connectPlain(_ircd->host(), InspircdFixture::kPlainPort);
    QVERIFY(before.socket.waitForConnected(5000));

    const QHostAddress address = _ircd->address();
    QVERIFY2(_ircd->restart(), qPrintable(_ircd->errorString()));
    QCOMPARE(_ircd->address(), address);
    // The old connection died with the old server.
    QVERIFY(QTest::qWaitFor([&] { return before.socket.state() == QAbstractSocket::UnconnectedState; }, 5000));

    RawLineClient after;
    // A TLS handshake after the restart also shows that the certificate still verifies against the
    // same CA.
    after.connectTls(_ircd->host(), InspircdFixture::kTlsPort, _ircd->caCertificates());
    QVERIFY(QTest::qWaitFor([&] { return after.encrypted; }, 5000));
}

WL_TEST_GUILESS_MAIN(TstHarnessInspircd)
#include "tst_harness_inspircd.moc"
