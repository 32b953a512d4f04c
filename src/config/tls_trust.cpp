#include "config/tls_trust.h"

#include "config/deployment_settings.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSslCertificate>
#include <QSslSocket>

namespace {

// The system store with the extra bundle after it, read again only when
// the configured bundle changes. QML's image threads ask too.
QList<QSslCertificate> systemAndExtraCas(const QString& extraPath)
{
    static QMutex mutex;
    static QString loadedPath;
    static QList<QSslCertificate> cas;
    const QMutexLocker lock(&mutex);
    if (cas.isEmpty() || extraPath != loadedPath) {
        cas = QSslConfiguration::systemCaCertificates();
        cas += QSslCertificate::fromPath(extraPath, QSsl::Pem);
        loadedPath = extraPath;
    }
    return cas;
}

} // namespace

QSslConfiguration trustedTlsConfiguration()
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // Without an extra bundle Qt's own CA handling stays: OpenSSL looks the
    // issuer up in the system store when a handshake needs it, and nothing
    // reads the whole store (hundreds of milliseconds). Setting any CA by
    // hand ends that lookup, so with a bundle the system store comes along.
    const QString extra = deployment().extraCaBundle();
    if (!extra.isEmpty())
        conf.setCaCertificates(systemAndExtraCas(extra));
    return conf;
}
