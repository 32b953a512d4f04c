// The trust every TLS peer is checked with, by real handshakes against a
// loopback server whose certificate comes from the test CA: the extra CA
// bundle adds that CA, the system store alone does not hold it, and the
// certificate must name the host asked for. Bundles configured earlier in
// the process must not linger once the setting changes.

#include "config/deployment_settings.h"
#include "config/tls_trust.h"
#include "test_main.h"

#include "test_ca.h"
#include "test_env.h"

#include <QFile>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kHandshakeTimeoutMs = 10'000;

} // namespace

class TstTlsTrust : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    QTcpServer* _server = nullptr;
    QHostAddress _address;

    QString emptyBundle() const { return _dir.filePath(QStringLiteral("vacio.pem")); }

    bool useBundle(const QString& path)
    {
        DeploymentSettings settings = deployment();
        if (!settings.set(QStringLiteral("tls/extra_ca_bundle"), path))
            return false;
        DeploymentSettings::setInstance(settings);
        return true;
    }

    // Whether a client set up with trustedTlsConfiguration() completes the
    // handshake with the loopback server, asking for `name`.
    bool handshake(const QString& name)
    {
        QSslSocket client;
        client.setSslConfiguration(trustedTlsConfiguration());
        QSignalSpy encrypted(&client, &QSslSocket::encrypted);
        QSignalSpy failed(&client, &QAbstractSocket::errorOccurred);
        client.connectToHostEncrypted(_address.toString(), _server->serverPort(), name);
        [[maybe_unused]] const bool ended = QTest::qWaitFor(
            [&] { return !encrypted.isEmpty() || !failed.isEmpty(); }, kHandshakeTimeoutMs);
        return !encrypted.isEmpty() && failed.isEmpty();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(TestCa::instance().isValid(), qPrintable(TestCa::instance().errorString()));
        QVERIFY(_dir.isValid());
        QFile empty(emptyBundle());
        QVERIFY(empty.open(QIODevice::WriteOnly));
        QString error;
        _server = listenOnLoopback(this, true, {}, 0, &_address, &error);
        QVERIFY2(_server, qPrintable(error));
    }

    void handshakes_data()
    {
        QTest::addColumn<QStringList>("earlierBundles");
        QTest::addColumn<QString>("bundle");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("trusted");
        const QString ca = TestCa::instance().caCertPath();
        const QString empty = emptyBundle();
        const QString address = _address.toString();
        QTest::newRow("the bundle holds the server's CA") << QStringList() << ca << address << true;
        QTest::newRow("by name") << QStringList() << ca << "localhost" << true;
        QTest::newRow("no bundle: the system store alone") << QStringList() << QString() << address << false;
        QTest::newRow("a bundle without certificates") << QStringList() << empty << address << false;
        QTest::newRow("a name the certificate does not hold") << QStringList() << ca << "otro.example" << false;
        QTest::newRow("bundle removed after use") << QStringList { ca } << QString() << address << false;
        QTest::newRow("bundle emptied after use") << QStringList { ca } << empty << address << false;
        QTest::newRow("bundle added after a refusal") << QStringList { QString() } << ca << address << true;
    }

    void handshakes()
    {
        QFETCH(QStringList, earlierBundles);
        QFETCH(QString, bundle);
        QFETCH(QString, name);
        QFETCH(bool, trusted);
        for (const QString& earlier : earlierBundles) {
            QVERIFY(useBundle(earlier));
            handshake(_address.toString());
        }
        QVERIFY(useBundle(bundle));
        QCOMPARE(handshake(name), trusted);
    }
};

WL_TEST_GUILESS_MAIN(TstTlsTrust)
#include "tst_tls_trust.moc"
