#pragma once

// A private InspIRCd 3 for one test class: its own loopback address, ports
// 6667 (plain) and 6697 (TLS with TestCa's certificate), config written by
// scripts/localnet (the one config generator), stopped by the destructor.
//
//     class TstFoo : public QObject {
//         std::unique_ptr<InspircdFixture> _ircd;
//     private slots:
//         void initTestCase() {
//             _ircd = std::make_unique<InspircdFixture>();
//             WL_REQUIRE_SERVICE(_ircd->start(), qPrintable(_ircd->errorString()));
//         }
//         void cleanupTestCase() { _ircd.reset(); }
//     };
//
// Clients trust it by trusting TestCa::instance().caCertificate() (or the
// PEM at caPath()). InspIRCd sends 001 about 1 s after registration begins,
// so register several test clients in parallel, not one after another.
// Share one fixture per test class: a start or stop costs a few hundred ms
// (the CA and certificate are made once per process).
//
// With Services::Anope the network also has Anope's services linked (nick
// service "nick", "ChanServ", "HostServ"; answers in Spanish; registration
// without e-mail; see scripts/localnet). Anope takes about 5 s to start,
// so start such a fixture once per test program.

#include "config/deployment_settings.h"
#include "utils/async.h"

#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QString>

#include <memory>

class IRCService;
class QTemporaryDir;

class InspircdFixture {
public:
    enum class Flood {
        Relaxed, // per-user flood limits lifted: tests can send fast
        Default, // InspIRCd's defaults: sending too fast gets the client killed
    };

    enum class Prefixes {
        Standard, // "@" and "+"
        Extended, // also founder "~" (+q), admin "&" (+a) and halfop "%" (+h)
    };

    enum class Services {
        None,
        Anope, // Anope 2.0 linked as services.orbelnet.test
    };

    static constexpr quint16 kPlainPort = 6667;
    static constexpr quint16 kTlsPort = 6697;

    explicit InspircdFixture(Flood flood = Flood::Relaxed, Prefixes prefixes = Prefixes::Standard,
                             Services services = Services::None);
    ~InspircdFixture(); // stop()

    // The binary, the script and openssl are present (and Anope when
    // `services` asks for it).
    static bool isAvailable(Services services = Services::None);

    // Starts the server (first call picks a fresh address; later calls reuse
    // it, so a restart keeps the address) and waits until both ports accept
    // and, with services, until the services' nicks are on the network
    // (their start gets at least kServicesStartMs). False with errorString()
    // on failure; true at once when already running.
    bool start(int timeoutMs = 15000);
    // SIGTERM, then SIGKILL after a grace period. Safe to call twice.
    void stop();
    // stop() then start() on the same address and ports.
    bool restart(int timeoutMs = 15000);
    bool isRunning() const { return _running; }

    QString errorString() const { return _error; }
    QHostAddress address() const { return _address; }
    QString host() const { return _address.toString(); }
    Flood flood() const { return _flood; }
    Prefixes prefixes() const { return _prefixes; }
    Services services() const { return _services; }

    static constexpr int kServicesStartMs = 40000;
    // The nicks the services answer as (the nick service's is the
    // deployment's irc/nick_service_nick).
    static QString nickServiceNick() { return QStringLiteral("nick"); }
    static QString channelServiceNick() { return QStringLiteral("ChanServ"); }
    static QString hostServiceNick() { return QStringLiteral("HostServ"); }
    // The services' own server name (what LINKS lists).
    static QString servicesServerName() { return QStringLiteral("services.orbelnet.test"); }

    // Working folder: config, certificates, pid and log files.
    QString dir() const;
    QString configPath() const;        // the InspIRCd config
    QString deploymentIniPath() const; // INI for WYRMLIGHT_CONFIG / DeploymentSettings::load
    QString caPath() const;            // PEM of the CA that signed the server certificate
    QList<QSslCertificate> caCertificates() const;
    // The IRC-operator login this start made (empty before a start).
    QString operName() const { return _operName; }
    QString operPassword() const { return _operPassword; }
    // The passwords DIE and RESTART take on this start (empty before a start).
    QString diePassword() const { return _diePassword; }
    QString restartPassword() const { return _restartPassword; }
    // The server's log so far (for failure messages); with services, their
    // output and log too.
    QString log() const;

    // Connects `engine` here as `nick` (TLS on 6697, or plain on 6667) and
    // calls `done` once it is registered, or with the connect or
    // registration error.
    void connectAndRegister(IRCService& engine, const QString& nick, Done done, bool tls = true) const;

    // Delivered settings with every IRC host pointing here and the CA as
    // extra bundle (what deploymentIniPath() holds).
    DeploymentSettings deploymentSettings() const;

    InspircdFixture(const InspircdFixture&) = delete;
    InspircdFixture& operator=(const InspircdFixture&) = delete;

private:
    bool runScript(const QStringList& args, int timeoutMs, QString* output);
    bool prepareCertificates();

    Flood _flood;
    Prefixes _prefixes;
    Services _services;
    std::unique_ptr<QTemporaryDir> _dir;
    QHostAddress _address;
    bool _running = false;
    QString _error;
    QString _operName;
    QString _operPassword;
    QString _diePassword;
    QString _restartPassword;
};
