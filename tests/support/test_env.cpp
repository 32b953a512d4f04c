/*
 * Gives each test server its own loopback address and starts plain or TLS listeners there.
 * listenOnLoopback() ties the parts together: it draws addresses through bindOnUniqueLoopback()
 * and takes certificates from TestCa. The other functions read the test's environment, turn a
 * missing service into a skip or a failure, and build settings that point a client at such a
 * server.
 */
#include "test_env.h"

#include "test_ca.h"

#include <QSslServer>
#include <QTcpServer>

#include <QTest>
#include <QtGlobal>

#include <unistd.h>

QHostAddress uniqueLoopbackAddress()
{
    // 127.B1.B2.N: B1.B2 from the low 16 bits of the process id (processes
    // running side by side have different ids), N from a counter. Block 0.0
    // (127.0.0.1 and friends, used by hand) and 0.42 (the localnet
    // script's default) are never used.
    static quint32 counter = 0;
    const quint32 pid = quint32(::getpid());
    const quint32 n = counter++;
    quint32 block = (pid + n / 254u * 0x9e37u) & 0xffffu;
    // Flipping the top bit moves the two reserved blocks well away: 0 becomes 128.0 and 42 becomes
    // 128.42.
    if (block == 0 || block == 42)
        block ^= 0x8000u;
    // Runs from 1 to 254, so the last byte is never 0 or 255.
    const quint32 host = n % 254u + 1u;
    return QHostAddress((127u << 24) | (block << 8) | host);
}

QHostAddress bindOnUniqueLoopback(const std::function<bool(const QHostAddress&)>& tryBind, int attempts)
{
    // Each try uses up an address, even a failed one, so no address is offered twice.
    for (int i = 0; i < attempts; ++i) {
        const QHostAddress address = uniqueLoopbackAddress();
        if (tryBind(address))
            return address;
    }
    return {};
}

bool isCi()
{
    const QByteArray ci = qgetenv("CI").trimmed().toLower();
    return ci == "true" || ci == "1";
}

QString sourceDir()
{
    return qEnvironmentVariable("WYRMLIGHT_SOURCE_DIR");
}

// qSkip() and qFail() only record the result and do not leave the test function, which is why the
// caller has to return on false.
bool requireService(bool available, const char* what, const char* file, int line)
{
    if (available)
        return true;
    const QByteArray message = QByteArray("service not available: ") + (what && *what ? what : "(no reason given)");
    if (isCi())
        QTest::qFail(message.constData(), file, line);
    else
        QTest::qSkip(message.constData(), file, line);
    return false;
}

DeploymentSettings loopbackDeploymentSettings(const QHostAddress& address, const QString& caBundlePath)
{
    DeploymentSettings settings;
    const QString host = address.toString();
    for (const char* key : { "irc/alder_host", "irc/birch_host", "irc/cedar_host", "irc/larch_host", "irc/network_host" })
        settings.set(QString::fromLatin1(key), host);
    settings.set(QStringLiteral("services/host"), kTestServicesHost);
    if (!caBundlePath.isEmpty())
        settings.set(QStringLiteral("tls/extra_ca_bundle"), caBundlePath);
    return settings;
}

// `bound` and `error` must not be null. `bound` is written only on success, and carries no port:
// with port 0, ask the returned server for it.
QTcpServer* listenOnLoopback(QObject* parent, bool tls, const QHostAddress& address, quint16 port,
                             QHostAddress* bound, QString* error)
{
    QTcpServer* result = nullptr;
    // One attempt at one address. It leaves the listening server in `result`, or the reason for
    // failure in `error`.
    auto tryListen = [&](const QHostAddress& candidate) {
        QTcpServer* server = nullptr;
        if (tls) {
            TestCa& ca = TestCa::instance();
            // The certificate must name the address being tried, so each new candidate gets its
            // own. The serverConfiguration() call below then finds it in the cache.
            if (!ca.isValid() || !ca.serverCert({ candidate }).valid) {
                *error = ca.errorString();
                return false;
            }
            auto* ssl = new QSslServer(parent);
            ssl->setSslConfiguration(ca.serverConfiguration({ candidate }));
            server = ssl;
        } else {
            server = new QTcpServer(parent);
        }
        if (!server->listen(candidate, port)) {
            *error = QStringLiteral("cannot listen on %1:%2: %3").arg(candidate.toString()).arg(port).arg(server->errorString());
            // Deleted at once; otherwise failed attempts would pile up as children of `parent`.
            delete server;
            return false;
        }
        result = server;
        return true;
    };
    // A given address is tried once, with no fallback to another; only a null address leads to
    // retries.
    const QHostAddress got = address.isNull() ? bindOnUniqueLoopback(tryListen)
                                              : (tryListen(address) ? address : QHostAddress());
    if (got.isNull())
        return nullptr;
    // An earlier candidate may have failed and left its message before a later one succeeded.
    error->clear();
    *bound = got;
    return result;
}
