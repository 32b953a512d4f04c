/*
 * Runs the openssl command to make one CA per process, then server certificates on demand, all as
 * PEM files in one temporary folder. The constructor makes the CA, and only if that works does
 * serverCert() sign anything. serverCert() caches its results by address set, and
 * serverConfiguration() builds on that cache, so certificate and key stay a matching pair.
 * Failures are not thrown: they leave a valid flag false and a text in _error, which the CA and
 * all server certificates share.
 */
#include "test_ca.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// A file that cannot be opened gives the same empty array as an empty file. serverCert() notices
// this for the certificate and key because parsing empty data gives null objects.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A short write counts as failure. The QFile closes on return, so openssl can read the file
// straight afterwards.
bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Shared by the CA and server requests so both get the same kind of key. -nodes leaves the key
// unencrypted; otherwise openssl would ask for a passphrase.
const QStringList kEcKey = { QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                             QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes") };

} // namespace

TestCa& TestCa::instance()
{
    static TestCa ca;
    return ca;
}

// Each early return leaves _valid false and _error set. _valid becomes true only as the last step,
// once the certificate has been read back.
TestCa::TestCa()
    : _dir(std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/wl-test-ca-XXXXXX")))
{
    if (!_dir->isValid()) {
        _error = QStringLiteral("cannot create a temporary folder: ") + _dir->errorString();
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
        _error = QStringLiteral("the openssl command is not installed");
        return;
    }
    _caCertPath = _dir->filePath(QStringLiteral("ca.pem"));
    _caKeyPath = _dir->filePath(QStringLiteral("ca.key"));
    QStringList args = { QStringLiteral("req"), QStringLiteral("-x509") };
    args << kEcKey
         << QStringLiteral("-keyout") << _caKeyPath << QStringLiteral("-out") << _caCertPath
         << QStringLiteral("-days") << QStringLiteral("30")
         << QStringLiteral("-subj") << QStringLiteral("/O=Wyrmlight tests/CN=Wyrmlight Test CA %1").arg(QCoreApplication::applicationPid())
         << QStringLiteral("-addext") << QStringLiteral("basicConstraints=critical,CA:TRUE")
         << QStringLiteral("-addext") << QStringLiteral("keyUsage=critical,keyCertSign,cRLSign");
    if (!run(args, QStringLiteral("CA certificate")))
        return;
    // Reading the file back proves that openssl wrote a usable certificate, which an exit code of
    // 0 alone does not show.
    const QList<QSslCertificate> certs = QSslCertificate::fromPath(_caCertPath, QSsl::Pem);
    if (certs.size() != 1) {
        _error = QStringLiteral("the CA certificate made by openssl cannot be read");
        return;
    }
    _caCert = certs.first();
    _valid = true;
}

// Defined here because the header only forward-declares QTemporaryDir, and unique_ptr needs the
// complete type to delete it. Deleting it removes the folder with its keys.
TestCa::~TestCa() = default;

QString TestCa::dir() const
{
    return _dir->path();
}

// Blocks until openssl ends, for at most 30 seconds. `what` only names the product in the error
// text.
bool TestCa::run(const QStringList& args, const QString& what)
{
    QProcess process;
    // Merged so that readAll() below also returns what openssl prints to stderr, where its error
    // messages go.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), args);
    // The order matters: exit status and code mean something only once the process has finished. A
    // program that fails to start also ends up here, through waitForFinished().
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        _error = QStringLiteral("openssl failed making the %1: %2").arg(what, QString::fromLocal8Bit(process.readAll()));
        if (process.state() != QProcess::NotRunning)
            process.kill();
        return false;
    }
    return true;
}

// The returned reference stays valid when later calls add entries, since std::map does not move
// its elements.
const TestCa::ServerCert& TestCa::serverCert(const QList<QHostAddress>& addresses)
{
    QStringList ips;
    for (const QHostAddress& address : addresses) {
        const QString ip = address.toString();
        if (!address.isNull() && ip != QLatin1String("127.0.0.1") && !ips.contains(ip))
            ips << ip;
    }
    std::sort(ips.begin(), ips.end());
    const QString key = ips.join(QLatin1Char(','));
    auto found = _serverCerts.find(key);
    if (found != _serverCerts.end())
        return found->second;

    // The entry is inserted before any work is done, so a failed attempt is cached too: later
    // calls for the same set return it with valid == false and do not run openssl again.
    ServerCert& cert = _serverCerts[key];
    if (!_valid)
        return cert;

    // The counter keeps the files of different address sets apart in the shared folder:
    // server-1.pem, server-2.pem and so on.
    const QString base = _dir->filePath(QStringLiteral("server-%1").arg(++_serial));
    cert.certPath = base + QStringLiteral(".pem");
    cert.keyPath = base + QStringLiteral(".key");
    cert.chainPath = base + QStringLiteral("-chain.pem");
    const QString csrPath = base + QStringLiteral(".csr");
    const QString extPath = base + QStringLiteral(".ext");

    QString san = QStringLiteral("DNS:localhost,IP:127.0.0.1");
    for (const QString& ip : std::as_const(ips))
        san += QStringLiteral(",IP:") + ip;
    const QByteArray ext = "subjectAltName=" + san.toLatin1() + "\n"
                                                                "basicConstraints=critical,CA:FALSE\n"
                                                                "keyUsage=critical,digitalSignature,keyEncipherment\n"
                                                                "extendedKeyUsage=serverAuth\n";
    // The extensions go in a file because they are applied when the CA signs, through -extfile;
    // the signing request itself carries only the key and subject.
    if (!writeFile(extPath, ext)) {
        _error = QStringLiteral("cannot write ") + extPath;
        return cert;
    }
    QStringList req = { QStringLiteral("req"), QStringLiteral("-new") };
    req << kEcKey << QStringLiteral("-keyout") << cert.keyPath << QStringLiteral("-out") << csrPath
        << QStringLiteral("-subj") << QStringLiteral("/O=Wyrmlight tests/CN=localhost");
    if (!run(req, QStringLiteral("server key")))
        return cert;
    // Serial: unique per process and per certificate.
    const QString serial = QString::number(qint64(QCoreApplication::applicationPid()) * 1000 + _serial);
    const QStringList sign = { QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), csrPath,
                               QStringLiteral("-CA"), _caCertPath, QStringLiteral("-CAkey"), _caKeyPath,
                               QStringLiteral("-set_serial"), serial, QStringLiteral("-days"), QStringLiteral("30"),
                               QStringLiteral("-extfile"), extPath, QStringLiteral("-out"), cert.certPath };
    if (!run(sign, QStringLiteral("server certificate")))
        return cert;

    const QByteArray pem = readFile(cert.certPath);
    const QByteArray keyPem = readFile(cert.keyPath);
    cert.certificate = QSslCertificate(pem, QSsl::Pem);
    // The algorithm has to be named and must agree with kEcKey; a key of another type would load
    // as null.
    cert.key = QSslKey(keyPem, QSsl::Ec, QSsl::Pem);
    if (cert.certificate.isNull() || cert.key.isNull()) {
        _error = QStringLiteral("the server certificate or key made by openssl cannot be read");
        return cert;
    }
    // The server's own certificate must come first, as TLS servers send their chain in that order.
    if (!writeFile(cert.chainPath, pem + readFile(_caCertPath))) {
        _error = QStringLiteral("cannot write ") + cert.chainPath;
        return cert;
    }
    // Set last, so valid == true means that every file and both parsed objects are present.
    cert.valid = true;
    return cert;
}

// Does not report failure itself: if the certificate could not be made, the configuration holds a
// null certificate and key. Check serverCert(addresses).valid first, as listenOnLoopback() does.
QSslConfiguration TestCa::serverConfiguration(const QList<QHostAddress>& addresses)
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    const ServerCert& cert = serverCert(addresses);
    config.setLocalCertificateChain({ cert.certificate, _caCert });
    config.setPrivateKey(cert.key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}

QSslConfiguration TestCa::clientConfiguration() const
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Replaces the default list instead of adding to it, so a certificate from a public CA fails
    // verification here.
    config.setCaCertificates({ _caCert });
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return config;
}
