/*
 * Runs a private IRC server by handing the work to a shell script: start() picks a loopback
 * address, puts the certificates and the address into a temporary folder, calls the script through
 * bash and then reads back the login it left there. The folder, the address and _error are the
 * state the methods share, so the paths and the log mean something only once start() has made the
 * folder. stop() calls the same script on the same folder and keeps both folder and address, which
 * lets a later start() come back at the same place.
 */
#include "inspircd_fixture.h"

#include "services/irc/irc_service.h"
#include "test_ca.h"
#include "test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const char* const kInspircd = "/usr/sbin/inspircd";
const char* const kAnope = "/usr/sbin/anope";

// Empty when the source folder is unknown, so that isAvailable() can say no instead of looking for
// "/scripts/localnet" at the root of the file system.
QString scriptPath()
{
    const QString root = sourceDir();
    return root.isEmpty() ? QString() : root + QStringLiteral("/scripts/localnet");
}

bool copyFile(const QString& from, const QString& to)
{
    // QFile::copy() refuses to overwrite, and a restart copies into the same folder again. The
    // result is ignored because on a first start there is nothing to remove.
    QFile::remove(to);
    return QFile::copy(from, to);
}

// Both standard ports are free on `address` (nothing else listens there).
bool portsFree(const QHostAddress& address)
{
    // Both servers stay open until the return, so the two ports are tested together. They close on
    // return, and another process may take a port before the real server does; start() tries
    // another address then.
    QTcpServer plain;
    QTcpServer tls;
    return plain.listen(address, InspircdFixture::kPlainPort) && tls.listen(address, InspircdFixture::kTlsPort);
}

} // namespace

InspircdFixture::InspircdFixture(Flood flood, Prefixes prefixes, Services services)
    : _flood(flood)
    , _prefixes(prefixes)
    , _services(services)
{
}

InspircdFixture::~InspircdFixture()
{
    // Has to happen in the body: the members go afterwards, and with _dir goes the folder the
    // script needs to find the server.
    stop();
}

bool InspircdFixture::isAvailable(Services services)
{
    const QString script = scriptPath();
    if (services == Services::Anope && !QFileInfo(QString::fromLatin1(kAnope)).isExecutable())
        return false;
    return QFileInfo(QString::fromLatin1(kInspircd)).isExecutable() && !script.isEmpty()
        && QFileInfo(script).isFile() && !QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty();
}

// Empty until start() has made the folder. The path getters append to it unchecked, so before that
// configPath() gives "/inspircd.conf".
QString InspircdFixture::dir() const
{
    return _dir ? _dir->path() : QString();
}

QString InspircdFixture::configPath() const
{
    return dir() + QStringLiteral("/inspircd.conf");
}

QString InspircdFixture::deploymentIniPath() const
{
    return dir() + QStringLiteral("/deployment.ini");
}

QString InspircdFixture::caPath() const
{
    return dir() + QStringLiteral("/ca.pem");
}

QList<QSslCertificate> InspircdFixture::caCertificates() const
{
    return QSslCertificate::fromPath(caPath(), QSsl::Pem);
}

QString InspircdFixture::log() const
{
    QString text;
    QStringList files = { QStringLiteral("/inspircd.out"), QStringLiteral("/ircd.log") };
    if (_services == Services::Anope) {
        files << QStringLiteral("/anope/anope.out");
        const QDir logs(dir() + QStringLiteral("/anope/logs"));
        // The pattern also takes names with a suffix after "services.log"; sorting by name keeps
        // the order of the text stable between calls.
        for (const QString& name : logs.entryList({ QStringLiteral("services.log*") }, QDir::Files, QDir::Name))
            files << QStringLiteral("/anope/logs/") + name;
    }
    for (const QString& name : files) {
        QFile file(dir() + name);
        // A file that does not open is skipped, so the log can still go into a failure message
        // when a start broke off early.
        if (file.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(file.readAll());
    }
    return text;
}

DeploymentSettings InspircdFixture::deploymentSettings() const
{
    return loopbackDeploymentSettings(_address, caPath());
}

bool InspircdFixture::prepareCertificates()
{
    // The server uses this process's TestCa, so every server a test starts
    // is trusted through one CA. The script keeps certificates it finds.
    TestCa& ca = TestCa::instance();
    if (!ca.isValid()) {
        _error = QStringLiteral("test CA: ") + ca.errorString();
        return false;
    }
    // The certificate is made for this one address, so start() calls this method again for each
    // address it tries.
    const TestCa::ServerCert& cert = ca.serverCert({ _address });
    if (!cert.valid) {
        _error = QStringLiteral("server certificate: ") + ca.errorString();
        return false;
    }
    const QString d = dir();
    if (!copyFile(ca.caCertPath(), d + QStringLiteral("/ca.pem")) || !copyFile(ca.caKeyPath(), d + QStringLiteral("/ca.key"))
        || !copyFile(cert.certPath, d + QStringLiteral("/server.pem"))
        || !copyFile(cert.keyPath, d + QStringLiteral("/server.key"))) {
        _error = QStringLiteral("cannot copy the certificates into ") + d;
        return false;
    }
    // Tells the script which address the certificate is for.
    QFile made(d + QStringLiteral("/server.address"));
    // The file is closed, and so flushed, by its destructor on return, before start() runs the
    // script.
    if (!made.open(QIODevice::WriteOnly | QIODevice::Truncate) || made.write(_address.toString().toLatin1() + '\n') <= 0) {
        _error = QStringLiteral("cannot write ") + made.fileName();
        return false;
    }
    return true;
}

// Blocks until the script ends or the time is up. On failure the script's own output becomes part
// of _error, and start() searches that text to decide whether another address is worth a try.
bool InspircdFixture::runScript(const QStringList& args, int timeoutMs, QString* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("bash"), QStringList { scriptPath() } + args);
    const bool finished = process.waitForFinished(timeoutMs);
    if (!finished) {
        process.kill();
        // Gives the killed process a moment to end before QProcess is destroyed; what it printed
        // until then still goes into the error.
        process.waitForFinished(2000);
    }
    const QString out = QString::fromLocal8Bit(process.readAll()).trimmed();
    if (output)
        *output = out;
    if (!finished) {
        _error = QStringLiteral("scripts/localnet %1 did not finish in time: %2").arg(args.value(0), out);
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is tested first.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        _error = QStringLiteral("scripts/localnet %1 failed: %2").arg(args.value(0), out);
        return false;
    }
    return true;
}

bool InspircdFixture::start(int timeoutMs)
{
    if (_running)
        return true;
    _error.clear();
    if (!isAvailable(_services)) {
        _error = _services == Services::Anope
            ? QStringLiteral("InspIRCd with services not available (needs %1, %2, openssl and "
                             "WYRMLIGHT_SOURCE_DIR/scripts/localnet)")
                  .arg(QLatin1String(kInspircd), QLatin1String(kAnope))
            : QStringLiteral("InspIRCd not available (needs %1, openssl and WYRMLIGHT_SOURCE_DIR/scripts/localnet)")
                  .arg(QLatin1String(kInspircd));
        return false;
    }
    // The script waits for the services' link itself, within its own bound.
    if (_services == Services::Anope)
        timeoutMs = std::max(timeoutMs, kServicesStartMs);
    // Made once and kept for later starts, so a restart finds its files again. An invalid folder
    // is dropped, so that a later call makes a new one.
    if (!_dir) {
        _dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/wl-inspircd-XXXXXX"));
        if (!_dir->isValid()) {
            _error = QStringLiteral("cannot create a temporary folder: ") + _dir->errorString();
            _dir.reset();
            return false;
        }
    }

    // A first start picks a fresh address whose ports are free; a restart
    // keeps it so clients reconnect to the same place.
    const bool fresh = _address.isNull();
    // Only a fresh address gets further tries, four in all. With a kept address the first failure
    // ends the loop, because moving elsewhere would strand clients that reconnect.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (fresh) {
            _address = bindOnUniqueLoopback(portsFree);
            if (_address.isNull()) {
                _error = QStringLiteral("no free loopback address for ports 6667/6697");
                return false;
            }
        }
        if (!prepareCertificates())
            return false;
        QStringList args = {
            QStringLiteral("start"),
            QStringLiteral("--address"),
            _address.toString(),
            QStringLiteral("--dir"),
            dir(),
            QStringLiteral("--flood"),
            _flood == Flood::Relaxed ? QStringLiteral("relaxed") : QStringLiteral("default"),
            QStringLiteral("--prefixes"),
            _prefixes == Prefixes::Extended ? QStringLiteral("extended") : QStringLiteral("standard"),
            QStringLiteral("--owner-pid"),
            QString::number(QCoreApplication::applicationPid()),
        };
        if (_services == Services::Anope)
            args << QStringLiteral("--services");
        if (runScript(args, timeoutMs, nullptr)) {
            _running = true;
            // Each start makes a new operator login.
            QFile oper(dir() + QStringLiteral("/oper"));
            if (oper.open(QIODevice::ReadOnly)) {
                // The lines count by position: operator name, operator password, DIE password,
                // RESTART password. value() gives an empty string where the file is too short.
                const QStringList login = QString::fromUtf8(oper.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                _operName = login.value(0).trimmed();
                _operPassword = login.value(1).trimmed();
                _diePassword = login.value(2).trimmed();
                _restartPassword = login.value(3).trimmed();
            }
            return true;
        }
        // Lost a race for the address with another process: try another one.
        if (!fresh || !_error.contains(QLatin1String("listens on")))
            break;
    }
    return false;
}

void InspircdFixture::stop()
{
    if (!_dir)
        return;
    // The pid file covers a server left behind by a start() that failed or ran out of time, when
    // _running is still false.
    if (_running || QFile::exists(dir() + QStringLiteral("/inspircd.pid"))) {
        // runScript() overwrites _error when it fails. Putting the old text back keeps the reason
        // of a failed start readable after the cleanup.
        QString error = _error;
        runScript({ QStringLiteral("stop"), QStringLiteral("--dir"), dir() }, 15000, nullptr);
        _error = error;
    }
    _running = false;
}

bool InspircdFixture::restart(int timeoutMs)
{
    // Needed first, since start() returns at once while _running is true.
    stop();
    return start(timeoutMs);
}

// Works in two steps: a connect error goes straight to `done`, otherwise `done` is handed on to
// wait for the registration. The callback holds `engine` by reference, so the engine must still
// exist when it runs.
void InspircdFixture::connectAndRegister(IRCService& engine, const QString& nick, Done done, bool tls) const
{
    engine.connect(host(), nick, tls ? IRCService::kTlsPort : IRCService::kPlainPort, tls, std::nullopt,
                   [&engine, done](std::optional<AsyncError> e) {
                       if (e)
                           done(e);
                       else
                           engine.waitForRegistration(done);
                   });
}
