#pragma once

// A throw-away certificate authority for TLS tests, made with the `openssl`
// command at test time in a temporary folder that lives as long as the
// process. Keys are EC P-256 (fast to make); certificates are valid for
// 30 days from their making.

#include <QHostAddress>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QString>

#include <map>
#include <memory>

class QTemporaryDir;

class TestCa {
public:
    // A server certificate signed by the CA, with subjectAltName
    // DNS:localhost, IP:127.0.0.1 and IP:<each requested address>.
    struct ServerCert {
        bool valid = false;
        QString certPath;  // PEM: the server certificate only
        QString chainPath; // PEM: server certificate followed by the CA
        QString keyPath;   // PEM: unencrypted private key
        QSslCertificate certificate;
        QSslKey key;
    };

    // The CA of this process, made on first use and then reused. Check
    // isValid() (false when openssl is missing or failed).
    static TestCa& instance();

    bool isValid() const { return _valid; }
    QString errorString() const { return _error; }

    // The temporary folder holding every file.
    QString dir() const;
    QString caCertPath() const { return _caCertPath; } // PEM
    QString caKeyPath() const { return _caKeyPath; }   // PEM, unencrypted
    QSslCertificate caCertificate() const { return _caCert; }

    // Server certificate for these addresses (localhost is always included);
    // made once per distinct address set, then cached. Returns an entry with
    // valid == false on failure (see errorString()).
    const ServerCert& serverCert(const QList<QHostAddress>& addresses = {});

    // Server side: the server certificate for `addresses` with its key and
    // the CA as chain; no peer verification.
    QSslConfiguration serverConfiguration(const QList<QHostAddress>& addresses = {});

    // Client side: trusts ONLY this CA (not the system store) and verifies
    // the peer.
    QSslConfiguration clientConfiguration() const;

    TestCa(const TestCa&) = delete;
    TestCa& operator=(const TestCa&) = delete;
    ~TestCa();

private:
    TestCa();
    bool run(const QStringList& args, const QString& what);

    std::unique_ptr<QTemporaryDir> _dir;
    bool _valid = false;
    QString _error;
    QString _caCertPath;
    QString _caKeyPath;
    QSslCertificate _caCert;
    std::map<QString, ServerCert> _serverCerts; // key: sorted address list
    int _serial = 0;
};
